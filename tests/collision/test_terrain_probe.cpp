// The terrain probe and the landing-site check over terrain whose normal and
// slope are known exactly: planes at known tilts and a spherical hill, on a
// body the size of the Moon. Then every bad input and its fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "plane_terrain.h"
#include "quarrix/math_constants.h"
#include "qxvar.h"

using qxfake::FakeBridge;
using namespace planeterrain;

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The four points around a probed point lie on a plane exactly, so its
// normal comes out to the rounding of the provider's distances (about 1e-10
// of a metre over the 2 m chords).
constexpr double kPlaneTolerance = 1e-8;
// On a sphere of radius rho the chords through points s = 1 m away tilt the
// normal by less than (s / rho)^2 / cos^3(slope): for the 100 m hill 1e-4
// rad on level ground, 1.2e-3 rad at 64 degrees (measured: 1.7e-5 rad at 17
// degrees, 5.4e-4 rad at 64).
double captolerance(double slope, double rho) {
    const double c = std::cos(slope);
    return (1.0 / rho) * (1.0 / rho) / (c * c * c);
}

// A hill: the outer side of a sphere of radius rho whose top lies h above
// the mean radius at (lat, lng); the mean sphere where the hill is not.
struct Cap {
    V centre;
    double rho;
};
Cap capat(double lat, double lng, double h, double rho) { return {(kMoon + h - rho) * frameat(lat, lng).up, rho}; }

double capdistance(const VECTOR3& v, void* user) {
    const Cap& c = *static_cast<const Cap*>(user);
    const V d = unit({v.x, v.y, v.z});
    const double b = dot(d, c.centre);
    // rho^2 less the squared distance of the centre from the line of d,
    // formed from that distance itself: b^2 - |centre|^2 would lose all
    // digits of rho^2 beside the body's radius.
    const V off = c.centre - b * d;
    const double disc = c.rho * c.rho - dot(off, off);
    if (disc < 0.0) return kMoon;
    return std::fmax(kMoon, b + std::sqrt(disc));
}

// The outward normal of the hill where the direction d meets it.
V capnormal(const Cap& c, V d) {
    const double r = capdistance({d.x, d.y, d.z}, const_cast<Cap*>(&c));
    return (1.0 / c.rho) * (r * d - c.centre);
}

class TerrainProbe : public ::testing::Test {
protected:
    FakeBridge fb;
    int moon = -1;

    void SetUp() override {
        moon = fb.addbody("Moon", kMoon);
        const int lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.0, 0.0, 500.0);
        fb.focus = lander;
        fb.runinitint();
        fb.clearprovider();
        maincall(0.0, 0.1, 60000.0);  // registers the Moon
    }

    static VSTerrainProbe blankprobe() {
        VSTerrainProbe p;
        std::memset(&p, 0x5a, sizeof p);
        p.size = sizeof p;
        return p;
    }
};

struct PlaneCase {
    const char* name;
    double lat, lng;  // degrees
    double h;         // metres
    double tilt, az;  // degrees
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const PlaneCase kPlanes[] = {
    {"Level", 0.0, 0.0, 0.0, 0.0, 0.0},
    {"TenDegreesNorthward", 20.0, 40.0, 125.0, 10.0, 0.0},
    {"ThirtyDegreesEastward", -40.0, -120.0, -300.0, 30.0, 90.0},
    {"SixtyDegreesSouthWest", 5.0, 170.0, 2.5, 60.0, 225.0},
    {"NearThePole", 89.9, 10.0, 40.0, 20.0, 135.0},
    {"AtTheSouthPole", -90.0, 0.0, 10.0, 15.0, 30.0},
};

class ProbePlane : public TerrainProbe, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(ProbePlane, NormalAndSlopeAreThePlanes) {
    const PlaneCase& c = GetParam();
    Plane plane = tiltedplane(c.lat * kDeg, c.lng * kDeg, c.h, c.tilt * kDeg, c.az * kDeg);
    fb.setprovider(planedistance, &plane, 1e6);
    VSTerrainProbe p = blankprobe();

