// The per-step contact solver over a fake host: what it asks of the host,
// what it hands to it, and what it records in the registries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "maths.h"
#include "qxvar.h"
#include "registry.h"

using qxfake::FakeBridge;
using qxfake::FakeCall;
using qxfake::FakeObject;

namespace {

constexpr double kRadius = 1000.0;
constexpr double kCog = 2.0;
constexpr double kSize = 10.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The fake vessel's own touchdown points (vessel frame, +y up).
const VECTOR3 kBaseTd[3] = {{0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3}};

double snap(double v) { return std::nearbyint(v * 10.0) / 10.0; }

// Where the solver puts a base point of an upright vessel for height h.
VECTOR3 moved(const VECTOR3& p, double h) { return {snap(p.x), snap(p.y - h), snap(p.z)}; }

bool finite3(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void expectpoint(const VECTOR3& got, const VECTOR3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class Solver : public ::testing::Test {
protected:
    FakeBridge fb;
    int moon = -1;
    int lander = -1;

    void SetUp() override {
        moon = fb.addbody("Moon", kRadius);
        lander = fb.addvessel("Lander", moon);
        // Away from lat 0 / lng 0, so that a body frame mixed up with its
        // transpose sends the points' queries to the wrong place.
        fb.place(lander, 0.3, -0.7, 14.5);
        fb.focus = lander;
        fb.runinitint();
        fb.clearprovider();
        fb.clearcalls();
    }

    void TearDown() override { EXPECT_EQ(fb.foreignifacecalls, 0u) << "a null or stale VESSEL* went to the host"; }

    void step() { maincall(0.0, 0.01, 60000.0); }

    int32_t index(int object) { return vesselindex(fb.handle(object)); }
    const vstyp& entry(int object) {
        int32_t i = index(object);
        EXPECT_GE(i, 0);
        return VesselRegistry[static_cast<std::size_t>(i < 0 ? 0 : i)];
    }
    // Radially outward at the vessel, global frame.
    VECTOR3 up(int object) {
        const MATRIX3& r = fb.obj(object).rot;
        return {r.m21, r.m22, r.m23};
    }
    void expectstatecallsonlyfinite() {
        for (const FakeCall& c : fb.calls) {
            EXPECT_TRUE(finite3(c.p[0]) && finite3(c.p[1]) && finite3(c.p[2])) << bridgeslotname(c.slot);
            if (c.slot == kSlotVesselSetSize || c.slot == kSlotOapiCameraScaleDist) {
                EXPECT_TRUE(std::isfinite(c.value)) << bridgeslotname(c.slot);
            }
        }
    }
};

TEST_F(Solver, FreshVesselWithoutProviderIsLeftAloneAndRecordsItsAltitude) {
    fb.place(lander, 0.3, -0.7, 7.25);
    step();
    EXPECT_EQ(fb.called(kSlotVesselSetTouchdownPoints), 0u);
    EXPECT_EQ(fb.called(kSlotVesselSetSize), 0u);
    EXPECT_EQ(fb.called(kSlotVesselShiftRpos), 0u);
    EXPECT_EQ(fb.called(kSlotOapiCameraScaleDist), 0u);
    const vstyp& e = entry(lander);
    EXPECT_DOUBLE_EQ(e.restalt, kCog);
    EXPECT_DOUBLE_EQ(e.atl, 7.25 - kCog);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.body, 0);
}

TEST_F(Solver, AsksTheVesselCountOnceAndThreeHeightsPerVessel) {
    int second = fb.addvessel("Rover", moon);
    fb.place(second, 0.31, -0.7, 3.0);
    fb.setheights({0.0});
    step();
    EXPECT_EQ(fb.called(kSlotOapiGetVesselCount), 1u);
    EXPECT_EQ(fb.heightcalls, 6u);
    EXPECT_EQ(BodyCount, 1);
    EXPECT_EQ(VesselCount, 2);
    // Only the slots the solver needs; the fake leaves every other one null,
    // so a call of any other slot would not come back.
    const BridgeSlot used[] = {kSlotOapiGetSize,           kSlotOapiGetObjectName,   kSlotOapiGetAltitude,
                               kSlotOapiGetEquPos,         kSlotOapiGetGlobalPos,    kSlotOapiGetVesselInterface,
                               kSlotOapiGetFocusInterface, kSlotOapiGetVesselCount,  kSlotOapiGetVesselByIndex,
                               kSlotVesselGetBodyAxes,     kSlotVesselGlobal2Local,  kSlotVesselGetSurfaceRef,
                               kSlotVesselGetTouchdownPoints, kSlotVesselGetCOG_elev, kSlotBodyGetAxes};
    uint64_t total = 0;
    for (BridgeSlot s : used) total += fb.slotcalls[s];
    EXPECT_EQ(fb.totalslotcalls(), total) << fb.callsummary();
}

TEST_F(Solver, AsksForTheTerrainUnderEachPointInTurnAtTheVesselsAltitude) {
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    ASSERT_EQ(fb.heightcalls, 3u);
    const double alt = fb.obj(lander).alt;
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& q = fb.queries[k];
        const VECTOR3& d = fb.pointdirs[k];
        const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        EXPECT_NEAR(len, kRadius + alt + 1000.0, 1e-9);
        const VECTOR3 cross{q.y * d.z - q.z * d.y, q.z * d.x - q.x * d.z, q.x * d.y - q.y * d.x};
        const double sine = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) / len;
        EXPECT_LT(sine, 1e-9) << "query " << k << " points at touchdown point " << k;
    }
}

