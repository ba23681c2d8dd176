// Rays, probes and batches where the terrain has gaps, rays of any length
// of direction, a ridge a ray must not step over, and the ground's velocity
// of a body that turns far between steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "plane_terrain.h"
#include "quarrix/math_constants.h"
#include "qxvar.h"
#include "terrain_query_world.h"

using qxfake::FakeBridge;
using namespace planeterrain;

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kLat = 0.1, kLng = 0.2;

VECTOR3 vec(V a) { return {a.x, a.y, a.z}; }

// Level ground 46 m high north of the equator; south of it the provider
// has no data.
double northernhalf(const VECTOR3& v, void*) {
    return v.z >= 0.0 ? kMoon + 46.0 : kNaN;
}

// The provider's own no-data answer, everywhere.
double nodataanswer(const VECTOR3&, void*) { return kMoon - 2147483647.0; }

// A ridge running east and west across (kLat, kLng): 22 m high, its flanks
// 60 degrees steep, level ground at the mean radius around it.
double ridge(const VECTOR3& v, void*) {
    const Frame f = frameat(kLat, kLng);
    const V d = unit({v.x, v.y, v.z});
    const double north = kMoon * std::atan2(dot(d, f.north), dot(d, f.up));
    return kMoon + std::fmax(0.0, 22.0 - std::fabs(north) * std::tan(60.0 * kDeg));
}

class TerrainGaps : public TerrainQueryWorld {
protected:
    void SetUp() override { start(northernhalf, nullptr); }
};

// ---- rays over ground without data: the mean radius -------------------------

struct GapRay {
    const char* name;
    double lat;         // the origin's latitude (longitude kLng), 1000 m up
    double pitch;       // degrees below the horizontal, pointing north
    double length;
    int32_t result;
    double height;      // of the ground hit, a sphere about the centre
};

void PrintTo(const GapRay& c, std::ostream* os) { *os << c.name; }

const GapRay kGapRays[] = {
    // A beam 1e7 m long straight down over the half without data stops at
    // the mean radius, 1000 m down, not near the body's centre.
    {"DownOverTheHalfWithoutData", -0.1, 90.0, 1e7, VS_NO_TERRAIN_DATA, 0.0},
    // From over the gap northward down onto the data: the terrain's own
    // height, and a result that tells of the samples without data.
    {"FromTheGapOntoTheTerrain", -0.0001, 30.0, 5000.0, VS_PARTIAL_DATA, 46.0},
    // From over the terrain, shallow, southward past its edge: the mean
    // radius in the gap.
    {"FromTheTerrainIntoTheGap", 0.00005, -5.0, 20000.0, VS_PARTIAL_DATA, 0.0},
};

class GapRays : public TerrainGaps, public ::testing::WithParamInterface<GapRay> {};

TEST_P(GapRays, TheGroundWithoutDataIsTheMeanRadius) {
    const GapRay& c = GetParam();
    const Frame f = frameat(c.lat, kLng);
    const V o = (kMoon + 1000.0) * f.up;
    // Negative pitches point south, below the horizontal as much.
    const double e = std::fabs(c.pitch) * kDeg;
    const V level = c.pitch < 0.0 ? -1.0 * f.north : f.north;
    const V d = std::cos(e) * level + (-std::sin(e)) * f.up;
    VSRayHit r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(d), c.length, &r), c.result);
    ASSERT_EQ(r.hit, 1);
    const double len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    EXPECT_NEAR(len - kMoon, c.height, 0.01) << "the hit lies on that ground";
    EXPECT_EQ(r.height, c.height) << "the ground's own height at the hit";
    // Where the ray first meets that sphere.
    const double b = dot(o, d), q = dot(o, o) - (kMoon + c.height) * (kMoon + c.height);
    EXPECT_NEAR(r.distance, -b - std::sqrt(b * b - q), 0.02);
    EXPECT_GT(r.nodata, 0);
    EXPECT_LE(r.nodata, r.samples);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapRays, ::testing::ValuesIn(kGapRays),
                         [](const ::testing::TestParamInfo<GapRay>& i) { return std::string(i.param.name); });

// ---- the provider's no-data answer is no height -------------------------------

TEST_F(TerrainGaps, TheProvidersNoDataAnswerIsNoHeightAnywhere) {
    fb.setprovider(nodataanswer, nullptr);
    VSTerrainProbe p = blank<VSTerrainProbe>();
    EXPECT_EQ(VSProbeTerrain("Moon", kLat, kLng, &p), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(p.hasdata, 0);
    EXPECT_EQ(p.height, 0.0);

    const double latlng[4] = {kLat, kLng, -kLat, kLng};
    VSTerrainProbe out[2];
    std::memset(out, 0x5a, sizeof out);
    out[0].size = sizeof out[0];
    EXPECT_EQ(VSProbeTerrainBatch("Moon", latlng, 2, 0, out), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(out[0].hasdata, 0);
    EXPECT_EQ(out[1].hasdata, 0);
    EXPECT_EQ(out[1].height, 0.0);

    const Frame f = frameat(kLat, kLng);
    VSRayHit r = blank<VSRayHit>();
    EXPECT_EQ(VSCastTerrainRay("Moon", vec((kMoon + 100.0) * f.up), vec(-1.0 * f.up), 200.0, &r), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(r.nodata, r.samples);
    EXPECT_GT(r.samples, 0);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 100.0, 0.01) << "at the mean radius, not 2147483647 m down";
    EXPECT_EQ(r.height, 0.0);
}

// ---- directions of any finite length --------------------------------------------

struct DirectionLength {
    const char* name;
    double scale;
};

void PrintTo(const DirectionLength& c, std::ostream* os) { *os << c.name; }

const DirectionLength kLengths[] = {
    {"Unit", 1.0},
    {"Tiny", 1e-300},
    {"Huge", 1e300},
    {"NearTheLargest", 1.7e308},
};

class DirectionLengths : public TerrainGaps, public ::testing::WithParamInterface<DirectionLength> {};

TEST_P(DirectionLengths, AnyFiniteNonZeroLengthIsTheSameRay) {
    const double s = GetParam().scale;
    const Frame f = frameat(kLat, kLng);
    const V o = (kMoon + 1000.0) * f.up;
    VSRayHit r = blank<VSRayHit>();
    const VECTOR3 down{-s * f.up.x, -s * f.up.y, -s * f.up.z};
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), down, 5000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 1000.0 - 46.0, 0.01);
    EXPECT_NEAR(r.dx, -f.up.x, 1e-12);
    EXPECT_NEAR(r.dz, -f.up.z, 1e-12);
    // From the vessel, along its own -y.
    r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), VECTOR3{0.0, -s, 0.0}, 5000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 1000.0 - 46.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionLengths, ::testing::ValuesIn(kLengths),
                         [](const ::testing::TestParamInfo<DirectionLength>& i) { return std::string(i.param.name); });

