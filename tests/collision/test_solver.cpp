// The per-step contact solver over a fake host: what it asks of the host,
// what it hands to it, and what it records in the registries.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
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
        return qxvar.VesselRegistry[static_cast<std::size_t>(i < 0 ? 0 : i)];
    }
    // Radially outward at the vessel, global frame.
    VECTOR3 up(int object) {
        const MATRIX3& r = fb.obj(object).rot;
        return {r.m21, r.m22, r.m23};
    }
    static VECTOR3 sub3(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static double dot3(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static VECTOR3 cross3(const VECTOR3& a, const VECTOR3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static VECTOR3 unit3(const VECTOR3& v) {
        const double l = std::sqrt(dot3(v, v));
        return {v.x / l, v.y / l, v.z / l};
    }
    // How far the upright vessel's own points lie off flat ground through
    // its points' heights h (x east, y up, z north, as the fake has the
    // vessel) once the host rests it on the points p: upright on its
    // heading, turned by the smallest rotation that takes their plane's
    // normal u to up, its origin their plane's distance above the mean
    // radius. Its heading hdg: 0 north.
    static double offground(const VECTOR3 (&p)[3], const double (&h)[3], double hdg = 0.0) {
        VECTOR3 u = unit3(cross3(sub3(p[1], p[0]), sub3(p[2], p[0])));
        if (u.y < 0) u = {-u.x, -u.y, -u.z};
        const double rest = -dot3(u, p[0]);
        const VECTOR3 g[3] = {{kBaseTd[0].x, h[0], kBaseTd[0].z}, {kBaseTd[1].x, h[1], kBaseTd[1].z},
                              {kBaseTd[2].x, h[2], kBaseTd[2].z}};
        VECTOR3 n = cross3(sub3(g[1], g[0]), sub3(g[2], g[0]));
        double most = 0.0;
        for (int k = 0; k < 3; ++k) {
            const VECTOR3 t = smallestturn(u, {0, 1, 0}, kBaseTd[k]);
            const double ch = std::cos(hdg), sh = std::sin(hdg);
            const VECTOR3 w{t.x * ch + t.z * sh, rest + t.y, t.z * ch - t.x * sh};
            const double ground = g[0].y - (n.x * (w.x - g[0].x) + n.z * (w.z - g[0].z)) / n.y;
            most = std::fmax(most, std::fabs(w.y - ground));
        }
        return most;
    }
    // v turned by the smallest rotation that takes the unit vector a to b (Rodrigues).
    static VECTOR3 smallestturn(const VECTOR3& a, const VECTOR3& b, const VECTOR3& v) {
        const VECTOR3 axis = cross3(a, b);
        const double s = std::sqrt(dot3(axis, axis)), c = dot3(a, b);
        if (!(s > 1e-15)) return v;
        const VECTOR3 k{axis.x / s, axis.y / s, axis.z / s};
        const VECTOR3 kv = cross3(k, v);
        const double along = dot3(k, v) * (1.0 - c);
        return {v.x * c + kv.x * s + k.x * along, v.y * c + kv.y * s + k.y * along, v.z * c + kv.z * s + k.z * along};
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
    EXPECT_EQ(qxvar.BodyCount, 1);
    EXPECT_EQ(qxvar.VesselCount, 2);
    // Only the slots the solver needs; the fake leaves every other one null,
    // so a call of any other slot would not come back.
    const BridgeSlot used[] = {kSlotOapiGetSize,           kSlotOapiGetObjectName,   kSlotOapiGetAltitude,
                               kSlotOapiGetEquPos,         kSlotOapiGetGlobalPos,    kSlotOapiGetVesselInterface,
                               kSlotOapiGetFocusInterface, kSlotOapiGetVesselCount,  kSlotOapiGetVesselByIndex,
                               kSlotVesselGetBodyAxes,     kSlotVesselGlobal2Local,  kSlotVesselGetSurfaceRef,
                               kSlotVesselGetTouchdownPoints, kSlotVesselGetCOG_elev, kSlotBodyGetAxes,
                               kSlotVesselGetFlightStatus};
    uint64_t total = 0;
    for (BridgeSlot s : used) total += fb.slotcalls[s];
    EXPECT_EQ(fb.totalslotcalls(), total) << fb.callsummary();
}

// The fake forms its directions to the points from global positions some
// 1.5e11 m out, good to 3e-5 m over the body's 1000 m.
constexpr double kDirectionTolerance = 1e-7;

TEST_F(Solver, AsksForTheTerrainUnderEachPointInTurnAtTheVesselsAltitude) {
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    // On sloped ground a fourth, under the vessel's centre, where the ground
    // might bulge between the points.
    ASSERT_EQ(fb.heightcalls, 4u);
    const double alt = fb.obj(lander).alt;
    {
        const VECTOR3& q = fb.queries[3];
        const VECTOR3& d = fb.centredir;
        const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        const VECTOR3 cross{q.y * d.z - q.z * d.y, q.z * d.x - q.x * d.z, q.x * d.y - q.y * d.x};
        EXPECT_LT(std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) / len, kDirectionTolerance)
            << "the fourth query points at the vessel's centre";
    }
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& q = fb.queries[k];
        const VECTOR3& d = fb.pointdirs[k];
        const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        EXPECT_NEAR(len, kRadius + alt + 1000.0, 1e-9);
        const VECTOR3 cross{q.y * d.z - q.z * d.y, q.z * d.x - q.x * d.z, q.x * d.y - q.y * d.x};
        const double sine = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) / len;
        EXPECT_LT(sine, kDirectionTolerance) << "query " << k << " points at touchdown point " << k;
    }
}

TEST_F(Solver, PassesOverIndexesWithoutAVessel) {
    // No handle, a handle with no vessel behind it, a vessel deleted.
    int gone = fb.addvessel("Gone", moon);
    fb.obj(gone).deleted = true;
    fb.vesselorder = {-1, moon, gone, lander};
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    EXPECT_EQ(qxvar.VesselCount, 1);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr);
}

