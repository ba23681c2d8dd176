// Ground contact on the smooth sphere: a falling vessel lands with its
// touchdown plane on the mean radius and rests there; touchdown points set
// by a module take effect from the next step; the state record moves the
// vessel at once.
#include "host_fixture.h"

#include <cstring>

#include "orbiter/orbiter_sdk.h"
#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"

using namespace hosttest;

namespace {

struct Touchdown {
    const char* why;
    VECTOR3 p[3];
};

void PrintTo(const Touchdown& t, std::ostream* os) { *os << t.why; }

const Touchdown kTouchdowns[] = {
    {"level, the default geometry", {{0, -2, 5}, {-3, -2, -3}, {3, -2, -3}}},
    {"uneven legs tilt the vessel", {{0, -2, 5}, {-3, -2.5, -3}, {3, -1.5, -3}}},
    {"points given clockwise", {{0, -4, 6}, {3, -4, -2}, {-3, -4, -2}}},
    {"nose-down plane", {{0, -1, 8}, {-2, -3, -4}, {2, -3, -4}}},
};

// Height of the vessel's origin above the plane of its points, measured on
// the vessel's +y side (negative when the plane lies above the origin).
double planeHeight(const VECTOR3 p[3]) {
    const VECTOR3 a = sub(p[1], p[0]), b = sub(p[2], p[0]);
    VECTOR3 n = v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    n = scale(n, (n.y < 0 ? -1.0 : 1.0) / norm(n));
    return -dot(n, p[0]);
}

// Every touchdown point lies in the plane tangent to the sphere at the
// point beneath the vessel: its height along the local vertical is R.
void expectRestingOnSphere(OBJHANDLE h, const VECTOR3 p[3]) {
    VESSEL* v = oapiGetVesselInterface(h);
    VECTOR3 g{}, body{};
    v->GetGlobalPos(g);
    oapiGetGlobalPos(v->GetSurfaceRef(), &body);
    const VECTOR3 up = scale(sub(g, body), 1.0 / norm(sub(g, body)));
    for (int k = 0; k < 3; ++k) {
        VECTOR3 pg{};
        v->Local2Global(p[k], pg);
        EXPECT_NEAR(dot(sub(pg, body), up), kMoonRadius, 1e-6) << "point " << k;
    }
    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_NEAR(alt, planeHeight(p), 1e-6);
    // Upright: the vessel's +y points away from the body's centre.
    VECTOR3 top{};
    v->Local2Global(v3(0, 1, 0), top);
    EXPECT_GT(dot(sub(top, g), up), 0.9);
}

class Landing : public HostWorld, public ::testing::WithParamInterface<Touchdown> {};

TEST_P(Landing, FallingVesselLandsWithItsLowestPointOnTheMeanRadius) {
    const Touchdown& t = GetParam();
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Lander", moon);
    d.rpos = qxhost::equToRelative(moon, 0.3, -1.1, kMoonRadius + 40.0);
    for (int k = 0; k < 3; ++k) d.touchdown[k] = t.p[k];
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);

    // Falls, not yet down, after the first step.
    qxhost::step(0.5);
    VESSELSTATUS2 s{};
    ASSERT_TRUE(qxhost::vesselStatus2(h, &s));
    EXPECT_EQ(s.status, 0);
    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_LT(alt, 40.0);

    int steps = 0;
    while (s.status == 0 && steps < 2000) {
        qxhost::step(0.05);
        qxhost::vesselStatus2(h, &s);
        ++steps;
    }
    ASSERT_EQ(s.status, 1) << t.why;
    EXPECT_EQ(s.rvel.x, 0.0);
    EXPECT_EQ(s.rvel.y, 0.0);
    EXPECT_EQ(s.rvel.z, 0.0);
    double radii[3];
    ASSERT_TRUE(qxhost::vesselTouchdownRadii(h, radii));
    const double lowest = std::fmin(radii[0], std::fmin(radii[1], radii[2]));
    EXPECT_NEAR(lowest, kMoonRadius, 1e-4) << t.why;
    expectRestingOnSphere(h, t.p);

    // Landed where it fell.
    double lng = 0, lat = 0, rad = 0;
    oapiGetEquPos(h, &lng, &lat, &rad);
    EXPECT_NEAR(lat, 0.3, 1e-9);
    EXPECT_NEAR(lng, -1.1, 1e-9);