TEST_F(Solver, PassesOverIndexesWithoutAVessel) {
    // No handle, a handle with no vessel behind it, a vessel deleted.
    int gone = fb.addvessel("Gone", moon);
    fb.obj(gone).deleted = true;
    fb.vesselorder = {-1, moon, gone, lander};
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    EXPECT_EQ(VesselCount, 1);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr);
}

TEST_F(Solver, WithoutAFocusVesselNothingIsRested) {
    fb.focus = -1;
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    EXPECT_EQ(VesselCount, 0);
    EXPECT_TRUE(fb.calls.empty());
}

struct HeightCase {
    const char* name;
    double h[3];       // terrain under points 1, 2, 3
    double alt;        // the vessel's altitude
    bool tiltenable;
    bool tilt;         // the entry's own flag
    bool cogclamp;
    double applied[3];  // the height each point moves by
    double hmax;
    bool push;          // a push-out of hmax - (alt - cog) + epsilon
    bool update;        // the host gets new points and size
    // Where the heights tilt the vessel enough to show on the grid, the
    // points handed to the host (else each base point moved straight down).
    const VECTOR3* tilted = nullptr;
};

// Heights 12.0, 12.5, 12.0: the ground under the points rises 0.5 m over
// the 3 m between the rear points, so the vessel will rest turned 0.17 rad,
// its down then (0.164, -0.986, 0.031) in its frame. Each point lies in the
// plane square to that down, the vessel's own points on the ground plane,
// and within it as deep along the vessel's down of the moment as its height.
const VECTOR3 kSunkTilted[3] = {{1.3, -14.0, 5.3}, {-0.2, -14.5, -2.7}, {2.8, -14.0, -2.7}};

