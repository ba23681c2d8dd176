// The contact state the solver keeps for the terrain API: terrain and
// clearance under each point, the true clearance (right in flight, where the
// altitude the solver records leaves the terrain out), touchdowns counted
// once per landing, and the counters of what was handed to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "contact_state.h"
#include "collision_exports.h"
#include "fake_bridge.h"
#include "maths.h"
#include "quarrix/math_constants.h"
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

void PrintTo(const PointCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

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
    // The vessel starts there: in contact or not, it has not landed.
    EXPECT_EQ(s.touchdowns, 0u);
    EXPECT_EQ(s.onground, c.contacts > 0 ? 1 : 0);
    EXPECT_EQ(s.lasttouchdown, 0.0);
    EXPECT_EQ(s.updates, static_cast<uint32_t>(tdcalls));
    EXPECT_EQ(s.pushouts, static_cast<uint32_t>(pushcalls));
    EXPECT_EQ(s.pushouts, c.pushed ? 1u : 0u);
    EXPECT_EQ(s.atl, qxvar.VesselRegistry[static_cast<std::size_t>(vesselindex(fb.handle(lander)))].atl);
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
        const uint32_t before = qxvar.VesselRegistry.empty() ? 0u : qxvar.VesselRegistry[0].touchdowns;
        const VSContactState s = stepat(kCog + 12.0 + st.clearance);
        EXPECT_EQ(s.touchdowns, st.touchdowns);
        EXPECT_EQ(s.onground, st.onground);
        if (s.touchdowns != before) landedat = simt;
        EXPECT_EQ(s.lasttouchdown, landedat) << "the simulation time maincall was handed";
    }
}

TEST_F(ContactState, ValuesNotCurrentContactOffAndUnknownVessels) {
    stepat(100.0);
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

    const int32_t known = qxvar.VesselCount;
    const int stranger = fb.addvessel("Stranger", moon);
    s = state(fb.handle(stranger), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.clearance, 0.0);
    EXPECT_EQ(qxvar.VesselCount, known) << "asking adds no vessel";
    state(nullptr, VS_UNKNOWN_VESSEL);

    EXPECT_EQ(VSGetContactState(fb.handle(lander), nullptr), VS_NULL_POINTER);
    s.size = offsetof(VSContactState, abovehighest) - 1;
    EXPECT_EQ(VSGetContactState(fb.handle(lander), &s), VS_BAD_SIZE);
    qxvar.readymark.clear();
    state(fb.handle(lander), VS_NOT_STARTED);
    qxvar.readymark = kReadyMark;
}

TEST_F(ContactState, ASimulationTimeThatIsNotFiniteIsNone) {
    stepat(100.0);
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
    double above;  // the point's height over the threshold (tdgrid + kSameValue), in steps of one ulp
    int ulps;
    bool contact;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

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
    const double threshold = qxvar.tdgrid + kSameValue;
    double h = threshold + c.above;
    for (int i = 0; i < c.ulps; ++i) h = std::nextafter(h, 1.0);
    for (int i = 0; i > c.ulps; --i) h = std::nextafter(h, 0.0);
    // A vessel already seen in flight, so that contact lands a touchdown.
    vstyp e{};
    e.hasstate = true;
    const PointPlace points[3] = {{0.0, 0.0, h}, {0.0, 0.0, 10.0}, {0.0, 0.0, 10.0}};
    const double rawh[3] = {0.0, 0.0, 0.0};
    notecontact(qxvar.oapi, qxvar, qxvar.stepsimt, e, points, rawh, 12.0);
    EXPECT_EQ(e.ptclear[0], h);
    EXPECT_EQ(e.ptcontact, c.contact ? 1u : 0u);
    EXPECT_EQ(e.onground, c.contact);
    EXPECT_EQ(e.touchdowns, c.contact ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactThreshold, ::testing::ValuesIn(kThresholds),
                         [](const ::testing::TestParamInfo<ThresholdCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The mends of the third round: terrain values that do not depend on the
// vessel's altitude, the clearance of the lowest point, vessels the host
// no longer has, and a vessel that starts on the ground.

TEST_F(ContactState, TheTerrainValuesDoNotDependOnTheAltitude) {
    // The provider answers below 10 km only; the terrain is 120.8 m high.
    fb.setpointterrain(lander, 120.8, 120.8, 120.8, 10000.0);
    const VSContactState high = stepat(15000.0);
    EXPECT_NEAR(high.clearance, 15000.0 - kCog - 120.8, kAltTolerance);
    EXPECT_NEAR(high.abovehighest, 15000.0 - kCog - 120.8, kAltTolerance);
    for (const VSContactPoint& p : high.points) {
        EXPECT_NEAR(p.terrain, 120.8, 1e-9);
        EXPECT_EQ(p.hasdata, 1);
    }
    // Climbing through the limit moves the clearance by the climb alone.
    const VSContactState below = stepat(9999.0);
    const VSContactState above = stepat(10001.0);
    EXPECT_NEAR(above.clearance - below.clearance, 2.0, kAltTolerance);
    EXPECT_NEAR(above.abovehighest - below.abovehighest, 2.0, kAltTolerance);
    // The step asks nothing more than before (above the limit, nothing);
    // reading the state asks its own three heights, from the mean radius.
    fb.clearcalls();
    maincall(simt + 0.5, 0.5, 60000.0);
    EXPECT_EQ(fb.heightcalls, 0u);
    fb.clearcalls();
    state(fb.handle(lander), VS_OK);
    EXPECT_EQ(fb.heightcalls, 3u);
    for (int k = 0; k < 3 && k < qxfake::FakeBridge::kMaxQueries; ++k) {
        const VECTOR3& q = fb.queries[k];
        EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), kMoon + 1000.0, 1e-6)
            << "asked as from the mean radius";
    }
}

TEST_F(ContactState, OnASlopeTheClearanceIsTheLowestPointsHeightAboveTheGround) {
    // The lander tilted nose up by 8 degrees about its own x axis (east):
    // its nose point (z = 5) rises, its rear points sink. The terrain under
    // each point is where the point lies, as for a vessel resting there.
    const double a = 8.0 * kPi / 180.0;
    fb.place(lander, 0.2, 0.3, 40.0);
    qxfake::FakeObject& o = fb.obj(lander);
    const MATRIX3 up = o.rot;  // rows: east, up, north (global)
    const double c = std::cos(a), s = std::sin(a);
    // Rows of the vessel's axes in the global frame: x east, y and z turned.
    o.rot = {up.m11, up.m12, up.m13,
             c * up.m21 - s * up.m31, c * up.m22 - s * up.m32, c * up.m23 - s * up.m33,
             s * up.m21 + c * up.m31, s * up.m22 + c * up.m32, s * up.m23 + c * up.m33};
    double h[3];
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& t = o.td[k];
        h[k] = 40.0 + (c * t.y + s * t.z);  // each point's altitude (the y axis now leans north)
    }
    fb.setpointterrain(lander, h[0], h[1], h[2]);
    maincall(simt += 0.5, 0.5, 60000.0);
    const VSContactState st = state(fb.handle(lander), VS_OK);
    const double highest = std::fmax(h[0], std::fmax(h[1], h[2]));
    EXPECT_NEAR(st.clearance, 0.0, 0.05) << "the points stand on the ground (to the 0.1 m grid)";
    EXPECT_NEAR(st.abovehighest, 40.0 - kCog - std::round(10.0 * highest) / 10.0, kAltTolerance);
    EXPECT_LT(st.abovehighest, -0.3) << "the old figure, from the highest terrain, lies below 0";
    EXPECT_EQ(st.contacts, 3);
}