    // And stays there.
    VESSELSTATUS2 before = s;
    qxhost::step(1.0);
    qxhost::vesselStatus2(h, &s);
    EXPECT_EQ(s.status, 1);
    EXPECT_VEC_NEAR(s.rpos, before.rpos, 1e-9);
}

TEST_P(Landing, LandedVesselRestsOnItsTouchdownPlane) {
    const Touchdown& t = GetParam();
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Lander", moon);
    d.status = 1;
    d.surfLat = -0.6;
    d.surfLng = 2.2;
    d.surfHdg = 0.8;
    for (int k = 0; k < 3; ++k) d.touchdown[k] = t.p[k];
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);
    expectRestingOnSphere(h, t.p);
    double hdg = 0;
    ASSERT_EQ(oapiGetHeading(h, &hdg), 1);
    EXPECT_NEAR(hdg, 0.8, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Geometries, Landing, ::testing::ValuesIn(kTouchdowns));

struct PointShift {
    double down;  // every point moved this far along the vessel's -y
};

void PrintTo(const PointShift& s, std::ostream* os) { *os << "down " << s.down; }

class PointsMoved : public HostWorld, public ::testing::WithParamInterface<PointShift> {};

TEST_P(PointsMoved, NewPointsTakeEffectFromTheNextStep) {
    OBJHANDLE h = landed("Lander", 0.1, 0.2, 0.3);
    ASSERT_NE(h, nullptr);
    VESSEL* v = oapiGetVesselInterface(h);
    double alt0 = 0;
    oapiGetAltitude(h, &alt0);
    VECTOR3 p[3];
    v->GetTouchdownPoints(p[0], p[1], p[2]);
    for (VECTOR3& q : p) q.y -= GetParam().down;
    v->SetTouchdownPoints(p[0], p[1], p[2]);

    // The host keeps them, but the vessel has not moved yet.
    VECTOR3 r[3];
    v->GetTouchdownPoints(r[0], r[1], r[2]);
    EXPECT_EQ(r[0].y, p[0].y);
    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_EQ(alt, alt0);

    // They count as a force: the vessel lifts off at the next step and
    // comes down on them (at once where they lie below the ground).
    qxhost::step(0.1);
    VESSELSTATUS2 s = statusEx(v);
    if (GetParam().down > 0) {
        EXPECT_EQ(s.status, 1) << "down on them in the same step";
    }
    for (int i = 0; i < 200 && s.status != 1; ++i) {
        qxhost::step(0.1);
        s = statusEx(v);
    }
    ASSERT_EQ(s.status, 1);
    oapiGetAltitude(h, &alt);
    EXPECT_NEAR(alt, alt0 + GetParam().down, 1e-9);
    expectRestingOnSphere(h, p);
}

// A landing record handed in after the points cancels the lift-off they
// would have caused: the vessel stays where the record puts it.
TEST_F(HostWorld, ALandingRecordAfterNewPointsKeepsTheVesselLanded) {
    OBJHANDLE h = landed("Lander", 0.1, 0.2, 0.3);
    VESSEL* v = oapiGetVesselInterface(h);
    VECTOR3 p[3];
    v->GetTouchdownPoints(p[0], p[1], p[2]);
    for (VECTOR3& q : p) q.y -= 4.0;
    v->SetTouchdownPoints(p[0], p[1], p[2]);
    VESSELSTATUS2 s = statusEx(v);
    ASSERT_EQ(s.status, 1);
    v->DefSetStateEx(&s);
    qxhost::step(0.1);
    EXPECT_EQ(statusEx(v).status, 1);
}

// Any force ends the landed state: one that outweighs the vessel carries it
// off (a weaker one, here, only lifts it off its first touch again).
TEST_F(HostWorld, AForceLiftsALandedVesselOff) {
    OBJHANDLE h = landed("Lander", 0.1, 0.2, 0.3);
    VESSEL* v = oapiGetVesselInterface(h);
    v->AddForce(v3(0, 1e8, 0), v3(0, 0, 0));
    qxhost::step(0.1);
    EXPECT_EQ(statusEx(v).status, 0);
}

// -57.9 raises the points above the origin: the vessel rests below the surface.
INSTANTIATE_TEST_SUITE_P(Shifts, PointsMoved,
                         ::testing::Values(PointShift{12.3}, PointShift{0.1}, PointShift{-1.5}, PointShift{-57.9}));