const HeightCase kHeightCases[] = {
    {"TiltOn", {12.3, 12.5, 12.4}, 14.5, true, true, false, {12.3, 12.5, 12.4}, 12.5, false, true},
    {"TiltDisabled", {12.3, 12.5, 12.4}, 14.5, false, true, false, {12.5, 12.5, 12.5}, 12.5, false, true},
    {"EntryTiltOff", {12.3, 12.5, 12.4}, 14.5, true, false, false, {12.5, 12.5, 12.5}, 12.5, false, true},
    // Only the lowest point is more than 5 m above its terrain (12.3 + 2 + 5 <
    // 19.35): the vessel is not clear of the ground, and every point moves.
    {"OnePointClear", {12.3, 12.5, 12.4}, 19.35, true, true, false, {12.3, 12.5, 12.4}, 12.5, false, true},
    // Exactly 5 m above the highest point (12.5 + 2 + 5): not yet clear.
    {"AtTheLiftOffEdge", {12.3, 12.5, 12.4}, 19.5, true, true, false, {12.3, 12.5, 12.4}, 12.5, false, true},
    {"ClearOfTheHighestPoint", {12.3, 12.5, 12.4}, 19.55, true, true, false, {0.0, 0.0, 0.0}, 0.0, false, false},
    {"HighAboveTerrain", {12.3, 12.5, 12.4}, 100.0, true, true, false, {0.0, 0.0, 0.0}, 0.0, false, false},
    {"NegativeBelowTerrain", {-3.2, -3.0, -3.1}, -10.0, true, true, false, {-3.2, -3.0, -3.1}, -3.0, false, true},
    {"NegativeHighUp", {-3.2, -3.0, -3.1}, 1000.0, true, true, false, {-3.2, -3.0, -3.1}, -3.0, false, true},
    {"CogClamp", {-3.2, -3.0, -3.1}, 5.0, true, true, true, {-2.0, -2.0, -2.0}, -2.0, false, true},
    {"CogClampLeavesHigherHeights", {-1.5, -3.0, 4.0}, 6.0, true, true, true, {-1.5, -2.0, 4.0}, 4.0, false, true},
    {"SunkThreeMetres", {12.0, 12.5, 12.0}, 11.5, true, true, false, {12.0, 12.5, 12.0}, 12.5, true, true,
     kSunkTilted},
    {"SunkTiltOff", {12.0, 12.5, 12.0}, 11.5, false, true, false, {12.5, 12.5, 12.5}, 12.5, true, true},
};

class SolverHeights : public Solver, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(SolverHeights, MovesPointsSizesAndPushesOut) {
    const HeightCase& c = GetParam();
    fb.place(lander, 0.3, -0.7, c.alt);
    fb.setpointterrain(lander, c.h[0], c.h[1], c.h[2]);
    tiltenable = c.tiltenable;
    cogclamp = c.cogclamp;
    // Registered first without terrain, then the entry's own flag set.
    fb.clearprovider();
    step();
    ASSERT_EQ(fb.called(kSlotVesselSetTouchdownPoints), 0u);
    VesselRegistry[static_cast<std::size_t>(index(lander))].tilt = c.tilt;
    fb.setpointterrain(lander, c.h[0], c.h[1], c.h[2]);
    fb.clearcalls();

    step();

    const vstyp& e = entry(lander);
    EXPECT_NEAR(e.restalt, c.hmax + kCog, 1e-9);
    EXPECT_NEAR(e.atl, c.alt - (c.hmax + kCog), 1e-9);
    EXPECT_TRUE(e.valid);
    if (!c.update) {
        EXPECT_TRUE(fb.calls.empty());
        return;
    }
    const double push = c.hmax - (c.alt - kCog) + epsilon;
    if (c.push) {
        EXPECT_EQ(fb.callnames(), (std::vector<std::string>{"vesselShiftRpos", "vesselSetTouchdownPoints",
                                                            "vesselSetSize", "oapiCameraScaleDist"}));
    } else {
        EXPECT_EQ(fb.callnames(),
                  (std::vector<std::string>{"vesselSetTouchdownPoints", "vesselSetSize", "oapiCameraScaleDist"}));
    }
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    for (int k = 0; k < 3; ++k) {
        const VECTOR3 want = c.tilted ? c.tilted[k] : moved(kBaseTd[k], c.applied[k]);
        expectpoint(td->p[k], want, "point handed to the host");
        expectpoint(e.lasttd[k], want, "lasttd");
    }
    const FakeCall* size = fb.findcall(kSlotVesselSetSize, lander);
    ASSERT_NE(size, nullptr);
    EXPECT_NEAR(size->value, kSize + std::fabs(c.hmax), 1e-9);
    if (c.push) {
        const FakeCall* shift = fb.findcall(kSlotVesselShiftRpos, lander);
        ASSERT_NE(shift, nullptr);
        const VECTOR3& w = shift->p[0];
        const VECTOR3 out = up(lander);
        EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), push, 1e-9);
        EXPECT_NEAR(w.x * out.x + w.y * out.y + w.z * out.z, push, 1e-9) << "along the outward radius";
    }

    // The same terrain again changes nothing in the host, push-out included.
    fb.clearcalls();
    step();
    EXPECT_TRUE(fb.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverHeights, ::testing::ValuesIn(kHeightCases),
                         [](const ::testing::TestParamInfo<HeightCase>& i) { return std::string(i.param.name); });