    ASSERT_EQ(VSProbeTerrain("Moon", c.lat * kDeg, c.lng * kDeg, &p), VS_OK);
    EXPECT_EQ(p.hasdata, 1);
    EXPECT_EQ(p.hasslope, 1);
    EXPECT_NEAR(p.height, c.h, 1e-6);
    EXPECT_NEAR(p.gridheight, std::nearbyint(c.h * 10.0) / 10.0, 1e-9);
    EXPECT_NEAR(p.slope, c.tilt * kDeg, kPlaneTolerance);
    const double s = std::sin(c.tilt * kDeg);
    EXPECT_NEAR(p.north, s * std::cos(c.az * kDeg), kPlaneTolerance);
    EXPECT_NEAR(p.east, s * std::sin(c.az * kDeg), kPlaneTolerance);
    EXPECT_NEAR(p.up, std::cos(c.tilt * kDeg), kPlaneTolerance);
    EXPECT_EQ(p.spacing, 1.0);
    EXPECT_EQ(p.maxalt, 1e6);
    EXPECT_EQ(p.size, sizeof p) << "the caller's size stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbePlane, ::testing::ValuesIn(kPlanes),
                         [](const ::testing::TestParamInfo<PlaneCase>& i) { return std::string(i.param.name); });

double bodyplanedistance(const char*, const VECTOR3& p, void* user) { return planedistance(p, user); }

// A provider that knows bodies is asked about the probed body by name, and
// the probe's figures are those of the same terrain through the classic pair.
TEST_F(TerrainProbe, ABodyAwareProviderIsAskedByTheBodysName) {
    Plane plane = tiltedplane(20.0 * kDeg, 40.0 * kDeg, 125.0, 10.0 * kDeg, 0.0);
    fb.setprovider(planedistance, &plane, 1e6);
    VSTerrainProbe classic = blankprobe();
    ASSERT_EQ(VSProbeTerrain("Moon", 20.0 * kDeg, 40.0 * kDeg, &classic), VS_OK);

    fb.setbodyprovider(bodyplanedistance, &plane, 1e6);
    VSTerrainProbe bodyaware = blankprobe();
    ASSERT_EQ(VSProbeTerrain("Moon", 20.0 * kDeg, 40.0 * kDeg, &bodyaware), VS_OK);
    EXPECT_EQ(fb.heightcalls, 0u) << "the classic pair was asked";
    EXPECT_EQ(fb.maxaltcalls, 0u) << "the classic limit was asked";
    EXPECT_GT(fb.bodycalls, 4u);
    EXPECT_STREQ(fb.lastbody, "Moon");
    EXPECT_STREQ(fb.lastmaxaltbody, "Moon");
    EXPECT_EQ(bodyaware.height, classic.height);
    EXPECT_EQ(bodyaware.gridheight, classic.gridheight);
    EXPECT_EQ(bodyaware.slope, classic.slope);
    EXPECT_EQ(bodyaware.maxalt, 1e6);
}

struct CapCase {
    const char* name;
    double north, east;  // metres from the hill's top to the probed point
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const CapCase kCaps[] = {
    {"Top", 0.0, 0.0},
    {"NorthFlank", 30.0, 0.0},
    {"EastFlank", 0.0, 50.0},
    {"SouthWestFlank", -45.0, -45.0},
    {"NearTheFoot", 0.0, -90.0},
};

class ProbeCap : public TerrainProbe, public ::testing::WithParamInterface<CapCase> {};

TEST_P(ProbeCap, NormalIsTheSpheresOutwardNormal) {
    const CapCase& c = GetParam();
    const double toplat = 0.3, toplng = -0.8;
    Cap cap = capat(toplat, toplng, 60.0, 100.0);
    fb.setprovider(capdistance, &cap, 1e6);
    const Frame top = frameat(toplat, toplng);
    const V d = unit(kMoon * top.up + c.north * top.north + c.east * top.east);
    const double lat = std::asin(d.z), lng = std::atan2(d.y, d.x);
    const Frame at = frameat(lat, lng);
    const V n = capnormal(cap, d);

    const double slope = std::atan2(std::hypot(dot(n, at.north), dot(n, at.east)), dot(n, at.up));
    const double tol = captolerance(slope, cap.rho);

    VSTerrainProbe p = blankprobe();
    ASSERT_EQ(VSProbeTerrain("Moon", lat, lng, &p), VS_OK);
    EXPECT_NEAR(p.north, dot(n, at.north), tol);
    EXPECT_NEAR(p.east, dot(n, at.east), tol);
    EXPECT_NEAR(p.up, dot(n, at.up), tol);
    EXPECT_NEAR(p.slope, slope, tol);
    EXPECT_NEAR(p.height, capdistance({d.x, d.y, d.z}, &cap) - kMoon, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeCap, ::testing::ValuesIn(kCaps),
                         [](const ::testing::TestParamInfo<CapCase>& i) { return std::string(i.param.name); });

// No data east of longitude 0.001: a point at 0 has terrain, but not all
// around it once it lies within the spacing of that edge.
double westonly(const VECTOR3& v, void*) {
    return std::atan2(v.y, v.x) > 0.001 ? kNaN : kMoon + 12.0;
}

TEST_F(TerrainProbe, TerrainAtThePointButNotAroundIsPartial) {
    fb.setprovider(westonly, nullptr);
    const double edge = 0.001 - 0.5 / kMoon;  // half a metre west of the edge
    VSTerrainProbe p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.0, edge, &p), VS_PARTIAL_DATA);
    EXPECT_EQ(p.hasdata, 1);
    EXPECT_EQ(p.hasslope, 0);
    EXPECT_NEAR(p.height, 12.0, 1e-9);
    EXPECT_EQ(p.slope, 0.0);
    EXPECT_EQ(p.up, 1.0);
    p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.0, 0.002, &p), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(p.hasdata, 0);
    EXPECT_EQ(p.height, 0.0);
    EXPECT_EQ(p.gridheight, 0.0);
}