TEST_F(Solver, WithoutAFocusVesselNothingIsRested) {
    fb.focus = -1;
    fb.setpointterrain(lander, 12.3, 12.5, 12.4);
    step();
    EXPECT_EQ(qxvar.VesselCount, 0);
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
    bool push;          // a push-out of hmax - (alt - cog) + kPushOutMargin
    bool update;        // the host gets new points and size
    // The heights tilt the vessel enough to show on the grid: the points
    // lie in the plane that rests the vessel's own points on the ground, each
    // as deep along the vessel's down of the moment as its height (else each
    // base point is moved straight down).
    bool tilted = false;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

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
    // The clamped heights rise 6 m over the 8 m to the front point.
    {"CogClampLeavesHigherHeights", {-1.5, -3.0, 4.0}, 6.0, true, true, true, {-1.5, -2.0, 4.0}, 4.0, false, true,
     true},
    // The ground under the points rises 0.5 m over the 3 m between the rear
    // points: the vessel will rest turned 0.17 rad.
    {"SunkThreeMetres", {12.0, 12.5, 12.0}, 11.5, true, true, false, {12.0, 12.5, 12.0}, 12.5, true, true, true},
    {"SunkTiltOff", {12.0, 12.5, 12.0}, 11.5, false, true, false, {12.5, 12.5, 12.5}, 12.5, true, true},
};

class SolverHeights : public Solver, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(SolverHeights, MovesPointsSizesAndPushesOut) {
    const HeightCase& c = GetParam();
    fb.place(lander, 0.3, -0.7, c.alt);
    fb.setpointterrain(lander, c.h[0], c.h[1], c.h[2]);
    qxvar.tiltenable = c.tiltenable;
    qxvar.cogclamp = c.cogclamp;
    // Registered first without terrain, then the entry's own flag set.
    fb.clearprovider();
    step();
    ASSERT_EQ(fb.called(kSlotVesselSetTouchdownPoints), 0u);
    qxvar.VesselRegistry[static_cast<std::size_t>(index(lander))].tilt = c.tilt;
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
    const double push = c.hmax - (c.alt - kCog) + kPushOutMargin;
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
        expectpoint(e.lasttd[k], td->p[k], "lasttd");
        if (c.tilted) {
            // Snapped onto the plane, a point takes the corner of its grid
            // cell nearest it: up to a step from where it was along each axis.
            EXPECT_NEAR(kBaseTd[k].y - td->p[k].y, c.applied[k], qxvar.tdgrid + 1e-9)
                << "as deep as its height, point " << k;
        } else {
            expectpoint(td->p[k], moved(kBaseTd[k], c.applied[k]), "point handed to the host");
        }
    }
    if (c.tilted) {
        EXPECT_LT(offground(td->p, c.applied), 0.15) << "resting on the points, the own points lie on the ground";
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
    // The vessel as place() put it: its axes east, up, north.
    MATRIX3 upright{};
    void SetUp() override {
        Solver::SetUp();
        upright = fb.obj(lander).rot;
    }
    // The compass angle of the vessel's +z axis on the horizon, 0 north.
    double heading() {
        const MATRIX3& now = fb.obj(lander).rot;
        const VECTOR3 nose{now.m31, now.m32, now.m33};
        const VECTOR3 east{upright.m11, upright.m12, upright.m13}, north{upright.m31, upright.m32, upright.m33};
        return std::atan2(dot(nose, east), dot(nose, north));
    }
    // As the host rests a landed vessel: the plane of the points last
    // applied level, upright on its heading (its +z axis seen from above as
    // it is now) and then turned by the smallest rotation that levels that
    // plane. The fake's rot has the vessel's axes in the global frame as
    // its rows.
    void restonlastpoints() {
        const VECTOR3 d = downof(entry(lander).lasttd);
        const VECTOR3 u{-d.x, -d.y, -d.z};
        // The vessel's axes that end east and north.
        const VECTOR3 x = smallestturn({0, 1, 0}, u, {1, 0, 0}), f = smallestturn({0, 1, 0}, u, {0, 0, 1});
        const VECTOR3 east{upright.m11, upright.m12, upright.m13}, up{upright.m21, upright.m22, upright.m23},
            north{upright.m31, upright.m32, upright.m33};
        const double hdg = heading();
        const double ch = std::cos(hdg), sh = std::sin(hdg);
        const VECTOR3 ahead{north.x * ch + east.x * sh, north.y * ch + east.y * sh, north.z * ch + east.z * sh};
        const VECTOR3 right{east.x * ch - north.x * sh, east.y * ch - north.y * sh, east.z * ch - north.z * sh};
        const double lx[3] = {x.x, x.y, x.z}, lu[3] = {u.x, u.y, u.z}, lf[3] = {f.x, f.y, f.z};
        VECTOR3 r[3];
        for (int i = 0; i < 3; ++i) {
            r[i] = {right.x * lx[i] + up.x * lu[i] + ahead.x * lf[i], right.y * lx[i] + up.y * lu[i] + ahead.y * lf[i],
                    right.z * lx[i] + up.z * lu[i] + ahead.z * lf[i]};
        }
        fb.obj(lander).rot = {r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z};
    }
    // Flat ground laid under the upright vessel's own points, not under the
    // ones the host now has; turned, the vessel stands on the same ground.
    void stepon(const double (&h)[3]) {
        FakeObject& v = fb.obj(lander);
        VECTOR3 held[3] = {v.td[0], v.td[1], v.td[2]};
        const MATRIX3 turned = v.rot;
        for (int k = 0; k < 3; ++k) v.td[k] = kBaseTd[k];
        v.rot = upright;
        fb.setplaneterrain(lander, h[0], h[1], h[2]);
        for (int k = 0; k < 3; ++k) v.td[k] = held[k];
        v.rot = turned;
        fb.clearcalls();
        step();
    }
};

