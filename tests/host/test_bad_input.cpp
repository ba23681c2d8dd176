// Bad input gets a defined answer: unknown or null handles, null out
// pointers, non-finite numbers and over-long names.
#include "host_fixture.h"

#include <cstring>
#include <limits>
#include <string>

#include "orbiter/orbiter_sdk.h"

using namespace hosttest;

namespace {

// Passes bad arguments to the host's API and checks for a zero, null or false answer, or for state
// that has not changed. Two parameterised suites each run one test body over a table, one of
// handle queries and one of body descriptions. The single tests build on HostWorld, which resets
// the shared world before and after each test and puts a moon in it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One call that takes a handle and gives a number. Lambdas without captures convert to this plain
// function pointer, so free functions and VESSEL methods share one table, and integer results are
// cast to double so that one comparison serves them all.
struct HandleQuery {
    const char* name;
    double (*ask)(OBJHANDLE);
};

const HandleQuery kQueries[] = {
    {"oapiGetSize", [](OBJHANDLE h) { return oapiGetSize(h); }},
    {"oapiGetMass", [](OBJHANDLE h) { return oapiGetMass(h); }},
    {"oapiGetEmptyMass", [](OBJHANDLE h) { return oapiGetEmptyMass(h); }},
    {"oapiGetPlanetObliquity", [](OBJHANDLE h) { return oapiGetPlanetObliquity(h); }},
    {"oapiGetPlanetTheta", [](OBJHANDLE h) { return oapiGetPlanetTheta(h); }},
    {"oapiGetPlanetCurrentRotation", [](OBJHANDLE h) { return oapiGetPlanetCurrentRotation(h); }},
    {"oapiGetObjectType", [](OBJHANDLE h) { return static_cast<double>(oapiGetObjectType(h)); }},
    {"oapiGetBaseCount", [](OBJHANDLE h) { return static_cast<double>(oapiGetBaseCount(h)); }},
    {"GetSize", [](OBJHANDLE h) { return VESSEL(h).GetSize(); }},
    {"GetCOG_elev", [](OBJHANDLE h) { return VESSEL(h).GetCOG_elev(); }},
    {"GetPitch", [](OBJHANDLE h) { return VESSEL(h).GetPitch(); }},
    {"GetAirspeed", [](OBJHANDLE h) { return VESSEL(h).GetAirspeed(); }},
    {"GetWheelbrakeLevel", [](OBJHANDLE h) { return VESSEL(h).GetWheelbrakeLevel(0); }},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HandleQuery; a failure then shows the query's name instead of raw bytes.
void PrintTo(const HandleQuery& q, std::ostream* os) { *os << q.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one in HostWorld.
class UnknownHandle : public HostWorld, public ::testing::WithParamInterface<HandleQuery> {};

TEST_P(UnknownHandle, AnswersZero) {
    OBJHANDLE gone = landed("Gone", 0, 0, 0);
    ASSERT_TRUE(qxhost::removeVessel(gone));
    int notAnObject = 0;
    // Three ways to be unknown: null, a handle that was valid until its vessel was removed, and an
    // address the host never gave out.
    for (OBJHANDLE h : {static_cast<OBJHANDLE>(nullptr), gone, static_cast<OBJHANDLE>(&notAnObject)}) {
        EXPECT_EQ(GetParam().ask(h), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Queries, UnknownHandle, ::testing::ValuesIn(kQueries));

TEST_F(HostWorld, NullOutPointersAreLeftAlone) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    EXPECT_EQ(oapiGetAltitude(h, nullptr), 0);
    EXPECT_EQ(oapiGetHeading(h, nullptr), 0);
    EXPECT_EQ(oapiGetEquPos(h, nullptr, nullptr, nullptr), 1);  // each part is optional
    EXPECT_EQ(oapiGetShipAirspeedVector(h, nullptr), 0);
    // These calls return nothing to compare, so the check is that they come back without writing
    // through the null pointer.
    oapiGetGlobalPos(h, nullptr);
    oapiGetGlobalVel(h, nullptr);
    oapiGetRotationMatrix(h, nullptr);
    oapiCameraGlobalPos(nullptr);
    oapiCameraGlobalDir(nullptr);
    oapiGetPlanetAtmParams(moon, 0.0, nullptr);
    EXPECT_EQ(oapiGetFocusAirspeed(nullptr), 0);
}

TEST_F(HostWorld, UnknownHandlesGiveZeroVectorsAndNoInterface) {
    int notAnObject = 0;
    OBJHANDLE bogus = &notAnObject;
    // Starts non-zero, so the zeros expected below show that the call wrote the vector.
    VECTOR3 p = v3(1, 2, 3);
    oapiGetGlobalPos(bogus, &p);
    EXPECT_VEC_NEAR(p, v3(0, 0, 0), 0.0);
    EXPECT_EQ(oapiGetVesselInterface(bogus), nullptr);
    VESSEL stale(bogus);
    VECTOR3 a{}, b{}, c{};
    stale.GetTouchdownPoints(a, b, c);
    EXPECT_VEC_NEAR(a, v3(0, 0, 0), 0.0);
    stale.SetTouchdownPoints(v3(1, 1, 1), v3(2, 2, 2), v3(3, 3, 3));
    stale.SetSize(5.0);
    EXPECT_EQ(stale.GetClassNameA(), nullptr);
    EXPECT_STREQ(stale.GetName(), "");
    double pe = -1;
    EXPECT_EQ(stale.GetPeDist(pe), nullptr);
    EXPECT_EQ(pe, -1);  // nothing written without an orbit
}

TEST_F(HostWorld, NonFiniteTouchdownPointsAndSizesAreNotTaken) {
    OBJHANDLE h = landed("Lander", 0, 0, 0);
    VESSEL* v = oapiGetVesselInterface(h);
    qxhost::setCameraTarget(h, 30.0);
    // A single NaN coordinate is enough: the first point must still read (0, -2, 5) afterwards.
    v->SetTouchdownPoints(v3(kNaN, -2, 5), v3(-3, -2, -3), v3(3, -2, -3));
    v->SetSize(kInf);
    v->SetSize(-4.0);
    // A step runs before the checks, so the old values must also hold once the world has moved on.
    // The altitude of 2 m matches points 2 m below the origin.
    qxhost::step(0.1);
    VECTOR3 p[3];
    v->GetTouchdownPoints(p[0], p[1], p[2]);
    EXPECT_VEC_NEAR(p[0], v3(0, -2, 5), 0.0);
    EXPECT_EQ(oapiGetSize(h), 10.0);
    EXPECT_EQ(oapiCameraTargetDist(), 30.0);
    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_NEAR(alt, 2.0, 1e-9);
}

// Points on one line span no plane to take a tilt from. The lowest is 5 m below the origin, so an
// upright vessel has its origin at altitude 5.
TEST_F(HostWorld, PointsInALineRestOnTheLowestUpright) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Pole", moon);
    d.status = 1;
    d.touchdown[0] = v3(0, -1, 0);
    d.touchdown[1] = v3(0, -3, 0);
    d.touchdown[2] = v3(0, -5, 0);
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);
    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_NEAR(alt, 5.0, 1e-9);
}

struct BadBody {
    const char* why;
    double radius, mass;
    const char* name;
};

void PrintTo(const BadBody& b, std::ostream* os) { *os << b.why; }

class RefusedBody : public ::testing::TestWithParam<BadBody> {};

TEST_P(RefusedBody, IsNotAdded) {
    // This suite does not derive from HostWorld, so it clears the world itself and has no moon.
    // "Taken" is then the only body, and a count of 1 shows that nothing was added.
    qxhost::reset();
    ASSERT_NE(qxhost::addBody(qxhost::makeBodyDesc("Taken", 1000.0, 1.0)), nullptr);
    const BadBody& b = GetParam();
    EXPECT_EQ(qxhost::addBody(qxhost::makeBodyDesc(b.name, b.radius, b.mass)), nullptr) << b.why;
    EXPECT_EQ(qxhost::bodyCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RefusedBody,
                         ::testing::Values(BadBody{"no radius", 0.0, 1.0, "A"}, BadBody{"negative radius", -5.0, 1.0, "A"},
                                           BadBody{"radius not a number", kNaN, 1.0, "A"},
                                           BadBody{"infinite mass", 1000.0, kInf, "A"},
                                           BadBody{"empty name", 1000.0, 1.0, ""},
                                           BadBody{"name taken", 1000.0, 1.0, "Taken"}));

TEST_F(HostWorld, VesselsWithBadValuesAreNotAdded) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Lander", moon);
    // Each case starts again from the good description and spoils one field, so a refusal can only
    // come from that field.
    qxhost::VesselDesc bad = d;
    bad.rpos.y = kNaN;
    EXPECT_EQ(qxhost::addVessel(bad), nullptr);
    bad = d;
    bad.size = -1.0;
    EXPECT_EQ(qxhost::addVessel(bad), nullptr);
    bad = d;
    bad.status = 2;
    EXPECT_EQ(qxhost::addVessel(bad), nullptr);
    int notABody = 0;
    bad = d;
    bad.body = &notABody;
    EXPECT_EQ(qxhost::addVessel(bad), nullptr);
    bad = d;
    std::memset(bad.name, 'n', sizeof bad.name);  // no terminator
    EXPECT_EQ(qxhost::addVessel(bad), nullptr);
    EXPECT_EQ(qxhost::vesselCount(), 0);
    // The unspoiled description is accepted, which also shows that the refused vessels did not use
    // up the name "Lander".
    EXPECT_NE(qxhost::addVessel(d), nullptr);
    EXPECT_EQ(qxhost::addVessel(d), nullptr);  // the name is taken now
}

}  // namespace