TEST_F(TerrainProbe, TerrainExactlyAtTheMeanRadiusIsDataUnlikeNoTerrain) {
    Plane plane = tiltedplane(0.1, 0.2, 0.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    VSTerrainProbe p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_OK);
    EXPECT_EQ(p.hasdata, 1);
    EXPECT_NEAR(p.height, 0.0, 1e-6);
    fb.clearprovider();
    p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(p.hasdata, 0);
    EXPECT_EQ(p.maxalt, 0.0);
    fb.setprovider(planedistance, &plane, 0.0);
    p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_NO_TERRAIN_DATA) << "a limit at the mean radius";
}

struct ProbeFallback {
    const char* name;
    const char* body;
    double lat, lng;
    int32_t result;
};

void PrintTo(const ProbeFallback& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const std::string kLongName(1000, 'M');

const ProbeFallback kProbeFallbacks[] = {
    {"UnknownBody", "Mars", 0.1, 0.1, VS_UNKNOWN_BODY},
    {"OtherCase", "moon", 0.1, 0.1, VS_UNKNOWN_BODY},
    {"NullBody", nullptr, 0.1, 0.1, VS_UNKNOWN_BODY},
    {"LongBody", kLongName.c_str(), 0.1, 0.1, VS_UNKNOWN_BODY},
    {"LatitudeNaN", "Moon", kNaN, 0.1, VS_BAD_ARGUMENT},
    {"LongitudeInfinite", "Moon", 0.1, -kInf, VS_BAD_ARGUMENT},
    {"LatitudePastThePole", "Moon", 1.5708, 0.1, VS_BAD_ARGUMENT},
    {"LongitudePastTwoPi", "Moon", 0.1, 6.3, VS_BAD_ARGUMENT},
    {"Huge", "Moon", 1e300, 1e300, VS_BAD_ARGUMENT},
};

class ProbeFallbacks : public TerrainProbe, public ::testing::WithParamInterface<ProbeFallback> {};

TEST_P(ProbeFallbacks, GiveTheFallbackRecordWithoutAskingTheProvider) {
    const ProbeFallback& c = GetParam();
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 10.0 * kDeg, 0.0);
    fb.setprovider(planedistance, &plane);
    VSTerrainProbe p = blankprobe();
    EXPECT_EQ(VSProbeTerrain(c.body, c.lat, c.lng, &p), c.result);
    EXPECT_EQ(fb.heightcalls, 0u);
    EXPECT_EQ(p.hasdata, 0);
    EXPECT_EQ(p.hasslope, 0);
    EXPECT_EQ(p.height, 0.0);
    EXPECT_EQ(p.gridheight, 0.0);
    EXPECT_EQ(p.north, 0.0);
    EXPECT_EQ(p.east, 0.0);
    EXPECT_EQ(p.up, 1.0);
    EXPECT_EQ(p.slope, 0.0);
    EXPECT_EQ(p.maxalt, 0.0);
    VSLandingSite s;
    std::memset(&s, 0x5a, sizeof s);
    s.size = sizeof s;
    EXPECT_EQ(VSCheckLandingSite(c.body, c.lat, c.lng, 50.0, 10.0, 0.2, &s), c.result);
    EXPECT_EQ(s.fits, 0);
    EXPECT_EQ(s.samples, 0);
    EXPECT_EQ(fb.heightcalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeFallbacks, ::testing::ValuesIn(kProbeFallbacks),
                         [](const ::testing::TestParamInfo<ProbeFallback>& i) { return std::string(i.param.name); });

TEST_F(TerrainProbe, ARecordTooSmallOrMissingIsNotWritten) {
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.1, nullptr), VS_NULL_POINTER);
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, 50.0, 10.0, 0.2, nullptr), VS_NULL_POINTER);
    for (uint32_t size : {0u, 4u, static_cast<uint32_t>(offsetof(VSTerrainProbe, nx) - 1)}) {
        VSTerrainProbe p = blankprobe();
        p.size = size;
        EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.1, &p), VS_BAD_SIZE) << size;
        EXPECT_EQ(p.size, size);
        EXPECT_EQ(p.hasdata, 0x5a5a5a5a) << "nothing written";
    }
    VSLandingSite s;
    std::memset(&s, 0x5a, sizeof s);
    s.size = sizeof s - 8;
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, 50.0, 10.0, 0.2, &s), VS_BAD_SIZE);
    EXPECT_EQ(s.samples, 0x5a5a5a5a);
    EXPECT_EQ(fb.heightcalls, 0u);
}