// A vessel resting on a slope: the host has turned it to the plane of the
// points it was handed, so its down is square to them.
class SolverResting : public Solver {
protected:
    static VECTOR3 sub(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static double dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The unit normal of the plane of three points, on the vessel's down side.
    static VECTOR3 downof(const VECTOR3 (&p)[3]) {
        const VECTOR3 a = sub(p[1], p[0]), b = sub(p[2], p[0]);
        VECTOR3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const double l = std::sqrt(dot(n, n)) * (n.y > 0 ? -1.0 : 1.0);
        return {n.x / l, n.y / l, n.z / l};
    }
    void restonlastpoints() {
        // The fake's down is (0, -1, 0) plus this offset.
        const VECTOR3 d = downof(entry(lander).lasttd);
        fb.obj(lander).g2loffset = {d.x, d.y + 1.0, d.z};
    }
    // The fake's terrain is laid under the vessel's own points, not under
    // the ones the host now has.
    void stepon(const double (&h)[3]) {
        FakeObject& v = fb.obj(lander);
        VECTOR3 held[3] = {v.td[0], v.td[1], v.td[2]};
        for (int k = 0; k < 3; ++k) v.td[k] = kBaseTd[k];
        fb.setpointterrain(lander, h[0], h[1], h[2]);
        for (int k = 0; k < 3; ++k) v.td[k] = held[k];
        fb.clearcalls();
        step();
    }
    // How far the vessel's own points lie off the given heights once the
    // host has turned it to these points: the spread of their heights above
    // the points' plane minus the terrain's.
    static double offterrain(const VECTOR3 (&p)[3], const double (&h)[3]) {
        const VECTOR3 d = downof(p);
        double lo = 1e300, hi = -1e300;
        for (int k = 0; k < 3; ++k) {
            const double above = dot(d, p[k]) - dot(d, kBaseTd[k]) - h[k];
            lo = std::fmin(lo, above);
            hi = std::fmax(hi, above);
        }
        return hi - lo;
    }
};

struct RestingCase {
    const char* name;
    double before[3];  // heights of an update made before the first, or NaN: none
    double next[3];    // heights under the resting vessel's points
    bool update;
};

// Heights 120.3, 124.5, 123.1 under the points: ground rising 1.4 m across
// the 3 m between the rear points and 2.8 m along the 8 m to the front one.
const double kSlopeHeights[3] = {120.3, 124.5, 123.1};

const RestingCase kRestingCases[] = {
    {"TheSameHeights", {kNaN, kNaN, kNaN}, {120.3, 124.5, 123.1}, false},
    {"OnePointAGridStepHigher", {kNaN, kNaN, kNaN}, {120.4, 124.5, 123.1}, false},
    {"EveryPointAGridStepOff", {kNaN, kNaN, kNaN}, {120.2, 124.6, 123.0}, false},
    {"OnePointTwoGridStepsHigher", {kNaN, kNaN, kNaN}, {120.5, 124.5, 123.1}, true},
    {"TheHeightsOfTheUpdateBefore", {121.0, 124.5, 123.1}, {121.0, 124.5, 123.1}, false},
    {"AwayFromBothUpdates", {121.0, 124.5, 123.1}, {120.6, 124.5, 123.1}, true},
};

class SolverRestingHeights : public SolverResting, public ::testing::WithParamInterface<RestingCase> {};

TEST_P(SolverRestingHeights, KeepsItsPointsUntilTheHeightsReallyChange) {
    const RestingCase& c = GetParam();
    fb.place(lander, 0.3, -0.7, 127.0);
    if (!std::isnan(c.before[0])) {
        stepon(c.before);
        ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
        restonlastpoints();
    }
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "meeting the slope";
    restonlastpoints();
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "resting on the points the heights gave";

    stepon(c.next);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), c.update ? 1 : 0);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetSize), c.update ? 1 : 0);
    if (c.update) {
        const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
        ASSERT_NE(td, nullptr);
        EXPECT_LT(offterrain(td->p, c.next), 0.15) << "turned to them, the own points lie on the new heights";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverRestingHeights, ::testing::ValuesIn(kRestingCases),
                         [](const ::testing::TestParamInfo<RestingCase>& i) { return std::string(i.param.name); });