struct RestingCase {
    const char* name;
    double before[3];  // heights of an update made before the first, or NaN: none
    double next[3];    // heights under the resting vessel's points
    bool update;
};

void PrintTo(const RestingCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

// Heights 120.3, 124.5, 123.1 under the points: ground rising 1.4 m across
// the 3 m between the rear points and 2.8 m along the 8 m to the front one.
const double kSlopeHeights[3] = {120.3, 124.5, 123.1};

const RestingCase kRestingCases[] = {
    {"TheSameHeights", {kNaN, kNaN, kNaN}, {120.3, 124.5, 123.1}, false},
    {"OnePointAGridStepHigher", {kNaN, kNaN, kNaN}, {120.4, 124.5, 123.1}, false},
    {"EveryPointAGridStepOff", {kNaN, kNaN, kNaN}, {120.2, 124.6, 123.0}, false},
    // Each height is rounded to the grid, in the plane applied and in the
    // new one: two steps under one point are still within the band.
    {"OnePointTwoGridStepsHigher", {kNaN, kNaN, kNaN}, {120.5, 124.5, 123.1}, false},
    {"OnePointThreeGridStepsHigher", {kNaN, kNaN, kNaN}, {120.6, 124.5, 123.1}, true},
    // Held only while near the points applied: the heights of an update
    // before are no reason to leave the vessel 0.7 m off the ground.
    {"TheHeightsOfTheUpdateBefore", {121.0, 124.5, 123.1}, {121.0, 124.5, 123.1}, true},
    {"AwayFromBothUpdates", {121.0, 124.5, 123.1}, {120.6, 124.5, 123.1}, true},
};

// Moved along the same sloping plane, the points applied would hold the
// vessel at the altitude they were made for: into the slope uphill, above
// it downhill. The planes agree there; the place does not.
TEST_F(SolverResting, AVesselMovedAlongTheSameSlopeGetsPointsForWhereItIsNow) {
    fb.place(lander, 0.3, -0.7, 127.0);
    upright = fb.obj(lander).rot;
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    fb.obj(lander).landed = true;
    restonlastpoints();
    fb.clearcalls();
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "at rest where the points were made";

    // 5 m north along the same plane, turned as before.
    const MATRIX3 turned = fb.obj(lander).rot;
    double lng = 0, lat = 0;
    lng = fb.obj(lander).lng;
    lat = fb.obj(lander).lat;
    fb.place(lander, lat + 5.0 / kRadius, lng, fb.obj(lander).alt);
    fb.obj(lander).rot = turned;
    fb.clearcalls();
    step();
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "new points for the new place";
}

// Sliding along that plane a little at a time, in flight on its springs, the
// vessel gets points for where it is before it is a grid step off the
// ground: each move alone is well within the bands, all of them together
// are not.
TEST_F(SolverResting, AVesselSlidingAlongTheSlopeIsNotLeftOffTheGround) {
    fb.place(lander, 0.3, -0.7, 127.0);
    upright = fb.obj(lander).rot;
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    restonlastpoints();
    fb.clearcalls();
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "at rest where the points were made";
    const MATRIX3 turned = fb.obj(lander).rot;
    // The ground rises 2.8 m over the 8 m to the front point, to the north:
    // 0.035 m a move of 0.1 m.
    int moves = 0;
    while (moves < 10 && fb.countcalls(kSlotVesselSetTouchdownPoints) == 0) {
        ++moves;
        fb.place(lander, fb.obj(lander).lat + 0.1 / kRadius, fb.obj(lander).lng, fb.obj(lander).alt);
        fb.obj(lander).rot = turned;
        step();
    }
    EXPECT_GE(moves, 2) << "a move of 0.035 m along the slope keeps the points";
    EXPECT_LE(moves, 4) << "renewed before the vessel lies 0.14 m off the ground";
}

// Where the body lies, and whether the host holds the landed vessel exactly
// square to its points or a little off, as on springs.
struct RestingHost {
    const char* name;
    bool origin;   // the body at the global origin instead of 1.5e11 m out
    bool springs;  // the vessel tilted 1e-3 rad off square after each rest
};

void PrintTo(const RestingHost& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const RestingHost kRestingHosts[] = {
    {"FarSquare", false, false},
    {"FarSprings", false, true},
    {"OriginSquare", true, false},
    {"OriginSprings", true, true},
};

// Off square by a radians about the vessel's own x axis, as a host on
// springs holds it.
void offsquare(MATRIX3& r, double a) {
    const double ca = std::cos(a), sa = std::sin(a);
    const MATRIX3 m = r;
    r.m21 = ca * m.m21 + sa * m.m31;
    r.m22 = ca * m.m22 + sa * m.m32;
    r.m23 = ca * m.m23 + sa * m.m33;
    r.m31 = -sa * m.m21 + ca * m.m31;
    r.m32 = -sa * m.m22 + ca * m.m32;
    r.m33 = -sa * m.m23 + ca * m.m33;
}

class SolverRestingHeights : public SolverResting,
                             public ::testing::WithParamInterface<std::tuple<RestingCase, RestingHost>> {
protected:
    int rests = 0;
    void rest() {
        restonlastpoints();
        if (!std::get<1>(GetParam()).springs) return;
        // Off square by 1e-3 rad about the vessel's own x axis, one way and
        // the other in turn.
        offsquare(fb.obj(lander).rot, ++rests % 2 ? 1e-3 : -1e-3);
    }
};

TEST_P(SolverRestingHeights, KeepsItsPointsUntilTheHeightsReallyChange) {
    const RestingCase& c = std::get<0>(GetParam());
    if (std::get<1>(GetParam()).origin) fb.obj(moon).gpos = {0, 0, 0};
    fb.place(lander, 0.3, -0.7, 127.0);
    upright = fb.obj(lander).rot;
    if (!std::isnan(c.before[0])) {
        stepon(c.before);
        ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
        rest();
    }
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "meeting the slope";
    fb.obj(lander).landed = true;
    rest();
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "resting on the points the heights gave";
    rest();
    stepon(kSlopeHeights);
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "and held there, however square the host";

    stepon(c.next);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), c.update ? 1 : 0);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetSize), c.update ? 1 : 0);
    if (c.update) {
        const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
        ASSERT_NE(td, nullptr);
        EXPECT_LT(offground(td->p, c.next, heading()), 0.15) << "turned to them, the own points lie on the new ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverRestingHeights,
                         ::testing::Combine(::testing::ValuesIn(kRestingCases), ::testing::ValuesIn(kRestingHosts)),
                         [](const ::testing::TestParamInfo<std::tuple<RestingCase, RestingHost>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// The same in each of the host modes: the body at the global origin or
// 1.5e11 m out, the vessel square or 1e-3 rad off.
class SolverRestingHost : public SolverResting, public ::testing::WithParamInterface<RestingHost> {
protected:
    void sethost() {
        if (GetParam().origin) fb.obj(moon).gpos = {0, 0, 0};
    }
    void tilt() {
        if (GetParam().springs) offsquare(fb.obj(lander).rot, 1e-3);
    }
};

TEST_P(SolverRestingHost, MeetingASlopeTheVesselIsHandedThePlaneOfTheGround) {
    const double alt = 127.0;
    sethost();
    fb.place(lander, 0.3, -0.7, alt);
    upright = fb.obj(lander).rot;
    tilt();
    stepon(kSlopeHeights);
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    // Turned to the points as the host turns a landed vessel, heading kept,
    // the vessel's own points lie on the ground (to the grid's rounding).
    EXPECT_LT(offground(td->p, kSlopeHeights), 0.15);
    // As deep along the vessel's down of the moment as their heights, so the
    // vessel touches down when points moved straight down would.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(kBaseTd[k].y - td->p[k].y, kSlopeHeights[k], 0.06) << k;
    // Points moved straight down would rest it tilted to the ground but
    // lower, by part of the heights.
    VECTOR3 straight[3];
    for (int k = 0; k < 3; ++k) straight[k] = moved(kBaseTd[k], kSlopeHeights[k]);
    EXPECT_GT(offground(straight, kSlopeHeights), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, SolverRestingHost, ::testing::ValuesIn(kRestingHosts),
                         [](const ::testing::TestParamInfo<RestingHost>& i) { return std::string(i.param.name); });

// At a cliff edge: the ground rising 20 degrees north to an edge 5.2 m
// north of the vessel, 300 m lower beyond it. Upright, the vessel's front
// point lies 5 m north, on the top; resting tilted on the top, 5.4 m
// north, over the edge. Planned from where the host has its points every
// step, it got points for the top and for beyond the edge in turn, for
// good; it keeps the plan made there while it stays, and gets a new one
// when it moves, when the ground there changes by more than a grid step,
// or when it has sunk below the terrain under it.
struct CliffCase {
    const char* why;
    double raise;  // the ground raised by this after the vessel rests
    double south;  // the vessel moved this far south instead
    double sunk;   // or the host holding it this much lower once, its points below the top
    int updates;   // new points over the next four rests
};

void PrintTo(const CliffCase& c, std::ostream* os) { *os << c.why; }

const CliffCase kCliffCases[] = {
    {"staying", 0.0, 0.0, 0.0, 0},
    {"the ground a grid step higher", 0.1, 0.0, 0.0, 0},
    {"moved 5 cm", 0.0, 0.05, 0.0, 0},
    {"moved 1 m", 0.0, 1.0, 0.0, 1},
    // Planned again: standing upright, on the terrain under its upright
    // points (the top), at once.
    {"the ground 0.5 m higher", 0.5, 0.0, 0.0, 1},
    {"sunk 0.5 m", 0.0, 0.0, 0.5, 1},
};

class SolverCliffEdge : public SolverResting, public ::testing::WithParamInterface<std::tuple<CliffCase, RestingHost>> {
protected:
    const double top[3] = {322.9, 320.0, 320.0};
    int rests = 0;
    // The cliff under the upright vessel's own points, as stepon lays its ground.
    void cliff(double raise) {
        FakeObject& v = fb.obj(lander);
        const VECTOR3 held[3] = {v.td[0], v.td[1], v.td[2]};
        const MATRIX3 turned = v.rot;
        for (int k = 0; k < 3; ++k) v.td[k] = kBaseTd[k];
        v.rot = upright;
        fb.setcliffterrain(lander, top[0] + raise, top[1] + raise, top[2] + raise, 5.2, 300.0);
        for (int k = 0; k < 3; ++k) v.td[k] = held[k];
        v.rot = turned;
    }
    // Rested on its last points as the host rests it, turned to them and
    // as high as they hold it (less `sunk`), `south` metres further south,
    // and a step: the new points it got.
    int restandstep(double south = 0.0, double sunk = 0.0) {
        restonlastpoints();
        if (std::get<1>(GetParam()).springs) offsquare(fb.obj(lander).rot, ++rests % 2 ? 1e-3 : -1e-3);
        FakeObject& v = fb.obj(lander);
        const MATRIX3 turned = v.rot;
        fb.place(lander, v.lat - south / kRadius, v.lng, dot(downof(entry(lander).lasttd), entry(lander).lasttd[0]) - sunk);
        v.rot = turned;
        fb.clearcalls();
        step();
        return static_cast<int>(fb.countcalls(kSlotVesselSetTouchdownPoints).n);
    }
};

TEST_P(SolverCliffEdge, KeepsThePlanMadeAtTheEdgeWhileItStaysThere) {
    const CliffCase& c = std::get<0>(GetParam());
    if (std::get<1>(GetParam()).origin) fb.obj(moon).gpos = {0, 0, 0};
    fb.place(lander, 0.3, -0.7, 325.0);
    upright = fb.obj(lander).rot;
    fb.obj(lander).landed = true;
    cliff(0.0);
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    EXPECT_LT(offground(td->p, top), 0.15) << "points for the top";
    for (int i = 0; i < 4; ++i) ASSERT_EQ(restandstep(), 0) << "rest " << i << ": the plan made there kept";

    if (c.raise != 0.0) cliff(c.raise);
    int updates = restandstep(c.south, c.sunk);
    for (int i = 0; i < 3; ++i) updates += restandstep();
    EXPECT_EQ(updates, c.updates) << c.why;
    EXPECT_EQ(restandstep(), 0) << c.why << ": at rest again";
    for (int k = 0; k < 3; ++k) EXPECT_GE(entry(lander).ptclear[k], -0.15) << c.why << ": point " << k << " in the rock";
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverCliffEdge,
                         ::testing::Combine(::testing::ValuesIn(kCliffCases), ::testing::ValuesIn(kRestingHosts)),
                         [](const ::testing::TestParamInfo<std::tuple<CliffCase, RestingHost>>& i) {
                             std::string name;
                             for (const char* p = std::get<0>(i.param).why; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name + "_" + std::get<1>(i.param).name;
                         });

// Only the lowest bit of the host's flight status says landed, whatever
// other bits it has: a vessel the host puts down landed over a hollow is on
// the ground from its first step, and one landed on level ground keeps its
// points when the host tilts it a little; one in flight is not on the
// ground, and gets its points moved along its down of the moment.
struct LandedStatusCase {
    const char* name;
    bool landed;
    int32_t otherbits;
};

void PrintTo(const LandedStatusCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const LandedStatusCase kLandedStatusCases[] = {
    {"Landed", true, 0},
    {"LandedWithOtherBitsSet", true, 0x7ffffffe},
    {"InFlight", false, 0},
    {"InFlightWithOtherBitsSet", false, 0x7ffffffe},
};

class SolverLandedStatus : public Solver, public ::testing::WithParamInterface<LandedStatusCase> {};

TEST_P(SolverLandedStatus, OnlyTheLowestBitHoldsTheVesselLanded) {
    const LandedStatusCase& c = GetParam();
    FakeObject& v = fb.obj(lander);
    v.landed = c.landed;
    v.statusbits = c.otherbits;
    fb.place(lander, 0.3, -0.7, 14.3);
    fb.setheights({10.0});
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    EXPECT_EQ(entry(lander).onground, c.landed) << "its points 2.3 m above the hollow at its first step";
    // Tilted by 0.05 rad about its own x axis: moved straight along its
    // down of the moment, the points would lie some 0.6 m further along z.
    offsquare(v.rot, 0.05);
    fb.clearcalls();
    step();
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), c.landed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverLandedStatus, ::testing::ValuesIn(kLandedStatusCases),
                         [](const ::testing::TestParamInfo<LandedStatusCase>& i) { return std::string(i.param.name); });

// Level ground that rises by 20 m under a vessel (a provider or pack
// switched, a landed vessel moved and brought back) and then comes back:
// the step it comes back the vessel gets points for it, and its points do
// not hang 20 m above the ground. Landed, it is held on the ground
// (its points moved by the height); in flight it is clear of the terrain
// (its own points).
class SolverLevelGroundBack : public Solver, public ::testing::WithParamInterface<bool> {};

TEST_P(SolverLevelGroundBack, PointsForTheGroundTheStepItComesBack) {
    const bool landed = GetParam();
    fb.obj(lander).landed = landed;
    // In flight, coming down too fast to be set down on its points.
    if (!landed) fb.obj(lander).airspeed = {0, -20, 0};
    fb.place(lander, 0.3, -0.7, 14.3);
    fb.setheights({12.3});
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    fb.clearcalls();
    step();
    ASSERT_TRUE(fb.calls.empty()) << "at rest";

    fb.setheights({32.3});
    fb.clearcalls();
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "the ground 20 m higher";
    // Where the host rests it on those points.
    fb.place(lander, 0.3, -0.7, 34.3);
    fb.clearcalls();
    step();
    ASSERT_TRUE(fb.calls.empty()) << "at rest on the higher ground";

    fb.setheights({12.3});
    fb.clearcalls();
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr) << "the ground back where it was";
    for (int k = 0; k < 3; ++k) {
        expectpoint(td->p[k], moved(kBaseTd[k], landed ? 12.3 : 0.0), landed ? "on the ground" : "its own points");
    }
    fb.place(lander, 0.3, -0.7, 14.3);
    fb.clearcalls();
    step();
    if (landed) {
        EXPECT_TRUE(fb.calls.empty()) << "and at rest on it again";
    } else {
        EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "and on the ground again as it meets it";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverLevelGroundBack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Landed" : "InFlight");
                         });

TEST_F(Solver, PushOutIsExactlyThreeMetresAndItsMargin) {
    fb.place(lander, 0.0, 0.0, 11.5);
    fb.setpointterrain(lander, 12.5, 12.5, 12.5);
    step();
    const FakeCall* shift = fb.findcall(kSlotVesselShiftRpos, lander);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->p[0].x, 3.0 + kPushOutMargin);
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
    // Coming down a metre over the terrain, not yet touching it.
    fb.place(lander, 0.3, -0.7, 15.5);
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
    EXPECT_EQ(qxvar.BodyCount, 1);
    EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 2);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr);
    EXPECT_NE(fb.findcall(kSlotVesselSetTouchdownPoints, rover), nullptr);
}