TEST_F(ContactState, AVesselTheHostNoLongerHasIsUnknownFromTheFirstStepWithoutIt) {
    stepat(100.0);
    // Deleted: the host no longer lists it nor answers for it.
    fb.obj(lander).deleted = true;
    fb.vesselorder.clear();
    state(fb.handle(lander), VS_OK);  // until a step has gone by without it
    maincall(simt + 0.5, 0.5, 60000.0);
    VSContactState s = state(fb.handle(lander), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.touchdowns, 0u);
    EXPECT_EQ(s.simt, 0.0);
    const int32_t entries = qxvar.VesselCount;
    maincall(simt + 1.0, 0.5, 60000.0);
    state(fb.handle(lander), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(qxvar.VesselCount, entries) << "the entry stays";
    // A handle the host lists again is its vessel again.
    fb.obj(lander).deleted = false;
    fb.vesselorder.push_back(lander);
    maincall(simt + 1.5, 0.5, 60000.0);
    state(fb.handle(lander), VS_OK);
    // Another vessel on another body stays known though no step processes it.
    const int rover = fb.addvessel("Rover", fb.addbody("Mars", 3389500.0));
    VSEnableCollisions(fb.handle(rover));
    maincall(simt + 2.0, 0.5, 60000.0);
    state(fb.handle(rover), VS_NOT_CURRENT);
}

TEST_F(ContactState, ARayFromAVesselTheHostNoLongerHasAsksTheHostNothing) {
    stepat(100.0);
    const VECTOR3 down{0.0, -1.0, 0.0};
    VSRayHit r;
    r.size = sizeof r;
    ASSERT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), down, 200.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    fb.obj(lander).deleted = true;
    fb.vesselorder.clear();
    maincall(simt += 0.5, 0.5, 60000.0);
    // Its handle may be the host's no more: nothing is asked about it.
    fb.clearcalls();
    std::memset(&r, 0x5a, sizeof r);
    r.size = sizeof r;
    EXPECT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), down, 200.0, &r), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    EXPECT_EQ(fb.heightcalls, 0u);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.samples, 0);
    EXPECT_EQ(r.distance, 0.0);
    // Listed again, it is the host's vessel again.
    fb.obj(lander).deleted = false;
    fb.vesselorder.push_back(lander);
    maincall(simt += 0.5, 0.5, 60000.0);
    EXPECT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), down, 200.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
}

TEST_F(ContactState, AVesselPutDownOnTheGroundHasNotLanded) {
    const VSContactState first = stepat(kCog + 12.0);
    EXPECT_EQ(first.contacts, 1) << "the point over the highest terrain";
    EXPECT_EQ(first.onground, 1);
    EXPECT_EQ(first.touchdowns, 0u);
    EXPECT_EQ(first.lasttouchdown, 0.0);
    stepat(kCog + 12.0 + 3.0);  // lifted off
    const VSContactState landed = stepat(kCog + 12.0);
    EXPECT_EQ(landed.touchdowns, 1u);
    EXPECT_EQ(landed.lasttouchdown, simt);
}

}  // namespace