TEST_F(TerrainProbe, ALargerRecordKeepsWhatLiesPastTheFirstVersion) {
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    struct Grown {
        VSTerrainProbe v1;
        double later[2];
    } g;
    std::memset(&g, 0x5a, sizeof g);
    g.v1.size = sizeof g;
    double marker;
    std::memset(&marker, 0x5a, sizeof marker);
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.1, &g.v1), VS_OK);
    EXPECT_EQ(g.v1.size, sizeof g);
    EXPECT_NEAR(g.v1.height, 50.0, 1e-6);
    EXPECT_EQ(std::memcmp(&g.later[0], &marker, sizeof marker), 0);
    EXPECT_EQ(std::memcmp(&g.later[1], &marker, sizeof marker), 0);
}

TEST_F(TerrainProbe, BeforeTheModuleIsStartedNothingIsAsked) {
    qxvar.readymark.clear();
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    VSTerrainProbe p = blankprobe();
    EXPECT_EQ(VSProbeTerrain("Moon", 0.1, 0.1, &p), VS_NOT_STARTED);
    EXPECT_EQ(p.hasdata, 0);
    VSLandingSite s{};
    s.size = sizeof s;
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, 50.0, 10.0, 0.2, &s), VS_NOT_STARTED);
    EXPECT_EQ(fb.heightcalls + fb.maxaltcalls, 0u);
    qxvar.readymark = kReadyMark;
}

// ---- the landing-site check -------------------------------------------------

struct SiteCase {
    const char* name;
    double tilt;            // plane tilt, degrees
    double radius, footprint, maxslope;  // metres, metres, degrees
    int32_t fits;
};