TEST_F(SolverResting, MeetingASlopeTheVesselIsHandedThePlaneOfTheGround) {
    const double alt = 127.0;
    fb.place(lander, 0.3, -0.7, alt);
    stepon(kSlopeHeights);
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    // The ground under the upright vessel's points, and its normal.
    VECTOR3 g[3];
    for (int k = 0; k < 3; ++k) g[k] = {kBaseTd[k].x, kSlopeHeights[k] - alt, kBaseTd[k].z};
    const VECTOR3 n = downof(g);
    // Turned to the points, the vessel's own plane lies along the ground:
    // tilted as far as the ground and the same way, its down is the ground's
    // normal mirrored in its own plane (to the grid's rounding over 3 m).
    const VECTOR3 d = downof(td->p);
    EXPECT_NEAR(d.x, -n.x, 0.03);
    EXPECT_NEAR(d.y, n.y, 0.03);
    EXPECT_NEAR(d.z, -n.z, 0.03);
    // The host rests the vessel's origin the plane's distance above the mean
    // radius: its own plane's distance (cogelev) off the ground, square to
    // the ground, above the ground under it. Points moved straight down would
    // rest it lower by part of the heights.
    const double under = alt + g[0].y + (n.x * g[0].x + n.z * g[0].z) / n.y;
    EXPECT_NEAR(dot(d, td->p[0]), under + kCog / std::fabs(n.y), 0.1);
    // As deep along the vessel's down of the moment as their heights, so the
    // vessel touches down when points moved straight down would.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(kBaseTd[k].y - td->p[k].y, kSlopeHeights[k], 0.06) << k;
}

TEST_F(Solver, PushOutIsExactlyThreeMetresAndEpsilon) {
    fb.place(lander, 0.0, 0.0, 11.5);
    fb.setpointterrain(lander, 12.5, 12.5, 12.5);
    step();
    const FakeCall* shift = fb.findcall(kSlotVesselShiftRpos, lander);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->p[0].x, 3.0 + epsilon);
    EXPECT_EQ(shift->p[0].y, 0.0);
    EXPECT_EQ(shift->p[0].z, 0.0);
}

TEST_F(Solver, SmallTerrainChangesWithinTheGridCauseNoHostCall) {
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    fb.clearcalls();
    fb.setpointterrain(lander, 12.31, 12.52, 12.38);
    step();
    EXPECT_TRUE(fb.calls.empty());
}

TEST_F(Solver, LiftOffReturnsThePointsToTheSnappedBaseInOneUpdate) {
    fb.obj(lander).td[0] = {0.04, -2.04, 5.01};
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);

    fb.clearcalls();
    fb.place(lander, 0.3, -0.7, 30.0);
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetSize), 1);
    EXPECT_EQ(fb.countcalls(kSlotVesselShiftRpos), 0);
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    expectpoint(td->p[0], {0.0, -2.0, 5.0}, "point 1");
    expectpoint(td->p[1], kBaseTd[1], "point 2");
    expectpoint(td->p[2], kBaseTd[2], "point 3");
    EXPECT_NEAR(fb.findcall(kSlotVesselSetSize, lander)->value, kSize, 1e-12);
    EXPECT_NEAR(entry(lander).atl, 30.0 - kCog, 1e-12);

    fb.clearcalls();
    step();
    EXPECT_TRUE(fb.calls.empty());
}

