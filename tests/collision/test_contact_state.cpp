// The contact state the solver keeps for the terrain API: terrain and
// clearance under each point, the true clearance (right in flight, where the
// altitude the solver records leaves the terrain out), touchdowns counted
// once per landing, and the counters of what was handed to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "contact_state.h"
#include "exports.h"
#include "fake_bridge.h"
#include "maths.h"
#include "oapi.h"
#include "qxvar.h"
#include "registry.h"

using qxfake::FakeBridge;

namespace {

constexpr double kMoon = 1737400.0;
constexpr double kCog = 2.0;  // the fake vessel's points lie 2 m below its centre
// Terrain under the three points; the lander is upright, so each own point
// lies 2 m below the centre of gravity (to 1e-5 m over 6 m on the Moon).
constexpr double kH[3] = {10.0, 12.0, 11.0};
constexpr double kAltTolerance = 1e-4;

class ContactState : public ::testing::Test {
protected:
    FakeBridge fb;
    int moon = -1, lander = -1;
    double simt = 0.0;
    uint64_t tdcalls = 0, pushcalls = 0;

    void SetUp() override {
        moon = fb.addbody("Moon", kMoon);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.2, 0.3, 100.0);
        fb.focus = lander;
        fb.runinitint();
        fb.setpointterrain(lander, kH[0], kH[1], kH[2]);
    }

    // One step with the lander's centre of gravity at alt.
    VSContactState stepat(double alt) {
        fb.place(lander, 0.2, 0.3, alt);
        fb.clearcalls();
        simt += 0.5;
        maincall(simt, 0.5, 60000.0);
        tdcalls += fb.slotcalls[kSlotVesselSetTouchdownPoints];
        pushcalls += fb.slotcalls[kSlotVesselShiftRpos];
        return state(fb.handle(lander), VS_OK);
    }

    VSContactState state(OBJHANDLE vessel, int32_t expected) {
        VSContactState s;
        std::memset(&s, 0x5a, sizeof s);
        s.size = sizeof s;
        EXPECT_EQ(VSGetContactState(vessel, &s), expected);
        return s;
    }
};

struct PointCase {
    const char* name;
    double alt;          // the lander's altitude
    int contacts;        // points within 0.1 m of the terrain or below it
    bool pushed;
};

const PointCase kPoints[] = {
    {"HighUp", 100.0, 0, false},
    {"JustBelowTheFiveMetres", kCog + 12.0 + 4.9, 0, false},
    {"HighestPointTouching", kCog + 12.05, 1, false},
    {"TwoTouching", kCog + 11.02, 2, true},
    {"Sunk", kCog + 9.0, 3, true},
};

class ContactPoints : public ContactState, public ::testing::WithParamInterface<PointCase> {};

TEST_P(ContactPoints, TerrainClearanceAndContactUnderEachPoint) {
    const PointCase& c = GetParam();
    const VSContactState s = stepat(c.alt);
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(s.collide, 1);
    EXPECT_EQ(s.simt, simt);
    EXPECT_NEAR(s.clearance, c.alt - kCog - 12.0, kAltTolerance) << "above the highest terrain";
    int contacts = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(s.points[k].terrain, kH[k], 1e-9);
        EXPECT_NEAR(s.points[k].clearance, c.alt - kCog - kH[k], kAltTolerance);
        EXPECT_EQ(s.points[k].contact, c.alt - kCog - kH[k] <= 0.1 ? 1 : 0);
        contacts += s.points[k].contact;
    }
    EXPECT_EQ(s.contacts, c.contacts);
    EXPECT_EQ(contacts, c.contacts);
    EXPECT_EQ(s.touchdowns, c.contacts > 0 ? 1u : 0u);
    EXPECT_EQ(s.onground, c.contacts > 0 ? 1 : 0);
    EXPECT_EQ(s.lasttouchdown, c.contacts > 0 ? simt : 0.0);
    EXPECT_EQ(s.updates, static_cast<uint32_t>(tdcalls));
    EXPECT_EQ(s.pushouts, static_cast<uint32_t>(pushcalls));
    EXPECT_EQ(s.pushouts, c.pushed ? 1u : 0u);
    EXPECT_EQ(s.atl, VesselRegistry[static_cast<std::size_t>(vesselindex(fb.handle(lander)))].atl);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactPoints, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<PointCase>& i) { return std::string(i.param.name); });

TEST_F(ContactState, ClearanceIsRightInFlightWhereTheRecordedAltitudeIsNot) {
    // Descending through 5 m above the highest terrain: the recorded
    // altitude (what VSGetATL gives) jumps by the terrain height, the
    // clearance goes on.
    const VSContactState above = stepat(kCog + 12.0 + 5.2);
    const VSContactState below = stepat(kCog + 12.0 + 4.8);
    EXPECT_NEAR(above.clearance, 5.2, kAltTolerance);
    EXPECT_NEAR(below.clearance, 4.8, kAltTolerance);
    EXPECT_NEAR(above.atl, 12.0 + 5.2, kAltTolerance) << "the heights left out more than 5 m up";
    EXPECT_NEAR(below.atl, 4.8, kAltTolerance);
}