void PrintTo(const SiteCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const SiteCase kSites[] = {
    {"LevelGround", 0.0, 40.0, 10.0, 1.0, 1},
    {"TenDegreesUnderAFifteenDegreeLimit", 10.0, 40.0, 10.0, 15.0, 1},
    {"TenDegreesOverAFiveDegreeLimit", 10.0, 40.0, 10.0, 5.0, 0},
    {"FootprintAsLargeAsTheArea", 3.0, 25.0, 50.0, 4.0, 1},
    {"ZeroFootprint", 20.0, 100.0, 0.0, 20.5, 1},
};

class LandingSitePlane : public TerrainProbe, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(LandingSitePlane, HeightsAndSlopesOfATiltedPlane) {
    const SiteCase& c = GetParam();
    const double lat = -0.2, lng = 1.1;
    Plane plane = tiltedplane(lat, lng, 80.0, c.tilt * kDeg, 0.0);
    fb.setprovider(planedistance, &plane);
    VSLandingSite s{};
    s.size = sizeof s;
    ASSERT_EQ(VSCheckLandingSite("Moon", lat, lng, c.radius, c.footprint, c.maxslope * kDeg, &s), VS_OK);
    EXPECT_EQ(s.samples, 197) << "the points of a 17 by 17 grid inside the circle";
    EXPECT_EQ(s.nodata, 0);
    EXPECT_NEAR(s.spacing, c.radius / 8.0, 1e-12);
    // The plane falls northward: the highest ground lies radius south, the
    // lowest radius north (the mean sphere bends away by r^2 / 2R more).
    const double rise = c.radius * std::tan(c.tilt * kDeg);
    EXPECT_NEAR(s.highest - s.lowest, 2.0 * rise, 0.01 + 2e-3 * rise);
    EXPECT_NEAR(s.steepest, c.tilt * kDeg, 2.0 * c.radius / kMoon + 1e-8) << "the sphere turns up as it goes";
    EXPECT_EQ(s.fits, c.fits);
    if (c.fits) {
        EXPECT_NEAR(s.spotlat, lat, 1e-12) << "the centre itself fits";
        EXPECT_NEAR(s.spotlng, lng, 1e-12);
        EXPECT_LE(s.spotslope, c.maxslope * kDeg);
    } else {
        EXPECT_EQ(s.spotlat, lat);
        EXPECT_EQ(s.spotlng, lng);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingSitePlane, ::testing::ValuesIn(kSites),
                         [](const ::testing::TestParamInfo<SiteCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainProbe, LandingSiteFitsNearestTheCentreOnAHillBeside) {
    // A hill of radius 100 m whose top lies 28 m east of the centre: its
    // slope is asin(x / 100) at x from the top, under 3 degrees within
    // 5.2 m of it. Samples lie 6.25 m apart: the one 25 m east is the
    // nearest with a slope under the limit (x = 3 m).
    const double lat = 0.4, lng = 0.6;
    const Frame f = frameat(lat, lng);
    const V topdir = unit(kMoon * f.up + 28.0 * f.east);
    Cap cap = capat(std::asin(topdir.z), std::atan2(topdir.y, topdir.x), 70.0, 100.0);
    fb.setprovider(capdistance, &cap);
    VSLandingSite s{};
    s.size = sizeof s;
    ASSERT_EQ(VSCheckLandingSite("Moon", lat, lng, 50.0, 0.0, 3.0 * kDeg, &s), VS_OK);
    EXPECT_EQ(s.fits, 1);
    const V spot = unit(kMoon * f.up + 25.0 * f.east);
    EXPECT_NEAR(s.spotlat, std::asin(spot.z), 1e-9);
    EXPECT_NEAR(s.spotlng, std::atan2(spot.y, spot.x), 1e-9);
    EXPECT_NEAR(s.spotslope, std::asin(3.0 / 100.0), 1e-3);
    EXPECT_NEAR(s.highest, 70.0, 0.1) << "the sample 3 m from the top";
    // The footprint of 20 m would reach 10 m from the top at best.
    ASSERT_EQ(VSCheckLandingSite("Moon", lat, lng, 50.0, 20.0, 3.0 * kDeg, &s), VS_OK);
    EXPECT_EQ(s.fits, 0);
}

// A footprint that fits only where it would reach past the area's rim: a
// broad hill (radius 1000 m, so asin(x / 1000) at x from its top) whose top
// lies topeast metres east of the centre, samples 6.25 m apart over an area
// of 50 m. Centred on the top, a footprint finds ground gentle enough; any
// centre nearer the area's centre has steeper ground under it.
struct RimCase {
    const char* name;
    double topeast;     // metres east of the centre
    double footprint;   // metres across
    double maxslope;    // degrees
    int32_t fits;
};

void PrintTo(const RimCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const RimCase kRims[] = {
    // 37.5 + 12.5 = 50: the footprint reaches the rim exactly, and its
    // points lie within 12.5 m of the top (0.716 degrees).
    {"FootprintReachingTheRimFits", 37.5, 25.0, 0.75, 1},
    // At the rim itself, the samples inside the area within 10 m of the top
    // are gentle enough (0.51 degrees at most), but half the footprint
    // would lie outside the area, unchecked. Nearer the centre the ground
    // is 0.72 degrees and more.
    {"FootprintPastTheRimDoesNot", 50.0, 20.0, 0.65, 0},
};

class LandingSiteRim : public TerrainProbe, public ::testing::WithParamInterface<RimCase> {};

TEST_P(LandingSiteRim, TheFootprintStaysInsideTheArea) {
    const RimCase& c = GetParam();
    const double lat = 0.3, lng = -0.5;
    const Frame f = frameat(lat, lng);
    const V topdir = unit(kMoon * f.up + c.topeast * f.east);
    Cap cap = capat(std::asin(topdir.z), std::atan2(topdir.y, topdir.x), 500.0, 1000.0);
    fb.setprovider(capdistance, &cap);
    VSLandingSite s{};
    s.size = sizeof s;
    ASSERT_EQ(VSCheckLandingSite("Moon", lat, lng, 50.0, c.footprint, c.maxslope * kDeg, &s), VS_OK);
    EXPECT_EQ(s.fits, c.fits);
    if (c.fits) {
        EXPECT_NEAR(s.spotlat, std::asin(topdir.z), 1e-9) << "centred on the top";
        EXPECT_NEAR(s.spotlng, std::atan2(topdir.y, topdir.x), 1e-9);
        EXPECT_LE(s.spotslope, c.maxslope * kDeg);
    } else {
        EXPECT_EQ(s.spotlat, lat);
        EXPECT_EQ(s.spotlng, lng);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingSiteRim, ::testing::ValuesIn(kRims),
                         [](const ::testing::TestParamInfo<RimCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainProbe, LandingSiteWithoutTerrainHasNoHeights) {
    fb.clearprovider();
    VSLandingSite s{};
    s.size = sizeof s;
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, 50.0, 10.0, 0.2, &s), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(s.samples, 197);
    EXPECT_EQ(s.nodata, 197);
    EXPECT_EQ(s.fits, 0);
    EXPECT_EQ(s.highest, 0.0);
    fb.setprovider(westonly, nullptr);
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.0, 0.001, 50.0, 10.0, 0.2, &s), VS_PARTIAL_DATA);
    EXPECT_GT(s.nodata, 0);
    EXPECT_LT(s.nodata, s.samples);
    EXPECT_EQ(s.fits, 1) << "the western half is level";
    EXPECT_LT(s.spotlng, 0.001);
}

struct SiteArgs {
    const char* name;
    double radius, footprint, maxslope;
};

void PrintTo(const SiteArgs& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const SiteArgs kBadSiteArgs[] = {
    {"ZeroRadius", 0.0, 0.0, 0.1},
    {"NegativeRadius", -5.0, 1.0, 0.1},
    {"RadiusPastTheLargest", 10000.5, 1.0, 0.1},
    {"RadiusNaN", kNaN, 1.0, 0.1},
    // Below the probe's own one-metre baseline an area has no slope of its own.
    {"RadiusBelowTheProbesBaseline", 0.999, 0.0, 0.1},
    {"RadiusTiny", 1e-300, 0.0, 0.1},
    {"FootprintWiderThanTheArea", 10.0, 20.5, 0.1},
    {"NegativeFootprint", 10.0, -1.0, 0.1},
    {"FootprintInfinite", 10.0, kInf, 0.1},
    {"NegativeLimit", 10.0, 1.0, -0.01},
    {"LimitPastVertical", 10.0, 1.0, 1.6},
    {"LimitNaN", 10.0, 1.0, kNaN},
};

class LandingSiteArgs : public TerrainProbe, public ::testing::WithParamInterface<SiteArgs> {};

TEST_P(LandingSiteArgs, AreBadArgumentsAndAskNothing) {
    const SiteArgs& c = GetParam();
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    VSLandingSite s;
    std::memset(&s, 0x5a, sizeof s);
    s.size = sizeof s;
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, c.radius, c.footprint, c.maxslope, &s), VS_BAD_ARGUMENT);
    EXPECT_EQ(s.fits, 0);
    EXPECT_EQ(s.samples, 0);
    EXPECT_EQ(s.highest, 0.0);
    EXPECT_EQ(s.spotlat, 0.1);
    EXPECT_EQ(fb.heightcalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingSiteArgs, ::testing::ValuesIn(kBadSiteArgs),
                         [](const ::testing::TestParamInfo<SiteArgs>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

TEST_F(TerrainProbe, TheSmallestLandingSiteIsTheProbesBaseline) {
    Plane plane = tiltedplane(0.1, 0.1, 50.0, 0.0, 0.0);
    fb.setprovider(planedistance, &plane);
    VSLandingSite s{};
    s.size = sizeof s;
    EXPECT_EQ(VSCheckLandingSite("Moon", 0.1, 0.1, 1.0, 0.5, 0.1, &s), VS_OK);
    EXPECT_EQ(s.samples, 197);
    EXPECT_EQ(s.spacing, 0.125);
}

}  // namespace
