// The host's own ground contact (ContactModel::Dynamic): a vessel comes down
// on the springs of its touchdown vertices, bounces, settles at their static
// compression, lands after 5 s at rest and keeps that pose; friction stops
// it; any force lifts it off; no contact above twice its size over the
// surface, nor 10 km over the mean radius.
#include "host_fixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orbiter/orbiter_sdk.h"
#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"

using namespace hosttest;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEmpty = 2000.0;  // kg: springs of 20 N/m per kg (not the 1000 kg default)

// Points 2 m below the origin, around it: on level ground each carries a
// third of the weight.
constexpr double kPointDepth = 2.0;
const VECTOR3 kLegs[3] = {{0, -2, 4}, {-3, -2, -2}, {3, -2, -2}};

qxhost::BodyDesc bodyOf(OBJHANDLE body) {
    qxhost::BodyDesc b{};
    qxhost::getBody(body, &b);
    return b;
}

double radiusOf(OBJHANDLE body) { return bodyOf(body).radius; }
double gravityOf(OBJHANDLE body) { return qxhost::bodyGM(body) / (radiusOf(body) * radiusOf(body)); }

VECTOR3 up(OBJHANDLE h) {
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    return scale(d.rpos, 1.0 / norm(d.rpos));
}

double altitude(OBJHANDLE h) { return qxhost::vesselAltitude(h); }
int status(OBJHANDLE h) {
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    return d.status;
}

// Ground speed of the vessel's origin.
VECTOR3 groundSpeed(OBJHANDLE h) {
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    return sub(d.rvel, qxhost::groundVelocity(d.body, d.rpos));
}

// The vessel's place and attitude in its body's frame.
VECTOR3 placeInBody(OBJHANDLE h, OBJHANDLE body) {
    double lat = 0, lng = 0, rad = 0;
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    qxhost::relativeToEqu(body, d.rpos, &lat, &lng, &rad);
    return v3(lat, lng, rad);
}
MATRIX3 attitudeInBody(OBJHANDLE h, OBJHANDLE body) {
    const MATRIX3 b = qxhost::bodyRotation(body), r = qxhost::vesselRotation(h);
    MATRIX3 m{};
    const double* bb = &b.m11;
    const double* rr = &r.m11;
    double* mm = &m.m11;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += bb[k * 3 + i] * rr[k * 3 + j];
            mm[i * 3 + j] = s;
        }
    }
    return m;
}
double largestDifference(const MATRIX3& a, const MATRIX3& b) {
    double d = 0;
    for (int i = 0; i < 9; ++i) d = std::max(d, std::fabs((&a.m11)[i] - (&b.m11)[i]));
    return d;
}

class Dynamic : public HostWorld {
protected:
    void SetUp() override {
        HostWorld::SetUp();
        qxhost::setContactModel(qxhost::ContactModel::Dynamic);
    }

    qxhost::VesselDesc desc(const char* name, OBJHANDLE body) {
        qxhost::VesselDesc d = qxhost::makeVesselDesc(name, body);
        d.mass = kEmpty;
        d.emptyMass = kEmpty;
        d.pmi = v3(6, 7, 3);
        for (int k = 0; k < 3; ++k) d.touchdown[k] = kLegs[k];
        return d;
    }

    // At rest over the ground (moving with it) at (lat, lng), its origin
    // height metres over the mean radius, upright, +z north; in free flight
    // from the start, so out of contact.
    OBJHANDLE dropped(const char* name, OBJHANDLE body, double lat, double lng, double height,
                      const VECTOR3* points = nullptr) {
        qxhost::VesselDesc d = desc(name, body);
        if (points != nullptr) {
            for (int k = 0; k < 3; ++k) d.touchdown[k] = points[k];
        }
        // The attitude of a vessel landed there on level points.
        qxhost::VesselDesc level = desc("Level", body);
        level.status = 1;
        level.surfLat = lat;
        level.surfLng = lng;
        OBJHANDLE l = qxhost::addVessel(level);
        if (l == nullptr) return nullptr;
        qxhost::getVessel(l, &level);
        qxhost::removeVessel(l);
        d.arot = level.arot;
        d.rpos = qxhost::equToRelative(body, lat, lng, radiusOf(body) + height);
        d.rvel = qxhost::groundVelocity(body, d.rpos);
        return qxhost::addVessel(d);
    }
};