TEST_F(Solver, TwoVesselsOnOneBodyShareOneBodyEntryAndAreBothUpdated) {
    int rover = fb.addvessel("Rover", moon);
    fb.place(rover, 0.3, -0.7, 14.5);
    fb.setheights({12.5});
    step();
    EXPECT_EQ(BodyCount, 1);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 2);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, rover), nullptr);
}

struct SkipCase {
    const char* name;
    void (*setup)(FakeBridge& fb, int moon, int rover);
    bool registered;  // the rover has an entry after the step
};

const SkipCase kSkipCases[] = {
    {"OtherBody", [](FakeBridge& fb, int, int rover) { fb.movetobody(rover, fb.addbody("Mars", 3389500.0)); },
     false},
    {"BodyNameDiffersInCase", [](FakeBridge& fb, int, int rover) { fb.movetobody(rover, fb.addbody("moon", kRadius)); },
     false},
    {"ThePlanet", [](FakeBridge& fb, int, int rover) { fb.setname(rover, "ThePlanet"); }, false},
    {"CollideOff", [](FakeBridge& fb, int, int rover) { VSDisableCollisions(fb.handle(rover)); }, true},
};

class SolverSkips : public Solver, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SolverSkips, LeavesTheVesselAloneAndGoesOn) {
    const SkipCase& c = GetParam();
    // First in index order, so a skip that ends the whole step shows.
    int rover = fb.addvessel("Rover", moon);
    fb.vesselorder = {rover, lander};
    fb.place(rover, 0.3, -0.7, 14.5);
    c.setup(fb, moon, rover);
    fb.setheights({12.5});
    fb.clearcalls();
    step();
    for (const FakeCall& call : fb.calls) EXPECT_NE(call.object, rover) << bridgeslotname(call.slot);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr) << "the lander after it is still processed";
    EXPECT_EQ(index(rover) >= 0, c.registered);
    if (c.registered) {
        EXPECT_FALSE(entry(rover).valid);
    }
    EXPECT_EQ(BodyCount, 1) << "no entry for a body the focus is not on";
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverSkips, ::testing::ValuesIn(kSkipCases),
                         [](const ::testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

TEST_F(Solver, VesselThatLeftTheFocusBodyKeepsItsValuesButIsNoLongerValid) {
    int rover = fb.addvessel("Rover", moon);
    fb.place(rover, 0.3, -0.7, 8.0);
    fb.setheights({3.0});
    step();
    const double atl = entry(rover).atl;
    ASSERT_TRUE(entry(rover).valid);
    ASSERT_NEAR(atl, 8.0 - (3.0 + kCog), 1e-9);
    const VECTOR3 lasttd = entry(rover).lasttd[0];

    fb.movetobody(rover, fb.addbody("Mars", 3389500.0));
    fb.place(rover, 0.3, -0.7, 500.0);
    fb.clearcalls();
    step();
    EXPECT_FALSE(entry(rover).valid);
    EXPECT_EQ(entry(rover).atl, atl);
    EXPECT_EQ(entry(rover).lasttd[0].y, lasttd.y);
    EXPECT_EQ(entry(rover).body, 0);
    EXPECT_TRUE(entry(lander).valid);
    for (const FakeCall& call : fb.calls) EXPECT_NE(call.object, rover);
}

struct CameraCase {
    const char* name;
    double distance;
    bool target;       // the camera looks at the lander
    bool scalecall;    // oapiCameraScaleDist is called
    double after;      // the camera's distance after the step (NaN: not compared)
};

const CameraCase kCameraCases[] = {
    {"LooksAtVessel", 50.0, true, true, 50.0},
    {"LooksElsewhere", 50.0, false, true, 50.0},
    {"AtItsTarget", 0.0, true, false, 0.0},
    {"NotANumber", kNaN, true, false, kNaN},
    {"Infinite", kInf, true, false, kNaN},
};

class SolverCamera : public Solver, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(SolverCamera, KeepsTheDistanceToItsTarget) {
    const CameraCase& c = GetParam();
    fb.cameradist = c.distance;
    fb.cameratarget = c.target ? lander : -1;
    fb.camerascaleswithsize = true;
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetSize), 1);
    EXPECT_EQ(fb.countcalls(kSlotOapiCameraScaleDist), c.scalecall ? 1 : 0);
    if (!std::isnan(c.after)) {
        EXPECT_NEAR(fb.cameradist, c.after, 1e-12);
    }
    expectstatecallsonlyfinite();
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverCamera, ::testing::ValuesIn(kCameraCases),
                         [](const ::testing::TestParamInfo<CameraCase>& i) { return std::string(i.param.name); });