TEST_F(HostWorld, StateRecordWithStatusZeroLiftsTheVesselOff) {
    OBJHANDLE h = landed("Lander", 0.0, 0.0, 0.0);
    VESSEL* v = oapiGetVesselInterface(h);
    VESSELSTATUS2 s = statusEx(v);
    ASSERT_EQ(s.status, 1);
    s.status = 0;
    s.rpos = scale(s.rpos, (kMoonRadius + 50.0) / norm(s.rpos));
    v->DefSetStateEx(&s);

    double alt = 0;
    oapiGetAltitude(h, &alt);
    EXPECT_NEAR(alt, 50.0, 1e-9);  // moved at once
    qxhost::vesselStatus2(h, &s);
    EXPECT_EQ(s.status, 0);
    qxhost::step(0.1);
    qxhost::vesselStatus2(h, &s);
    EXPECT_EQ(s.status, 0);  // falling, not re-landed
    EXPECT_LT(s.rvel.x, 0.0);
}

TEST_F(HostWorld, StateRecordWithStatusOnePutsTheVesselDownAtOnce) {
    OBJHANDLE h = flying("Lander", v3(kMoonRadius + 500.0, 0, 0));
    VESSEL* v = oapiGetVesselInterface(h);
    VESSELSTATUS2 s = statusEx(v);
    s.status = 1;
    s.surf_lat = -0.25;
    s.surf_lng = 1.75;
    s.surf_hdg = -2.0;
    // No attitude, as the host's scenario reader marks it: put down on its points.
    s.arot.x = 10.0;
    v->DefSetStateEx(&s);
    double lng = 0, lat = 0, rad = 0, hdg = 0;
    oapiGetEquPos(h, &lng, &lat, &rad);
    oapiGetHeading(h, &hdg);
    EXPECT_NEAR(lat, -0.25, 1e-12);
    EXPECT_NEAR(lng, 1.75, 1e-12);
    EXPECT_NEAR(hdg, -2.0, 1e-9);
    EXPECT_NEAR(rad, kMoonRadius + 2.0, 1e-6);
}

// With an attitude the record is read as the host reads a landed one: arot
// the attitude in the body's frame, vrot.x the altitude; and it reads back
// the same.
TEST_F(HostWorld, ALandedRecordWithAnAttitudeIsTakenAsTheHostTakesIt) {
    OBJHANDLE h = flying("Lander", v3(kMoonRadius + 500.0, 0, 0));
    VESSEL* v = oapiGetVesselInterface(h);
    VESSELSTATUS2 s = statusEx(v);
    s.status = 1;
    s.surf_lat = -0.25;
    s.surf_lng = 1.75;
    s.arot = v3(0.1, -0.2, 0.3);
    s.vrot = v3(7.5, 0, 0);
    v->DefSetStateEx(&s);
    double lng = 0, lat = 0, rad = 0;
    oapiGetEquPos(h, &lng, &lat, &rad);
    EXPECT_NEAR(lat, -0.25, 1e-12);
    EXPECT_NEAR(lng, 1.75, 1e-12);
    EXPECT_NEAR(rad, kMoonRadius + 7.5, 1e-6);
    const VESSELSTATUS2 back = statusEx(v);
    EXPECT_EQ(back.status, 1);
    EXPECT_NEAR(back.vrot.x, 7.5, 1e-6);
    EXPECT_VEC_NEAR(back.arot, v3(0.1, -0.2, 0.3), 1e-12);
}

// A plug-in that sets the vessel's state from its post-step call, through
// the stand-in's loader hook: what the host made of it.
struct PostStepSetter {
    static VESSEL* vessel;
    static VECTOR3 asked;
    // A real library stands for the plug-in; the loader makes the calls.
    static HMODULE QX_CDECL load(const char* path) { return LoadLibraryA(path); }
    static bool QX_CDECL unload(HMODULE module) { return FreeLibrary(module) != 0; }
    static void QX_CDECL postStep(HMODULE, double, double, double) {
        VESSELSTATUS2 s = statusEx(vessel);
        s.rpos = asked;
        vessel->DefSetStateEx(&s);
    }
};
VESSEL* PostStepSetter::vessel = nullptr;
VECTOR3 PostStepSetter::asked = {{0, 0, 0}};