struct SkipCase {
    const char* name;
    void (*setup)(FakeBridge& fb, int moon, int rover);
    bool registered;  // the rover has an entry after the step
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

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
    EXPECT_EQ(qxvar.BodyCount, 1) << "no entry for a body the focus is not on";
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

void PrintTo(const CameraCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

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

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const BadInputCase kBadInputs[] = {
    {"AltitudeNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = kNaN; }, false},
    {"AltitudeInfinite", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = kInf; }, false},
    {"AltitudeHuge", [](FakeBridge& fb, int, int v) { fb.obj(v).alt = 1e308; }, true},
    {"LatitudeNaN", [](FakeBridge& fb, int, int v) { fb.obj(v).lat = kNaN; }, false},
    {"LongitudeInfinite", [](FakeBridge& fb, int, int v) { fb.obj(v).lng = -kInf; }, false},
    // The vessel's body axes come through its global position (the host
    // turns only points into its frame): without one the step has no down.
    {"VesselPositionNaN",
     [](FakeBridge& fb, int, int v) {
         fb.obj(v).gpos.y = kNaN;
         fb.obj(v).alt = 11.0;
     },
     false},
    // The body's global position is asked only for a push-out: the vessel
    // sunk below the terrain needs one, and the update that cannot be made
    // whole waits.
    {"BodyPositionInfinite",
     [](FakeBridge& fb, int b, int v) {
         fb.obj(b).gpos.x = kInf;
         fb.obj(v).alt = 11.0;
     },
     true},
    {"BodyAxesNaN", [](FakeBridge& fb, int b, int) { fb.obj(b).axes[2].z = kNaN; }, false},
    {"VesselFrameAxesNaN",
     [](FakeBridge& fb, int, int v) {
         fb.obj(v).bodyaxesoverride = true;
         fb.obj(v).bodyaxes[1] = {kNaN, 0, 0};
     },
     false},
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

namespace {

// The host's points changed by someone else since the last update: the
// vessel's own code, or a new vessel the host gave an old handle to.
struct OwnPointsCase {
    const char* name;
    bool rename;           // a new vessel on the old handle
    bool reset;            // the host has the vessel's own points back
    double h;              // level terrain under the points
    bool contactoff;       // the old vessel had terrain contact turned off
};

void PrintTo(const OwnPointsCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const OwnPointsCase kOwnPointsCases[] = {
    {"GearGoesDown", false, false, 12.3, false},
    {"GearGoesDownOnTheSphere", false, false, 0.0, false},
    {"ANewVesselOnAnOldHandle", true, false, 12.3, false},
    {"PointsResetToItsOwn", false, true, 12.3, false},
    // A new vessel of the old one's class: the host has its own points,
    // which are the old vessel's own.
    {"SamePointsNewName", true, true, 12.3, false},
    // Contact is the old vessel's choice: the new one has it on.
    {"OldVesselHadContactOff", true, false, 12.3, true},
    {"OldVesselHadContactOffSamePoints", true, true, 12.3, true},
};

class SolverOwnPoints : public Solver, public ::testing::WithParamInterface<OwnPointsCase> {};

TEST_P(SolverOwnPoints, NewPointsWithinOneStep) {
    const OwnPointsCase& c = GetParam();
    fb.place(lander, 0.3, -0.7, 14.3);
    fb.setheights({12.3});
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    fb.clearcalls();
    step();
    ASSERT_TRUE(fb.calls.empty()) << "at rest";
    if (c.contactoff) {
        VSDisableCollisions(fb.handle(lander));
        step();
        ASSERT_TRUE(fb.calls.empty()) << "contact off";
    }

    FakeObject& v = fb.obj(lander);
    const VECTOR3 gear[3] = {{0, -3, 5}, {-1.5, -3, -3}, {1.5, -3, -3}};
    const VECTOR3 (&own)[3] = c.reset ? kBaseTd : gear;
    for (int k = 0; k < 3; ++k) v.td[k] = own[k];
    v.cogelev = c.reset ? kCog : 3.0;
    if (c.rename) {
        fb.setname(lander, "Rover");
        v.size = 4.0;
    }
    fb.setheights({c.h});
    fb.clearcalls();
    step();

    const vstyp& e = entry(lander);
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    if (c.h == 0.0) {
        EXPECT_EQ(td, nullptr) << "on the sphere the vessel's own points stay";
    } else {
        ASSERT_NE(td, nullptr) << "new points in the same step";
        for (int k = 0; k < 3; ++k) expectpoint(td->p[k], moved(own[k], c.h), "moved from the vessel's own points");
        const FakeCall* size = fb.findcall(kSlotVesselSetSize, lander);
        ASSERT_NE(size, nullptr);
        EXPECT_NEAR(size->value, (c.rename ? 4.0 : kSize) + c.h, 1e-9) << "the size from the vessel's own";
    }
    for (int k = 0; k < 3; ++k) expectpoint(e.basetd[k], own[k], "its own points");
    EXPECT_DOUBLE_EQ(e.cogelev, c.reset ? kCog : 3.0);
    if (c.rename) {
        EXPECT_EQ(e.name, "Rover");
        EXPECT_TRUE(e.collide) << "contact on, as on first sight";
        EXPECT_EQ(e.updates, c.h == 0.0 ? 0u : 1u) << "counted afresh";
        EXPECT_EQ(e.touchdowns, 0u) << "counted afresh";
    }
    EXPECT_EQ(qxvar.VesselCount, 1) << "the entry is renewed, not added";

    fb.clearcalls();
    step();
    EXPECT_TRUE(fb.calls.empty()) << "and then at rest again";
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverOwnPoints, ::testing::ValuesIn(kOwnPointsCases),
                         [](const ::testing::TestParamInfo<OwnPointsCase>& i) { return std::string(i.param.name); });

// A new vessel on an old handle whose own values are not finite gets no
// entry yet: the entry keeps its last good values for the step, the host is
// handed nothing, and once the host gives finite values the entry is renewed.
struct RenamedNotFiniteCase {
    const char* name;
    double cog;
    double size;
};

void PrintTo(const RenamedNotFiniteCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const RenamedNotFiniteCase kRenamedNotFiniteCases[] = {
    {"CogNaN", kNaN, 4.0},
    {"CogInfinite", -kInf, 4.0},
    {"SizeNaN", 3.0, kNaN},
    {"SizeInfinite", 3.0, kInf},
};

class SolverRenamedNotFinite : public Solver, public ::testing::WithParamInterface<RenamedNotFiniteCase> {};

TEST_P(SolverRenamedNotFinite, KeepsItsLastGoodValues) {
    const RenamedNotFiniteCase& c = GetParam();
    fb.place(lander, 0.3, -0.7, 14.3);
    fb.setheights({12.3});
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1);
    const vstyp before = entry(lander);

    FakeObject& v = fb.obj(lander);
    const VECTOR3 gear[3] = {{0, -3, 5}, {-1.5, -3, -3}, {1.5, -3, -3}};
    for (int k = 0; k < 3; ++k) v.td[k] = gear[k];
    fb.setname(lander, "Rover");
    v.cogelev = c.cog;
    v.size = c.size;
    fb.clearcalls();
    step();

    const vstyp& e = entry(lander);
    EXPECT_EQ(fb.findcall(kSlotVesselSetTouchdownPoints, lander), nullptr);
    EXPECT_EQ(fb.findcall(kSlotVesselSetSize, lander), nullptr);
    EXPECT_FALSE(e.valid) << "its terrain values are not this step's";
    EXPECT_EQ(e.name, "Lander");
    EXPECT_EQ(e.cogelev, before.cogelev);
    EXPECT_EQ(e.size, before.size);
    for (int k = 0; k < 3; ++k) {
        expectpoint(e.basetd[k], before.basetd[k], "its own points as they were");
        expectpoint(e.lasttd[k], before.lasttd[k], "the points applied as they were");
    }
    EXPECT_EQ(e.updates, before.updates);
    EXPECT_EQ(e.atl, before.atl);

    v.cogelev = 3.0;
    v.size = 4.0;
    fb.clearcalls();
    step();
    EXPECT_EQ(entry(lander).name, "Rover") << "renewed once its values are finite";
    EXPECT_DOUBLE_EQ(entry(lander).cogelev, 3.0);
    const FakeCall* size = fb.findcall(kSlotVesselSetSize, lander);
    ASSERT_NE(size, nullptr);
    EXPECT_NEAR(size->value, 4.0 + 12.3, 1e-9);
    EXPECT_EQ(qxvar.VesselCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverRenamedNotFinite, ::testing::ValuesIn(kRenamedNotFiniteCases),
                         [](const ::testing::TestParamInfo<RenamedNotFiniteCase>& i) {
                             return std::string(i.param.name);
                         });

// A vessel tumbling far above terrain deep below the mean radius: its points
// move toward it by at most the depth, whatever its attitude, never further
// out than its size grows.
TEST_F(Solver, FarAboveDeepNegativeTerrainThePointsStayNearTheVessel) {
    fb.place(lander, 0.3, -0.7, 100000.0);
    const double h[3] = {-500.2, -499.8, -500.0};
    int updates = 0;
    for (int turn = 0; turn < 6; ++turn) {
        // Turned about an oblique axis by turn radians.
        const double a = 0.9 * turn, ca = std::cos(a), sa = std::sin(a);
        MATRIX3& r = fb.obj(lander).rot;
        const MATRIX3 start = r;
        const MATRIX3 spin{ca, -sa, 0, sa * 0.6, ca * 0.6, 0.8, -sa * 0.8, -ca * 0.8, 0.6};
        r = {spin.m11 * start.m11 + spin.m12 * start.m21 + spin.m13 * start.m31,
             spin.m11 * start.m12 + spin.m12 * start.m22 + spin.m13 * start.m32,
             spin.m11 * start.m13 + spin.m12 * start.m23 + spin.m13 * start.m33,
             spin.m21 * start.m11 + spin.m22 * start.m21 + spin.m23 * start.m31,
             spin.m21 * start.m12 + spin.m22 * start.m22 + spin.m23 * start.m32,
             spin.m21 * start.m13 + spin.m22 * start.m23 + spin.m23 * start.m33,
             spin.m31 * start.m11 + spin.m32 * start.m21 + spin.m33 * start.m31,
             spin.m31 * start.m12 + spin.m32 * start.m22 + spin.m33 * start.m32,
             spin.m31 * start.m13 + spin.m32 * start.m23 + spin.m33 * start.m33};
        fb.setpointterrain(lander, h[0], h[1], h[2]);
        fb.clearcalls();
        step();
        const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
        const FakeCall* size = fb.findcall(kSlotVesselSetSize, lander);
        if (!td) continue;
        ++updates;
        ASSERT_NE(size, nullptr);
        for (int k = 0; k < 3; ++k) {
            const VECTOR3 d{td->p[k].x - kBaseTd[k].x, td->p[k].y - kBaseTd[k].y, td->p[k].z - kBaseTd[k].z};
            EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 500.2 + 0.1) << "turn " << turn << ", point " << k;
            const double out = std::sqrt(td->p[k].x * td->p[k].x + td->p[k].y * td->p[k].y + td->p[k].z * td->p[k].z);
            EXPECT_LE(out, size->value + 1.0) << "within the vessel's size, turn " << turn << ", point " << k;
        }
    }
    EXPECT_GE(updates, 5) << "the points follow the vessel as it turns";
}

// A vessel standing on its tail over sloped ground has no turn that rests
// its own points on it: it is put upright on the highest terrain under its
// points, every point moved square to its own plane by that height, and
// sinks nowhere.
class SolverTailHost : public Solver, public ::testing::WithParamInterface<RestingHost> {};

TEST_P(SolverTailHost, WithoutATurnToRestOnItStandsOnTheHighestTerrain) {
    if (GetParam().origin) fb.obj(moon).gpos = {0, 0, 0};
    fb.place(lander, 0.3, -0.7, 20.0);
    MATRIX3& r = fb.obj(lander).rot;
    const VECTOR3 east{r.m11, r.m12, r.m13}, up{r.m21, r.m22, r.m23}, north{r.m31, r.m32, r.m33};
    // Its y axis north, its z axis (the heading the host keeps) straight up.
    r = {east.x, east.y, east.z, north.x, north.y, north.z, up.x, up.y, up.z};
    if (GetParam().springs) offsquare(r, 1e-3);
    fb.setpointterrain(lander, 12.0, 14.5, 12.0);
    fb.clearcalls();
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    for (int k = 0; k < 3; ++k) {
        expectpoint(td->p[k], {snap(kBaseTd[k].x), snap(kBaseTd[k].y - 14.5), snap(kBaseTd[k].z)},
                    "moved square to its own plane by the highest terrain");
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, SolverTailHost, ::testing::ValuesIn(kRestingHosts),
                         [](const ::testing::TestParamInfo<RestingHost>& i) { return std::string(i.param.name); });

// A vessel in flight coming down on points moved down for the terrain
// stands as on stilts, which the host's springs do not hold upright, and on
// sloping ground it creeps downhill and never rests: on them it is set down
// at once, put on them as the host lands a vessel, unless it comes down or
// slides fast, or is not on them yet, or they are its own. Its speed comes
// from its track, and the first time it is seen, from the host.
struct TouchdownCase {
    const char* why;
    double h[3];      // the terrain under its three points
    double above;     // its altitude above its own points' on the sphere, less the lift
    double lift;      // how far the points made for h rest it above its own points
    double north;     // m/s over the ground, north: its track, and the host's airspeed
    double down;      // m/s, the host's airspeed down at the first step
    int from;         // the first step it is set down at (each after it too), -1 for none
};

void PrintTo(const TouchdownCase& c, std::ostream* os) { *os << c.why; }

// 0.7 m over the 8 m from the nose to the mains: 5 degrees.
const TouchdownCase kTouchdownCases[] = {
    {"standing on its compressed springs", {5, 5, 5}, -0.05, 5.0, 0.0, 0.0, 0},
    {"sliding at 1 m/s", {5, 5, 5}, -0.05, 5.0, 1.0, 0.0, 0},
    {"sliding at 20 m/s", {5, 5, 5}, -0.05, 5.0, 20.0, 0.0, -1},
    {"sunk 2 m into them at the first step, coming down at 9 m/s", {5, 5, 5}, -2.0, 5.0, 0.0, 9.0, 0},
    {"coming down at 15 m/s at the first step, its track still after it", {5, 5, 5}, -0.05, 5.0, 0.0, 15.0, 1},
    {"half a metre above its points", {5, 5, 5}, 0.5, 5.0, 0.0, 0.0, -1},
    {"on its own points (no terrain): the host's own rest test", {0, 0, 0}, -0.05, 0.0, 0.0, 0.0, -1},
    {"on level points moved less than half a metre", {0.3, 0.3, 0.3}, -0.05, 0.3, 0.0, 0.0, -1},
    {"on a 5 degree slope, at rest", {0.3, -0.4, -0.4}, -0.05, 0.0, 0.0, 0.0, 0},
    {"on a 5 degree slope, creeping at 0.5 m/s", {0.3, -0.4, -0.4}, -0.05, 0.0, 0.5, 0.0, 0},
    {"on a 5 degree slope, sliding at 2 m/s", {0.3, -0.4, -0.4}, -0.05, 0.0, 2.0, 0.0, -1},
};

class SolverSetDown : public Solver, public ::testing::WithParamInterface<TouchdownCase> {};

TEST_P(SolverSetDown, AVesselComingDownOnStiltsOrASlopeIsSetDown) {
    const TouchdownCase& c = GetParam();
    double lat = 0.3;
    const double alt = kCog + c.lift + c.above;
    fb.place(lander, lat, -0.7, alt);
    fb.setpointterrain(lander, c.h[0], c.h[1], c.h[2]);
    fb.obj(lander).airspeed = {0, -c.down, c.north};
    fb.clearcalls();
    int landings = 0;
    double at = -1.0;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            lat += c.north * 0.1 / kRadius;
            fb.place(lander, lat, -0.7, alt);
            fb.obj(lander).airspeed = {0, 0, c.north};
        }
        maincall(0.1 * i, 0.1, 60000.0);
        for (const FakeCall& call : fb.calls) {
            if (call.slot != kSlotVesselSetFlightStatus) continue;
            ++landings;
            EXPECT_EQ(1.0, call.value);
            if (at < 0) at = 0.1 * i;
        }
        fb.clearcalls();
        // The fake keeps it in flight, as a host whose landing did not take.
        fb.obj(lander).landed = false;
    }
    if (c.from < 0) {
        EXPECT_EQ(0, landings);
        return;
    }
    // At every step from then on, as long as it stays in flight on them.
    EXPECT_NEAR(0.1 * c.from, at, 1e-9);
    EXPECT_EQ(10 - c.from, landings);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverSetDown, ::testing::ValuesIn(kTouchdownCases));

// Terrain higher than the provider's ceiling: a vessel resting on it is
// still asked about it, and keeps its points; one in flight above the
// ceiling, clear of any terrain it stood on, is not asked.
TEST_F(Solver, AVesselRestingOnTerrainAboveTheCeilingKeepsIt) {
    fb.setheights({20000.0, 20000.0, 20000.0}, -1.0, 10000.0);
    fb.place(lander, 0.3, -0.7, kCog);
    fb.obj(lander).landed = true;
    step();
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "on the summit from the sphere";
    fb.place(lander, 0.3, -0.7, kCog + 20000.0);
    for (int i = 0; i < 3; ++i) {
        fb.clearcalls();
        step();
        EXPECT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 0) << "step " << i << ": resting on it";
        EXPECT_NEAR(entry(lander).atl, 0.0, 1e-6);
    }
    // Lifted 100 m off it, above the ceiling: no terrain offered any more.
    fb.place(lander, 0.3, -0.7, kCog + 20100.0);
    fb.obj(lander).landed = false;
    fb.clearcalls();
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    expectpoint(td->p[0], moved(kBaseTd[0], 0.0), "its own points again");
}

}  // namespace
