// The sample terrain's shape: hills and craters where and as high as their
// settings say, directions of any length, the body's axes honoured, and
// nothing but a plain height for degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quarrix/math_constants.h"
#include "sample_terrain_height.h"

namespace {


// Nothing but the features a test adds.
SampleTerrainParams bare() {
    SampleTerrainParams p;
    p.waves = 0;
    p.hills.clear();
    p.craters.clear();
    p.axes[0] = 1, p.axes[1] = 0, p.axes[2] = 0;
    p.axes[3] = 0, p.axes[4] = 1, p.axes[5] = 0;
    p.axes[6] = 0, p.axes[7] = 0, p.axes[8] = 1;
    return p;
}

// Degrees of longitude along the equator for a distance on the surface.
double degreesFor(double metres, double radius) { return metres / radius * 180.0 / kPi; }

TEST(SampleHeight, HillHasItsHeightAtTheCentreAndFallsToOneOverEAtItsWidth) {
    SampleTerrainParams p = bare();
    p.hills.push_back({0.0, 10.0, 120.0, 900.0});
    const SampleTerrain t = makeSampleTerrain(p);
    EXPECT_NEAR(sampleHeightAt(t, 0.0, 10.0), 120.0, 1e-9);
    EXPECT_NEAR(sampleHeightAt(t, 0.0, 10.0 + degreesFor(900.0, p.radius)), 120.0 / std::exp(1.0), 1e-6);
    EXPECT_NEAR(sampleHeightAt(t, 0.0, 10.0 - degreesFor(900.0, p.radius)), 120.0 / std::exp(1.0), 1e-6);
    EXPECT_NEAR(sampleHeightAt(t, 0.0, 10.0 + degreesFor(20000.0, p.radius)), 0.0, 1e-9) << "far away";
}

TEST(SampleHeight, CraterIsDepthBelowAtTheCentreAndRimHighAtItsRadius) {
    SampleTerrainParams p = bare();
    p.base = 5.0;
    p.craters.push_back({-20.0, 40.0, 60.0, 700.0, 12.0});
    const SampleTerrain t = makeSampleTerrain(p);
    EXPECT_NEAR(sampleHeightAt(t, -20.0, 40.0), 5.0 - 60.0, 1e-3) << "below the mean radius";
    const double rimLat = -20.0 + degreesFor(700.0, p.radius);
    EXPECT_NEAR(sampleHeightAt(t, rimLat, 40.0), 5.0 + 12.0, 1e-6);
    // The floor is flat: a few metres from the centre the height barely changes.
    EXPECT_NEAR(sampleHeightAt(t, -20.0 + degreesFor(5.0, p.radius), 40.0), 5.0 - 60.0, 0.01);
}

TEST(SampleHeight, WavesStayWithinTheirSummedAmplitudeAndFollowTheSeed) {
    SampleTerrainParams p = bare();
    p.waves = 6;
    p.waveHeight = 3.0;
    const SampleTerrain a = makeSampleTerrain(p);
    p.seed = 8;
    const SampleTerrain b = makeSampleTerrain(p);
    double spread = 0.0, differ = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double lat = -80.0 + 0.8 * i, lng = 1.7 * i;
        const double h = sampleHeightAt(a, lat, lng);
        EXPECT_LE(std::fabs(h), 6 * 3.0 + 1e-9);
        spread = std::max(spread, std::fabs(h));
        differ = std::max(differ, std::fabs(h - sampleHeightAt(b, lat, lng)));
    }
    EXPECT_GT(spread, 3.0) << "the waves make rolling ground";
    EXPECT_GT(differ, 1.0) << "another seed, other ground";
}

TEST(SampleHeight, DependsOnDirectionOnlyWhateverTheLength) {
    const SampleTerrain t = makeSampleTerrain(sampleDefaultParams());
    const double x = 0.83, y = -0.21, z = 0.52;
    const double h = sampleHeightBody(t, x, y, z);
    EXPECT_DOUBLE_EQ(sampleHeightBody(t, x * 2e5, y * 2e5, z * 2e5), h);
    EXPECT_DOUBLE_EQ(sampleHeightBody(t, x * 1e300, y * 1e300, z * 1e300), h) << "no overflow";
    EXPECT_DOUBLE_EQ(sampleHeightBody(t, x * 1e-300, y * 1e-300, z * 1e-300), h) << "no underflow";
}

TEST(SampleHeight, DegenerateDirectionsGivePlainGround) {
    const SampleTerrain t = makeSampleTerrain(sampleDefaultParams());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sampleHeightBody(t, 0.0, 0.0, 0.0), 0.0);
    EXPECT_EQ(sampleHeightBody(t, nan, 1.0, 0.0), 0.0);
    EXPECT_EQ(sampleHeightBody(t, inf, 0.0, 0.0), 0.0);
    EXPECT_EQ(sampleHeightGlobal(t, 0.0, -inf, 0.0), 0.0);
}

TEST(SampleHeight, GlobalDirectionsAreTurnedIntoTheBodyFrameByItsAxes) {
    SampleTerrainParams p = bare();
    p.hills.push_back({30.0, 50.0, 80.0, 5000.0});
    // The host's layout: body x along global x, body y (longitude 90) along
    // global z, the pole along global y.
    const double hostAxes[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i) p.axes[i] = hostAxes[i];
    const SampleTerrain t = makeSampleTerrain(p);
    const double lat = 30.0 * kPi / 180.0, lng = 50.0 * kPi / 180.0;
    // The hill's centre as the host writes a direction: (cos lng cos lat, sin lat, sin lng cos lat).
    const double gx = std::cos(lng) * std::cos(lat), gy = std::sin(lat), gz = std::sin(lng) * std::cos(lat);
    EXPECT_NEAR(sampleHeightGlobal(t, gx, gy, gz), 80.0, 1e-9);
    EXPECT_NEAR(sampleHeightGlobal(t, gx, gz, gy), 0.0, 1e-6) << "the same numbers read as body axes lie elsewhere";
}

}  // namespace