// Where a drop ends, at every step length the host is run with, on a body
// far out and turning as the host's planets do.
struct Drop {
    const char* why;
    double dt;
    bool turning;
};

void PrintTo(const Drop& d, std::ostream* os) { *os << d.why; }

const Drop kDrops[] = {
    {"dt 0.01 s", 0.01, false},
    {"dt 0.05 s", 0.05, false},
    {"dt 0.1 s", 0.1, false},
    {"dt 0.1 s, a turning body far out", 0.1, true},
    {"dt 0.2 s, a turning body far out", 0.2, true},
};

class Dropping : public Dynamic, public ::testing::WithParamInterface<Drop> {};

TEST_P(Dropping, BouncesSettlesAtTheStaticCompressionAndLandsAfterFiveSecondsAtRest) {
    const Drop& c = GetParam();
    OBJHANDLE body = moon;
    if (c.turning) {
        qxhost::BodyDesc b = qxhost::makeBodyDesc("Turning", kMoonRadius, kMoonMass);
        b.gpos = v3(1.5e11, -2e9, 3e8);
        b.obliquity = 0.4;
        b.theta = 0.3;
        b.rotationRate = 2 * kPi / 86164.1;
        body = qxhost::addBody(b);
        ASSERT_NE(body, nullptr);
    }
    const double compression = gravityOf(body) / 60.0;  // k = 20 m per point, three points
    const double rest = kPointDepth - compression;
    OBJHANDLE h = dropped("Lander", body, 0.4, -0.7, kPointDepth + 3.0);
    ASSERT_NE(h, nullptr);

    std::vector<double> alt;
    double landedAt = -1, lastMove = 0;
    for (int i = 0; i < static_cast<int>(30.0 / c.dt) && landedAt < 0; ++i) {
        qxhost::step(c.dt);
        alt.push_back(altitude(h));
        if (std::fabs(alt.back() - rest) > 3e-3) lastMove = qxhost::simTime();
        if (status(h) == 1) landedAt = qxhost::simTime();
    }
    ASSERT_GT(landedAt, 0) << "never landed";

    // It went below its rest height and came up again: a bounce on springs.
    const auto lowest = std::min_element(alt.begin(), alt.end());
    EXPECT_LT(*lowest, rest - 0.05);
    EXPECT_GT(*std::max_element(lowest, alt.end()), rest + 0.005);
    // No point pressed deeper than the host's depth clamp lets it push.
    EXPECT_GT(*lowest, kPointDepth - 1.0 - 0.2);

    // At the static compression of its springs, and landed only after
    // five seconds without moving.
    EXPECT_NEAR(altitude(h), rest, 2e-3);
    EXPECT_GT(landedAt - lastMove, 5.0);
    EXPECT_LT(landedAt - lastMove, 5.0 + 1.0);

    // Landed, it keeps that pose in its body's frame and the ground's speed.
    const VECTOR3 place = placeInBody(h, body);
    const MATRIX3 pose = attitudeInBody(h, body);
    for (int i = 0; i < 200; ++i) qxhost::step(c.dt * 10);
    EXPECT_EQ(status(h), 1);
    EXPECT_VEC_NEAR(placeInBody(h, body), place, 1e-9);
    EXPECT_LT(largestDifference(attitudeInBody(h, body), pose), 1e-12);
    EXPECT_LT(norm(groundSpeed(h)), 1e-3);
    EXPECT_TRUE(qxhost::vesselGroundContact(h));
}

INSTANTIATE_TEST_SUITE_P(Steps, Dropping, ::testing::ValuesIn(kDrops));

// Time acceleration: at steps of up to 1000 s a dropped vessel comes to
// rest on its springs where it fell and lands; one whose springs are too
// stiff for the step (the stand-in's own default, 1e6 N/m under 1000 kg with
// moments of inertia of 1 m^2) is put down there at once, on its points
// compressed by its weight.
struct LongStep {
    const char* why;
    double dt;
    bool stiff;
};

void PrintTo(const LongStep& c, std::ostream* os) { *os << c.why; }

class LongSteps : public Dynamic, public ::testing::WithParamInterface<LongStep> {};

