// Creating vessels through slots 60 and 61: the record handed to the host,
// and no creation at all under a name in use.
#include <cstring>
#include <vector>

#include "core_world.h"
#include "vessel_creation.h"

namespace {

// Runs each creation function and then reads back the CreateVessel call that the simulated host
// recorded, so the checks cover the status record as the host received it. The landed and
// in-flight tests share one helper for the fields that both forms leave empty. The duplicate-name
// test drives both functions through a common pointer type. The tests that index into the recorded
// calls first assert that there is exactly one, which relies on the fixture leaving no creation
// call of its own in the record.
char g_body[] = "Moon";
char g_class[] = "DeltaGlider";

// Uses EXPECT, not ASSERT, so one wrong field does not hide the others and the caller goes on to
// its own checks.
void expectEmptyLists(const VESSELSTATUS2& vs) {
    EXPECT_EQ(2u, vs.version);
    EXPECT_EQ(0u, vs.flag);
    EXPECT_EQ(nullptr, vs.base);
    EXPECT_EQ(0, vs.port);
    EXPECT_EQ(0u, vs.nfuel);
    EXPECT_EQ(nullptr, vs.fuel);
    EXPECT_EQ(0u, vs.nthruster);
    EXPECT_EQ(nullptr, vs.thruster);
    EXPECT_EQ(0u, vs.ndockinfo);
    EXPECT_EQ(nullptr, vs.dockinfo);
    EXPECT_EQ(0u, vs.xpdr);
}

using VesselCreation = CoreWorld;

// The three angles differ from each other, so any swap between latitude, longitude and heading
// fails. The unused flight vectors must be zero.
TEST_F(VesselCreation, LandedTakesLatitudeFromTheFourthArgument) {
    char name[] = "Lander";
    EXPECT_EQ(1, vesselCreateLanded(name, g_class, g_body, 0.25, -1.5, 2.0));

    const std::vector<qxhost::HostCall> made = qxhost::recordedCalls(qxhost::CallKind::CreateVessel);
    ASSERT_EQ(1u, made.size());
    EXPECT_STREQ("Lander", made[0].text);
    EXPECT_STREQ("DeltaGlider", made[0].caption);
    const VESSELSTATUS2& vs = made[0].status;
    expectEmptyLists(vs);
    EXPECT_EQ(body, vs.rbody);
    EXPECT_EQ(1, vs.status);
    EXPECT_EQ(0.25, vs.surf_lat);
    EXPECT_EQ(-1.5, vs.surf_lng);
    EXPECT_EQ(2.0, vs.surf_hdg);
    EXPECT_VEC_EQ(vec(0, 0, 0), vs.rpos);
    EXPECT_VEC_EQ(vec(0, 0, 0), vs.rvel);
    EXPECT_VEC_EQ(vec(0, 0, 0), vs.arot);
    EXPECT_VEC_EQ(vec(0, 0, 0), vs.vrot);
    EXPECT_NE(nullptr, qxhost::findVessel("Lander"));
}

// All twelve components are different numbers, so a swapped vector or a swapped axis shows up in
// at least one comparison.
TEST_F(VesselCreation, InFlightTakesTheFourVectorsInOrder) {
    char name[] = "Flyer";
    EXPECT_EQ(1, vesselCreateInFlight(name, g_class, g_body, vec(2e6, 1.0, 2.0), vec(3.0, 4.0, 5.0),
                                      vec(0.1, 0.2, 0.3), vec(0.4, 0.5, 0.6)));

    const std::vector<qxhost::HostCall> made = qxhost::recordedCalls(qxhost::CallKind::CreateVessel);
    ASSERT_EQ(1u, made.size());
    const VESSELSTATUS2& vs = made[0].status;
    expectEmptyLists(vs);
    EXPECT_EQ(body, vs.rbody);
    EXPECT_EQ(0, vs.status);
    EXPECT_VEC_EQ(vec(2e6, 1.0, 2.0), vs.rpos);
    EXPECT_VEC_EQ(vec(3.0, 4.0, 5.0), vs.rvel);
    EXPECT_VEC_EQ(vec(0.1, 0.2, 0.3), vs.arot);
    EXPECT_VEC_EQ(vec(0.4, 0.5, 0.6), vs.vrot);
    EXPECT_EQ(0.0, vs.surf_lat);
    EXPECT_EQ(0.0, vs.surf_lng);
    EXPECT_EQ(0.0, vs.surf_hdg);
}

// An unknown body is not refused here: the null body goes to the host, and
// the result says what the host made of it.
TEST_F(VesselCreation, UnknownBodyIsPassedOnAsNull) {
    char name[] = "Nowhere";
    char nobody[] = "Vulcan";
    const int made = vesselCreateLanded(name, g_class, nobody, 0.1, 0.2, 0.3);
    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls(qxhost::CallKind::CreateVessel);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(nullptr, calls[0].status.rbody);
    // The expected result is derived from the recorded handle: 1 if the host made a vessel, 0 if
    // it returned null. The test therefore holds whichever way the host treats a null body.
    EXPECT_EQ(calls[0].vessel != nullptr ? 1 : 0, made);
}

// Reduces both creation forms to the one argument that matters here, the name, so a single
// parameterised test can run either.
typedef int (*CreateFn)(char* name);

int createLandedAs(char* name) {
    return vesselCreateLanded(name, g_class, g_body, 0.1, 0.2, 0.3);
}

int createInFlightAs(char* name) {
    return vesselCreateInFlight(name, g_class, g_body, vec(2e6, 0, 0), vec(0, 0, 0), vec(0, 0, 0), vec(0, 0, 0));
}

class NameInUse : public CoreWorld, public ::testing::WithParamInterface<CreateFn> {};

TEST_P(NameInUse, GivesZeroAndCreatesNothing) {
    char name[] = "Probe";  // the fixture's vessel
    // Counted before the call because the fixture's own vessel already exists; the count must stay
    // the same, not be zero.
    const int before = qxhost::vesselCount();
    EXPECT_EQ(0, GetParam()(name));
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::CreateVessel).empty());
    EXPECT_EQ(before, qxhost::vesselCount());
}

INSTANTIATE_TEST_SUITE_P(BothWays, NameInUse, ::testing::Values(&createLandedAs, &createInFlightAs));

}  // namespace