struct BadInputCase {
    const char* name;
    void (*spoil)(FakeBridge& fb, int moon, int lander);
    bool valid;  // the step still computes the vessel's terrain values
};

const BadInputCase kBadInputs[] = {
    {"AltitudeNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = kNaN; }, false},
    {"AltitudeInfinite", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = kInf; }, false},
    {"AltitudeHuge", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = 1e308; }, true},
    {"LatitudeNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).lat = kNaN; }, false},
    {"LongitudeInfinite", [](FakeBridge& fb, int, int v) { fb.obj(v).lng = -kInf; }, false},
    {"VesselPositionNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).gpos.y = kNaN; }, false},
    {"BodyPositionInfinite", [](FakeBridge& fb, int b, int) { fb.obj(b).gpos.x = kInf; }, false},
    {"BodyAxesNaN", [](FakeBridge& fb, int b, int) { fb.obj(b).axes[2].z = kNaN; }, false},
    {"VesselFrameAxesNaN",
     [](FakeBridge& fb, int, int v) {
         fb.obj(v).bodyaxesoverride = true;
         fb.obj(v).bodyaxes[1] = {kNaN, 0, 0};
     },
     false},
    {"DownNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).g2loffset = {0, kNaN, 0}; }, false},
    {"CogElevationNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).cogelev = kNaN; }, false},
    {"SizeInfinite", [](FakeBridge& fb, int, int v) { fb.obj(v).size = kInf; }, true},
    {"TouchdownPointNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).td[2].x = kNaN; }, false},
    {"ProviderNaN",
     [](FakeBridge& fb, int, int) { fb.setprovider([](const VECTOR3&, void*) { return kNaN; }, nullptr); }, true},
    {"ProviderInfinite",
     [](FakeBridge& fb, int, int) { fb.setprovider([](const VECTOR3&, void*) { return kInf; }, nullptr); }, true},
    {"ProviderHuge",
     [](FakeBridge& fb, int, int) { fb.setprovider([](const VECTOR3&, void*) { return 1e300; }, nullptr); }, true},
    {"ProviderMaxAltNaN",
     [](FakeBridge& fb, int, int v) { fb.setpointterrain(v, 12.3, 12.5, 12.4, kNaN); }, true},
};

class SolverBadInput : public Solver, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(SolverBadInput, NothingNonFiniteReachesTheHost) {
    const BadInputCase& c = GetParam();
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    c.spoil(fb, moon, lander);
    fb.clearcalls();
    step();
    EXPECT_TRUE(fb.calls.empty()) << "no update that this step could not make whole";
    expectstatecallsonlyfinite();
    const vstyp& e = entry(lander);
    EXPECT_EQ(e.valid, c.valid);
    EXPECT_TRUE(std::isfinite(e.atl));
    EXPECT_TRUE(std::isfinite(e.restalt));
    if (c.name != std::string("TouchdownPointNaN")) {
        for (int k = 0; k < 3; ++k) expectpoint(e.lasttd[k], moved(kBaseTd[k], 0.0), "the last good points");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInputCase>& i) { return std::string(i.param.name); });

TEST_F(Solver, AnUpdateSkippedForABadAnswerIsMadeAtTheNextGoodStep) {
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    const double alt = fb.obj(lander).alt;
    fb.obj(lander).alt = kNaN;
    step();
    ASSERT_TRUE(fb.calls.empty());
    fb.obj(lander).alt = alt;
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    expectpoint(td->p[1], moved(kBaseTd[1], 12.5), "point 2");
}

}  // namespace