TEST_P(LongSteps, ADroppedVesselComesToRestWhereItFell) {
    const LongStep& c = GetParam();
    OBJHANDLE h = dropped("Lander", moon, 0.4, -0.7, kPointDepth + 3.0);
    ASSERT_NE(h, nullptr);
    if (c.stiff) {
        qxhost::VesselDesc d{};
        qxhost::getVessel(h, &d);
        d.mass = d.emptyMass = 1000;
        d.pmi = v3(1, 1, 1);
        qxhost::setVessel(h, d);
    }
    const VECTOR3 start = placeInBody(h, moon);
    const double rest = kPointDepth - gravityOf(moon) / 60.0 * (c.stiff ? 20.0 * 1000 / 1e6 : 1.0);
    // Down, at rest for 5 s and landed within 15 s, or a few steps.
    const int steps = std::max(5, static_cast<int>(std::ceil(15.0 / c.dt)));
    for (int i = 0; i < steps; ++i) qxhost::step(c.dt);
    EXPECT_EQ(status(h), 1);
    EXPECT_NEAR(altitude(h), rest, 2e-3);
    const VECTOR3 end = placeInBody(h, moon);
    EXPECT_LT(std::hypot(end.x - start.x, end.y - start.y) * kMoonRadius, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Steps, LongSteps,
                         ::testing::Values(LongStep{"1 s", 1.0, false}, LongStep{"10 s", 10.0, false},
                                           LongStep{"1000 s", 1000.0, false}, LongStep{"10 s, stiff", 10.0, true},
                                           LongStep{"1000 s, stiff", 1000.0, true}));

// Runs until the vessel lands; the time it took, or -1.
double untilLanded(OBJHANDLE h, double dt, double most) {
    for (int i = 0; i < static_cast<int>(most / dt); ++i) {
        qxhost::step(dt);
        if (status(h) == 1) return qxhost::simTime();
    }
    return -1;
}

// Uneven legs on the level sphere: the vessel settles tilted, all its feet
// on the ground, and lands in the pose that the host gives a vessel put down
// on these points without an attitude (the static compressions, turned by
// the smallest rotation).
TEST_F(Dynamic, UnevenLegsSettleIntoThePoseTheHostPlacesThemIn) {
    const VECTOR3 legs[3] = {v3(0, -2, 5), v3(-3, -2.6, -3), v3(3, -1.4, -3)};
    OBJHANDLE h = dropped("Tilted", moon, -0.2, 1.3, 4.0, legs);
    ASSERT_NE(h, nullptr);
    ASSERT_GT(untilLanded(h, 0.05, 60.0), 0);
    // Tilted by the legs' slope about the forward axis, all feet down.
    const VECTOR3 top = rotate(qxhost::vesselRotation(h), v3(0, 1, 0));
    EXPECT_NEAR(std::acos(dot(top, up(h))), std::atan(1.2 / 6.0), 0.01);
    double radii[3];
    ASSERT_TRUE(qxhost::vesselTouchdownRadii(h, radii));
    for (double r : radii) EXPECT_NEAR(r - kMoonRadius, -gravityOf(moon) / 60.0, 0.01);

    // The host's placement of these points, at the same place and heading.
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    qxhost::VesselDesc p = desc("Placed", moon);
    for (int k = 0; k < 3; ++k) p.touchdown[k] = legs[k];
    p.status = 1;
    p.surfLat = d.surfLat;
    p.surfLng = d.surfLng;
    p.surfHdg = d.surfHdg;
    OBJHANDLE placed = qxhost::addVessel(p);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(altitude(placed), altitude(h), 2e-3);
    EXPECT_LT(largestDifference(attitudeInBody(placed, moon), attitudeInBody(h, moon)), 2e-3);
}

// A landed record without an attitude: the points compressed by the static
// load (g/60 for springs of 20 N/m per kg), the smallest rotation.
TEST_F(Dynamic, ALandedVesselWithoutAnAttitudeIsPlacedOnItsCompressedPoints) {
    qxhost::VesselDesc d = desc("Placed", moon);
    d.status = 1;
    d.surfLat = 0.3;
    d.surfLng = 0.2;
    d.surfHdg = 1.0;
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(altitude(h), kPointDepth - gravityOf(moon) / 60.0, 1e-9);
    double hdg = 0;
    oapiGetHeading(h, &hdg);
    EXPECT_NEAR(hdg, 1.0, 1e-9);
    // And stays so: its points are not looked at while landed.
    for (int i = 0; i < 100; ++i) qxhost::step(0.1);
    EXPECT_EQ(status(h), 1);
    EXPECT_NEAR(altitude(h), kPointDepth - gravityOf(moon) / 60.0, 1e-9);
}

// Friction: longitudinal 0.1, lateral 0.5 of the load. A vessel sliding on
// its springs stops, sooner sideways than along its heading, and lands.
struct Slide {
    const char* why;
    VECTOR3 along;  // vessel frame
};

void PrintTo(const Slide& s, std::ostream* os) { *os << s.why; }

class Sliding : public Dynamic, public ::testing::WithParamInterface<Slide> {};

// Sets the landed vessel off with a ground speed along a direction of its
// own frame and lets it slide for 100 s: how far it went, and when it stopped.
double slideDistance(OBJHANDLE moon, const VECTOR3& along, double speed, double* stopped) {
    OBJHANDLE h = qxhost::findVessel("Slider");
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    d.status = 0;
    d.rvel = add(qxhost::groundVelocity(moon, d.rpos), scale(rotate(qxhost::vesselRotation(h), along), speed));
    qxhost::setVessel(h, d);
    const VECTOR3 start = d.rpos;
    const double t0 = qxhost::simTime();
    *stopped = -1;
    for (int i = 0; i < 2000; ++i) {
        qxhost::step(0.05);
        if (*stopped < 0 && norm(groundSpeed(h)) < 1e-3) *stopped = qxhost::simTime() - t0;
    }
    qxhost::getVessel(h, &d);
    return norm(sub(d.rpos, start));
}

TEST_P(Sliding, FrictionStopsASlidingVessel) {
    OBJHANDLE h = dropped("Slider", moon, 0.1, 0.1, kPointDepth);
    ASSERT_NE(h, nullptr);
    ASSERT_GT(untilLanded(h, 0.05, 60.0), 0);
    double stopped = -1;
    const double moved = slideDistance(moon, GetParam().along, 3.0, &stopped);
    ASSERT_GT(stopped, 0) << "still sliding";
    // Coulomb friction at full load would stop it within v^2 / (2 mu g); the
    // host's fades at low speed, so it slides further, but not for ever.
    const bool sideways = GetParam().along.x != 0;
    const double mu = sideways ? 0.5 : 0.1;
    const double coulomb = 9.0 / (2 * mu * gravityOf(moon));
    EXPECT_GT(moved, coulomb);
    EXPECT_LT(moved, 6 * coulomb);
    EXPECT_LT(stopped, 90.0);
    EXPECT_EQ(status(h), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, Sliding,
                         ::testing::Values(Slide{"along the heading", {0, 0, 1}}, Slide{"sideways", {1, 0, 0}}));

// The longitudinal friction is the lower: a slide along the heading goes
// further than one sideways.
TEST_F(Dynamic, AVesselSlidesFurtherAlongItsHeadingThanSideways) {
    double moved[2];
    const VECTOR3 ways[2] = {v3(0, 0, 1), v3(1, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        qxhost::reset();
        moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", kMoonRadius, kMoonMass));
        qxhost::setContactModel(qxhost::ContactModel::Dynamic);
        ASSERT_NE(dropped("Slider", moon, 0.1, 0.1, kPointDepth), nullptr);
        double stopped = -1;
        moved[i] = slideDistance(moon, ways[i], 3.0, &stopped);
    }
    EXPECT_GT(moved[0], 2.0 * moved[1]);
}

// Any force ends the landed state; the springs then hold the vessel until
// it has rested 5 s again.
TEST_F(Dynamic, AForceLiftsALandedVesselOffAndItLandsAgainAfterResting) {
    qxhost::VesselDesc d = desc("Lander", moon);
    d.status = 1;
    OBJHANDLE h = qxhost::addVessel(d);
    VESSEL* v = oapiGetVesselInterface(h);
    v->AddForce(v3(0, 1.0, 0), v3(0, 0, 0));
    qxhost::step(0.05);
    EXPECT_EQ(status(h), 0);
    EXPECT_TRUE(qxhost::vesselGroundContact(h));
    const double landed = untilLanded(h, 0.05, 30.0);
    EXPECT_GE(landed, 5.0);
    EXPECT_LT(landed, 7.0);
}

TEST_F(Dynamic, AThrustCarriesALandedVesselUp) {
    qxhost::VesselDesc d = desc("Lander", moon);
    d.status = 1;
    d.fuel = 100;
    OBJHANDLE h = qxhost::addVessel(d);
    VESSEL* v = oapiGetVesselInterface(h);
    const double alt0 = altitude(h);
    for (int i = 0; i < 20; ++i) {
        v->AddForce(v3(0, 2.0 * kEmpty * gravityOf(moon), 0), v3(0, 0, 0));
        qxhost::step(0.05);
        EXPECT_EQ(status(h), 0);
    }
    EXPECT_GT(altitude(h), alt0 + 0.5 * gravityOf(moon) * 1.0 * 0.9 - 0.2);
    EXPECT_FALSE(qxhost::vesselGroundContact(h));

    // An engaged thruster lifts it off as well, and keeps it from landing.
    qxhost::VesselDesc e = desc("Hover", moon);
    e.status = 1;
    e.fuel = 100;
    e.surfLng = 0.5;
    OBJHANDLE k = qxhost::addVessel(e);
    oapiGetVesselInterface(k)->SetThrusterGroupLevel(THGROUP_HOVER, 0.1);
    EXPECT_LT(untilLanded(k, 0.1, 20.0), 0);
}

// The gates: the points are looked at only while the origin lies within
// twice the vessel's size over the surface and 10 km over the mean radius.
struct Gate {
    const char* why;
    double height;  // of the origin over the mean radius
    double size;
    bool contact;   // with the points 1 m below the surface
};

void PrintTo(const Gate& g, std::ostream* os) { *os << g.why; }

class Gates : public Dynamic, public ::testing::WithParamInterface<Gate> {};

TEST_P(Gates, NoContactAboveTwiceTheSizeNorAboveTenKilometres) {
    const Gate& g = GetParam();
    // Points moved down as a terrain module moves them into a hollow.
    const double below = g.height + 1.0;
    const VECTOR3 pts[3] = {v3(0, -below, 4), v3(-3, -below, -2), v3(3, -below, -2)};
    OBJHANDLE h = dropped("Gated", moon, 0.2, 0.1, g.height, pts);
    ASSERT_NE(h, nullptr);
    oapiGetVesselInterface(h)->SetSize(g.size);
    qxhost::step(0.01);
    // Free fall gains g dt downward; the springs, pressed 1 m, push far more.
    const double climb = dot(groundSpeed(h), up(h));
    if (g.contact) {
        EXPECT_GT(climb, 0.05) << "pushed up by its springs";
    } else {
        const double r = kMoonRadius + g.height;
        EXPECT_NEAR(climb, -qxhost::bodyGM(moon) / (r * r) * 0.01, 1e-6) << "falling freely";
    }
    EXPECT_EQ(qxhost::vesselGroundContact(h), g.height <= 2 * g.size);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Gates,
    ::testing::Values(Gate{"19 m up, size 10", 19.0, 10.0, true}, Gate{"21 m up, size 10", 21.0, 10.0, false},
                      Gate{"21 m up, size 11", 21.0, 11.0, true},
                      Gate{"9.9 km up, size 6 km", 9900.0, 6000.0, true},
                      Gate{"10.1 km up, size 6 km", 10100.0, 6000.0, false}));

// In the first step of contact the descent is brought down to 0.1 m per
// sub-step, the ground speed along with it.
TEST_F(Dynamic, AFastFirstContactIsSlowedToATenthOfAMetrePerSubstep) {
    OBJHANDLE h = dropped("Fast", moon, 0.0, 0.0, kPointDepth + 0.5);
    ASSERT_NE(h, nullptr);
    qxhost::VesselDesc d{};
    qxhost::getVessel(h, &d);
    const VECTOR3 u = up(h);
    const VECTOR3 east = rotate(qxhost::vesselRotation(h), v3(1, 0, 0));
    d.rvel = add(scale(u, -40.0), scale(east, 20.0));
    qxhost::setVessel(h, d);
    const double dt = 0.5;  // 0.05 s sub-steps: at most 2 m/s down
    qxhost::step(dt);
    // Scaled to 2 m/s down and 1 m/s east, then pushed by its springs.
    const VECTOR3 v = groundSpeed(h);
    EXPECT_LT(std::fabs(dot(v, east)), 1.0 + 1e-9);
    EXPECT_GT(dot(v, east), 0.0);
    EXPECT_GT(altitude(h), kPointDepth - 1.0 - 0.2);
}

// A pilot taxiing: the drive holds the ground speed along the heading
// against friction, through the same path as AddForce.
TEST_F(Dynamic, TheDriveHoldsItsGroundSpeed) {
    OBJHANDLE h = dropped("Taxi", moon, 0.0, 0.0, kPointDepth);
    ASSERT_TRUE(qxhost::setDrive(h, 8.0));
    for (int i = 0; i < 600; ++i) qxhost::step(0.05);
    const VECTOR3 fwd = rotate(qxhost::vesselRotation(h), v3(0, 0, 1));
    EXPECT_NEAR(dot(groundSpeed(h), fwd), 8.0, 0.1);
    EXPECT_EQ(status(h), 0);
    // Still on its springs, not flying.
    EXPECT_NEAR(altitude(h), kPointDepth - gravityOf(moon) / 60.0, 0.05);
    EXPECT_FALSE(qxhost::setDrive(nullptr, 1.0));
}

// The drive is the pilot's thrust: a plug-in reads it as the main group's
// level while it speeds the vessel up, the retro group's while it brakes.
TEST_F(Dynamic, TheDriveShowsAsTheThrustersLevel) {
    OBJHANDLE h = dropped("Taxi", moon, 0.0, 0.0, kPointDepth);
    ASSERT_TRUE(qxhost::setDrive(h, 8.0));
    qxhost::step(0.05);
    EXPECT_GT(qxhost::vesselThrusterGroupLevel(h, THGROUP_MAIN), 0.5) << "speeding up from rest";
    EXPECT_EQ(qxhost::vesselThrusterGroupLevel(h, THGROUP_RETRO), 0.0);
    EXPECT_LE(qxhost::vesselThrusterGroupLevel(h, THGROUP_MAIN), 1.0);
    for (int i = 0; i < 400; ++i) qxhost::step(0.05);
    ASSERT_TRUE(qxhost::setDrive(h, 1.0));
    qxhost::step(0.05);
    EXPECT_GT(qxhost::vesselThrusterGroupLevel(h, THGROUP_RETRO), 0.5) << "braking from 8 m/s to 1 m/s";
    EXPECT_EQ(qxhost::vesselThrusterGroupLevel(h, THGROUP_MAIN), 0.0);
}

// The host lands a vessel at the end of its step, after the plug-ins'
// post-step calls: they see it landed from the next step on.
std::vector<int> g_seenInPostStep;

// A real library stands for the plug-in; the loader makes the calls.
HMODULE QX_CDECL loadWatcher(const char* path) { return LoadLibraryA(path); }
bool QX_CDECL unloadWatcher(HMODULE module) { return FreeLibrary(module) != 0; }
void QX_CDECL notePostStep(HMODULE, double, double, double) {
    g_seenInPostStep.push_back(status(qxhost::findVessel("Lander")));
}

TEST_F(Dynamic, PlugInsSeeALandingFromTheNextStepOn) {
    const qxhost::PluginLoader loader{loadWatcher, notePostStep, unloadWatcher, nullptr};
    qxhost::setPluginLoader(&loader);
    const int id = qxhost::loadPlugin("modules\\plugin\\HostProbeA.dll");
    ASSERT_GE(id, 0);
    OBJHANDLE h = dropped("Lander", moon, 0.2, 0.3, kPointDepth + 1.0);
    g_seenInPostStep.clear();
    int steps = 0;
    while (status(h) == 0 && steps < 400) {
        qxhost::runStep(0.05);
        ++steps;
    }
    qxhost::runStep(0.05);
    qxhost::unloadPlugin(id);
    qxhost::setPluginLoader(nullptr);
    ASSERT_EQ(status(h), 1);
    ASSERT_EQ(g_seenInPostStep.size(), static_cast<size_t>(steps + 1));
    EXPECT_EQ(g_seenInPostStep[static_cast<size_t>(steps - 1)], 0) << "in the step it lands in";
    EXPECT_EQ(g_seenInPostStep[static_cast<size_t>(steps)], 1) << "in the next one";
}

// Switching to the host's contact keeps landed vessels where they are.
TEST_F(HostWorld, SwitchingToTheDynamicModelKeepsLandedVesselsWhereTheyAre) {
    OBJHANDLE h = landed("Lander", 0.1, 0.2, 0.3);
    const double alt = qxhost::vesselAltitude(h);
    qxhost::setContactModel(qxhost::ContactModel::Dynamic);
    EXPECT_EQ(qxhost::contactModel(), qxhost::ContactModel::Dynamic);
    EXPECT_FALSE(qxhost::springs());
    qxhost::step(0.1);
    EXPECT_EQ(qxhost::vesselAltitude(h), alt);
    qxhost::setSprings(true);
    EXPECT_EQ(qxhost::contactModel(), qxhost::ContactModel::Springs);
    qxhost::reset();
    EXPECT_EQ(qxhost::contactModel(), qxhost::ContactModel::Square);
}

}  // namespace

// The real host, run with a test plug-in that set a landed vessel of its
// test scenario 3 m higher in free flight, at rest over the ground, at
// Earth's 28.5227 N 80.675 W, and logged it at every step.
// - A Carina (its configuration's three points, 1e6 N/m, 1e5 N s/m,
//   5000 kg, size 5, moments of inertia 10, 10, 5 m^2): at steps of 0.01 s
//   it touched at 0.79 s, went down to 1.8967 m, rested at 1.984069 m and
//   landed at 6.11 s; at steps of 0.1 s it rested at 1.983992 m and landed
//   at 7.0 s. The stand-in rests 0.3-0.4 mm lower: at rest the host's ground
//   speed has 3.7 mm/s downward (its altitude does not change), and its
//   damping carries the difference. At steps of 0.1 s the host's rest test
//   started later than the stand-in's (its vessel drifted and tilted by some
//   1e-5 rad after touching, where the stand-in's stays level), so it landed
//   0.7 s later.
// - A ShuttlePB (its module's twelve vertices, 2e4 N/m, 1e3 N s/m, 1250 kg
//   of which 500 kg empty, size 3.5, moments of inertia 2.28, 2.31, 0.79
//   m^2; the host's GetTouchdownPoint hands each vertex's mu back in its
//   mu_lng field, and that is taken as mu here, with 1 along the heading
//   for the first three): at steps of 0.01 s it touched at 0.75 s, went down to 0.6473 m,
//   bounced off the ground, rested at 1.286103 m nose down by 0.028152 rad
//   and landed at 13.51 s. The stand-in's rests 0.06 mm lower, 0.2 mrad
//   less nose down, and lands 0.9 s later, its bounces dying out later.
const TOUCHDOWNVTX kCarina[] = {{{0, -2, 10}, 1e6, 1e5, 0.5, 0.1},
                                {{-3, -2, -5}, 1e6, 1e5, 0.5, 0.1},
                                {{3, -2, -5}, 1e6, 1e5, 0.5, 0.1}};
const TOUCHDOWNVTX kShuttlePB[] = {
    {{0, -1.5, 2}, 2e4, 1e3, 1.6, 1},        {{-1, -1.5, -1.5}, 2e4, 1e3, 3.0, 1},
    {{1, -1.5, -1.5}, 2e4, 1e3, 3.0, 1},     {{-0.5, -0.75, 3}, 2e4, 1e3, 3.0, 0},
    {{0.5, -0.75, 3}, 2e4, 1e3, 3.0, 0},     {{-2.6, -1.1, -1.9}, 2e4, 1e3, 3.0, 0},
    {{2.6, -1.1, -1.9}, 2e4, 1e3, 3.0, 0},   {{-1, 1.3, 0}, 2e4, 1e3, 3.0, 0},
    {{1, 1.3, 0}, 2e4, 1e3, 3.0, 0},         {{-1, 1.3, -2}, 2e4, 1e3, 3.0, 0},
    {{1, 1.3, -2}, 2e4, 1e3, 3.0, 0},        {{0, 0.3, -3.8}, 2e4, 1e3, 3.0, 0}};

struct RealDrop {
    const char* why;
    const TOUCHDOWNVTX* vertices;
    DWORD count;
    double mass, empty, size;
    VECTOR3 pmi;
    double placed;  // the landed altitude of the scenario's entry
    double dt;
    double touch, lowest, rest, pitch, landed;
    double restWithin, landedWithin;
};

void PrintTo(const RealDrop& d, std::ostream* os) { *os << d.why; }

class LikeTheHost : public HostWorld, public ::testing::WithParamInterface<RealDrop> {};

TEST_P(LikeTheHost, AVesselDroppedThreeMetresRestsAndLandsAsInTheHost) {
    const RealDrop& c = GetParam();
    qxhost::setContactModel(qxhost::ContactModel::Dynamic);
    qxhost::BodyDesc e = qxhost::makeBodyDesc("Earth", 6.37101e6, 5.973698968e24);
    e.gpos = v3(-2.5e10, 1.45e11, 1e6);
    e.obliquity = 0.4090928023;
    e.rotationRate = 2 * kPi / 86164.10132;
    e.rotation = 1.2;
    OBJHANDLE earth = qxhost::addBody(e);
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Dropped", earth);
    d.mass = c.mass;
    d.emptyMass = c.empty;
    d.size = c.size;
    d.pmi = c.pmi;
    d.status = 1;
    d.surfLat = 28.5227 * kPi / 180;
    d.surfLng = -80.675 * kPi / 180;
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);
    VESSEL* v = oapiGetVesselInterface(h);
    v->SetTouchdownPoints(c.vertices, c.count);
    // Landed as the host's scenario puts it (no attitude given): on its
    // points compressed by its weight.
    VESSELSTATUS2 s = statusEx(v);
    s.arot.x = 10;
    v->DefSetStateEx(&s);
    EXPECT_NEAR(altitude(h), c.placed, 1e-6);
    // Then, as the plug-in did, 3 m up in free flight, at rest over the ground.
    qxhost::VesselDesc f{};
    qxhost::getVessel(h, &f);
    f.status = 0;
    f.rpos = scale(f.rpos, (norm(f.rpos) + 3.0) / norm(f.rpos));
    f.rvel = qxhost::groundVelocity(earth, f.rpos);
    qxhost::setVessel(h, f);
    v->SetTouchdownPoints(c.vertices, c.count);
    const double t0 = qxhost::simTime();
    double touch = -1, lowest = 1e9, landed = -1;
    for (int i = 0; i < static_cast<int>(30.0 / c.dt) && landed < 0; ++i) {
        qxhost::step(c.dt);
        if (touch < 0 && qxhost::vesselGroundContact(h)) touch = qxhost::simTime() - t0;
        lowest = std::min(lowest, altitude(h));
        if (status(h) == 1) landed = qxhost::simTime() - t0;
    }
    EXPECT_NEAR(touch, c.touch, c.dt + 1e-9);
    EXPECT_NEAR(lowest, c.lowest, 0.01);
    EXPECT_NEAR(altitude(h), c.rest, c.restWithin);
    EXPECT_NEAR(v->GetPitch(), c.pitch, 5e-4);
    EXPECT_NEAR(landed, c.landed, c.landedWithin);
}

INSTANTIATE_TEST_SUITE_P(
    RealHost, LikeTheHost,
    ::testing::Values(RealDrop{"a Carina, dt 0.01 s", kCarina, 3, 5000, 5000, 5, {10, 10, 5}, 1.983632, 0.01, 0.79,
                               1.8967, 1.984069, 0.0, 6.11, 5e-4, 0.05},
                      RealDrop{"a Carina, dt 0.1 s", kCarina, 3, 5000, 5000, 5, {10, 10, 5}, 1.983632, 0.1, 0.80,
                               1.9074, 1.983992, 0.0, 7.0, 5e-4, 0.75},
                      RealDrop{"a ShuttlePB, dt 0.01 s", kShuttlePB, 12, 1250, 500, 3.5, {2.28, 2.31, 0.79}, 1.286658,
                               0.01, 0.75, 0.6473, 1.286103, -0.028152, 13.51, 2e-4, 1.0}));