// A state handed in during the plug-ins' post-step calls lands displaced
// back along its body's velocity by the step (300 m at 0.01 s in the host,
// its planet in orbit at 30 km/s); before the step, as asked.
TEST_F(HostWorld, AStateSetAfterTheStepMissesTheBodysMotion) {
    qxhost::BodyDesc b;
    ASSERT_TRUE(qxhost::getBody(moon, &b));
    b.gvel = v3(30000.0, 0, 0);
    ASSERT_TRUE(qxhost::setBody(moon, b));
    OBJHANDLE h = flying("Lander", v3(kMoonRadius + 500.0, 0, 0));
    VESSEL* v = oapiGetVesselInterface(h);
    PostStepSetter::vessel = v;
    PostStepSetter::asked = v3(kMoonRadius + 800.0, 0, 0);
    qxhost::PluginLoader loader{&PostStepSetter::load, &PostStepSetter::postStep, &PostStepSetter::unload, nullptr};
    qxhost::setPluginLoader(&loader);
    const int id = qxhost::loadPlugin("modules\\plugin\\HostProbeA.dll");
    ASSERT_GE(id, 0);
    qxhost::runStep(0.01);
    EXPECT_VEC_NEAR(statusEx(v).rpos, v3(kMoonRadius + 800.0 - 300.0, 0, 0), 1e-6);
    qxhost::unloadPlugin(id);
    qxhost::setPluginLoader(nullptr);

    VESSELSTATUS2 s = statusEx(v);
    s.rpos = v3(kMoonRadius + 900.0, 0, 0);
    v->DefSetStateEx(&s);
    // Outside the post-step calls: as asked.
    EXPECT_VEC_NEAR(statusEx(v).rpos, v3(kMoonRadius + 900.0, 0, 0), 1e-9);
}

TEST_F(HostWorld, RefusedStateRecordLeavesTheVesselWhereItIs) {
    OBJHANDLE h = landed("Lander", 0.2, 0.2, 0.0);
    VESSEL* v = oapiGetVesselInterface(h);
    VESSELSTATUS2 s = statusEx(v);
    const VECTOR3 before = s.rpos;
    VESSELSTATUS2 bad = s;
    bad.status = 0;
    bad.rpos.x = std::nan("");
    v->DefSetStateEx(&bad);
    VESSELSTATUS2 wrongVersion = s;
    wrongVersion.version = 1;
    wrongVersion.status = 0;
    v->DefSetStateEx(&wrongVersion);
    qxhost::vesselStatus2(h, &s);
    EXPECT_EQ(s.status, 1);
    EXPECT_VEC_NEAR(s.rpos, before, 0.0);
    EXPECT_EQ(qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx).size(), 2u);  // both recorded
}

TEST_F(HostWorld, LandedVesselTurnsWithItsBody) {
    qxhost::BodyDesc d;
    qxhost::getBody(moon, &d);
    d.rotationRate = 2.66e-6;
    qxhost::setBody(moon, d);
    OBJHANDLE h = landed("Lander", 0.5, 1.0, 0.0);
    const VECTOR3 g0 = qxhost::vesselGlobalPos(h);
    qxhost::step(1000.0);
    double lng = 0, lat = 0, rad = 0;
    oapiGetEquPos(h, &lng, &lat, &rad);
    EXPECT_NEAR(lat, 0.5, 1e-12);
    EXPECT_NEAR(lng, 1.0, 1e-12);
    const VECTOR3 g1 = qxhost::vesselGlobalPos(h);
    EXPECT_NEAR(norm(sub(g1, g0)), 2.66e-3 * (kMoonRadius + 2.0) * std::cos(0.5), 1.0);
    VESSELSTATUS2 s{};
    qxhost::vesselStatus2(h, &s);
    EXPECT_NEAR(norm(s.rvel), 2.66e-6 * (kMoonRadius + 2.0) * std::cos(0.5), 1e-6);
}

TEST_F(HostWorld, StepsAreDeterministic) {
    auto run = [this]() {
        qxhost::reset();
        moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", kMoonRadius, kMoonMass));
        qxhost::VesselDesc d = qxhost::makeVesselDesc("Lander", moon);
        d.rpos = v3(kMoonRadius + 300.0, 10.0, -5.0);
        d.rvel = v3(-3.0, 1.0, 0.5);
        d.vrot = v3(0.01, -0.02, 0.005);
        OBJHANDLE h = qxhost::addVessel(d);
        for (int i = 0; i < 400; ++i) qxhost::step(0.1);
        VESSELSTATUS2 s{};
        qxhost::vesselStatus2(h, &s);
        return s;
    };
    const VESSELSTATUS2 a = run(), b = run();
    EXPECT_EQ(std::memcmp(&a.rpos, &b.rpos, sizeof(VECTOR3) * 4), 0);
    EXPECT_EQ(a.status, 1);
}

}  // namespace