TEST_F(ContactState, ATouchdownIsCountedOncePerLanding) {
    struct Step {
        double clearance;  // of the highest point
        uint32_t touchdowns;
        int onground;
    };
    // Touching, bouncing 0.5 m (no lift-off: within 1 m), touching again,
    // lifting 2 m clear, landing again, sinking in.
    const Step steps[] = {{30.0, 0, 0}, {0.05, 1, 1}, {0.5, 1, 1}, {0.0, 1, 1},
                          {2.0, 1, 0},  {0.08, 2, 1}, {-1.0, 2, 1}};
    double landedat = 0.0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.clearance);
        const uint32_t before = VesselRegistry.empty() ? 0u : VesselRegistry[0].touchdowns;
        const VSContactState s = stepat(kCog + 12.0 + st.clearance);
        EXPECT_EQ(s.touchdowns, st.touchdowns);
        EXPECT_EQ(s.onground, st.onground);
        if (s.touchdowns != before) landedat = simt;
        EXPECT_EQ(s.lasttouchdown, landedat) << "the simulation time maincall was handed";
    }
}

TEST_F(ContactState, ValuesNotCurrentContactOffAndUnknownVessels) {
    stepat(kCog + 12.0);
    // The focus on a rover on another body: the next step leaves the lander
    // out.
    const int mars = fb.addbody("Mars", 3389500.0);
    const int rover = fb.addvessel("Rover", mars);
    fb.focus = rover;
    maincall(simt + 0.5, 0.5, 60000.0);
    VSContactState s = state(fb.handle(lander), VS_NOT_CURRENT);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.touchdowns, 1u) << "the last processed step's values stay";
    EXPECT_NEAR(s.points[1].terrain, 12.0, 1e-9);

    VSDisableCollisions(fb.handle(rover));
    s = state(fb.handle(rover), VS_CONTACT_OFF);
    EXPECT_EQ(s.collide, 0);

    const int32_t known = VesselCount;
    const int stranger = fb.addvessel("Stranger", moon);
    s = state(fb.handle(stranger), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.clearance, 0.0);
    EXPECT_EQ(VesselCount, known) << "asking adds no vessel";
    state(nullptr, VS_UNKNOWN_VESSEL);

    EXPECT_EQ(VSGetContactState(fb.handle(lander), nullptr), VS_NULL_POINTER);
    s.size = sizeof s - 1;
    EXPECT_EQ(VSGetContactState(fb.handle(lander), &s), VS_BAD_SIZE);
    readymark.clear();
    state(fb.handle(lander), VS_NOT_STARTED);
    readymark = kReadyMark;
}

TEST_F(ContactState, ASimulationTimeThatIsNotFiniteIsNone) {
    for (double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        fb.place(lander, 0.2, 0.3, kCog + 12.0);
        maincall(t, 0.5, 60000.0);
        const VSContactState s = state(fb.handle(lander), VS_OK);
        EXPECT_EQ(s.simt, 0.0);
        EXPECT_EQ(s.lasttouchdown, 0.0);
        EXPECT_EQ(s.touchdowns, 1u);
    }
}

// The contact threshold at its edge, where the solver's way through the
// host's frames would blur it: one point's height above terrain at 0 (so
// that the clearance is the height exactly), the other two well clear.
struct ThresholdCase {
    const char* name;
    double above;  // the point's height over the threshold (tdgrid + epsilon), in steps of one ulp
    int ulps;
    bool contact;
};

const ThresholdCase kThresholds[] = {
    {"ExactlyAtTheThreshold", 0.0, 0, true},
    {"OneUlpAboveIt", 0.0, 1, false},
    {"OneUlpBelowIt", 0.0, -1, true},
    {"ACentimetreAbove", 0.01, 0, false},
    {"OnTheTerrain", -0.10001, 0, true},
};

class ContactThreshold : public ContactState, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ContactThreshold, APointTouchesWithinOneGridStepAndEpsilon) {
    const ThresholdCase& c = GetParam();
    const double threshold = tdgrid + epsilon;
    double h = threshold + c.above;
    for (int i = 0; i < c.ulps; ++i) h = std::nextafter(h, 1.0);
    for (int i = 0; i > c.ulps; --i) h = std::nextafter(h, 0.0);
    vstyp e{};
    const double pointalt[3] = {h, 10.0, 10.0};
    const double rawh[3] = {0.0, 0.0, 0.0};
    notecontact(e, pointalt, rawh, 12.0);
    EXPECT_EQ(e.ptclear[0], h);
    EXPECT_EQ(e.ptcontact, c.contact ? 1u : 0u);
    EXPECT_EQ(e.onground, c.contact);
    EXPECT_EQ(e.touchdowns, c.contact ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactThreshold, ::testing::ValuesIn(kThresholds),
                         [](const ::testing::TestParamInfo<ThresholdCase>& i) { return std::string(i.param.name); });

}  // namespace