// ---- the step along the ray ------------------------------------------------------

struct RidgeRay {
    const char* name;
    double start;  // metres south of the ridge's crest
};

void PrintTo(const RidgeRay& c, std::ostream* os) { *os << c.name; }

const RidgeRay kRidgeRays[] = {
    {"From57mSouth", 57.0}, {"From60mSouth", 60.5}, {"From63mSouth", 63.0}, {"From100mSouth", 100.0},
};

class RidgeRays : public TerrainGaps, public ::testing::WithParamInterface<RidgeRay> {};

// A level ray 20 m above the ground meets a ridge 22 m high whose flanks
// are 60 degrees steep: its top 2 m, 2.3 m across, must not be stepped over.
TEST_P(RidgeRays, ARidgeAboveTheRayIsHitNotSteppedOver) {
    fb.setprovider(ridge, nullptr);
    const Frame f = frameat(kLat, kLng);
    const double back = GetParam().start;
    const V o = (kMoon + 20.0) * f.up + (-back) * f.north;
    VSRayHit r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(f.north), 2.0 * back, &r), VS_OK);
    ASSERT_EQ(r.hit, 1);
    // Where the southern flank rises to 20 m, give or take the sphere's
    // curve under the ray (under a millimetre) and the accuracy.
    EXPECT_NEAR(r.distance, back - 2.0 / std::tan(60.0 * kDeg), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, RidgeRays, ::testing::ValuesIn(kRidgeRays),
                         [](const ::testing::TestParamInfo<RidgeRay>& i) { return std::string(i.param.name); });

// ---- the ground's velocity over long steps -------------------------------------------

void turn(FakeBridge& fb, int body, double a) {
    qxfake::FakeObject& b = fb.obj(body);
    b.axes[0] = {std::cos(a), std::sin(a), 0.0};
    b.axes[1] = {-std::sin(a), std::cos(a), 0.0};
    b.axes[2] = {0.0, 0.0, 1.0};
}

struct LongStep {
    const char* name;
    double rate;            // rad/s
    double shortSteps;      // seconds each, three of them, before
    double longStep;        // seconds
    int32_t result;         // after the long step
};

void PrintTo(const LongStep& c, std::ostream* os) { *os << c.name; }

const LongStep kLongSteps[] = {
    // Known from short steps, the rate carries through steps of more than
    // half a turn: 3.5 rad in 3500 s, not -2.78 rad.
    {"KnownRateThroughThreeAndAHalfRadians", 1e-3, 10.0, 3500.0, VS_OK},
    {"KnownRateThroughMoreThanAWholeTurn", 1e-3, 10.0, 7000.0, VS_OK},
    {"KnownRateTurningWest", -1e-3, 10.0, 3500.0, VS_OK},
    // First measured over steps of 3.5 rad each: not measured at all.
    {"FirstMeasuredOverLongStepsIsNotTaken", 1e-3, 3500.0, 3500.0, VS_NOT_CURRENT},
};

class LongSteps : public TerrainGaps, public ::testing::WithParamInterface<LongStep> {};

TEST_P(LongSteps, TheGroundsVelocityDoesNotWrap) {
    const LongStep& c = GetParam();
    const double lat = 0.3;
    VSSurfaceVelocity v = blank<VSSurfaceVelocity>();
    ASSERT_EQ(VSGetSurfaceVelocity("Moon", lat, 1.0, &v), VS_NOT_CURRENT);
    double t = 0.0;
    for (int k = 0; k < 3; ++k) {
        t += c.shortSteps;
        turn(fb, moon, c.rate * t);
        maincall(t, c.shortSteps, 60000.0);
    }
    t += c.longStep;
    turn(fb, moon, c.rate * t);
    maincall(t, c.longStep, 60000.0);
    v = blank<VSSurfaceVelocity>();
    ASSERT_EQ(VSGetSurfaceVelocity("Moon", lat, 1.0, &v), c.result);
    if (c.result != VS_OK) {
        EXPECT_EQ(v.rate, 0.0);
        EXPECT_EQ(v.east, 0.0);
        return;
    }
    EXPECT_NEAR(v.rate, c.rate, std::fabs(c.rate) * 1e-9);
    EXPECT_NEAR(v.east, c.rate * (kMoon + 46.0) * std::cos(lat), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongSteps, ::testing::ValuesIn(kLongSteps),
                         [](const ::testing::TestParamInfo<LongStep>& i) { return std::string(i.param.name); });

}  // namespace
