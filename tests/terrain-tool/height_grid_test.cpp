// The in-memory latitude/longitude grid: interpolation between posts and the
// longitude seam.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "height_grid.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A grid whose height at a post is lat * 1000 + lng (degrees): bilinear
// interpolation reproduces that plane exactly between posts.
HeightGrid planeGrid(double north, double west, int rows, int cols, double step) {
    HeightGrid g;
    g.rows = rows;
    g.cols = cols;
    g.north = north;
    g.west = west;
    g.stepLat = g.stepLng = step;
    g.heights.resize(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) g.at(r, c) = g.latOf(r) * 1000.0 + g.lngOf(c);
    }
    return g;
}

HeightGrid filled(double north, double west, int rows, int cols, double step, double h) {
    HeightGrid g = planeGrid(north, west, rows, cols, step);
    for (double& v : g.heights) v = h;
    return g;
}

struct SampleCase {
    const char* name;
    double lat, lng;
    double expected;  // NaN: no data
};

// planeGrid(10, 20, 5, 5, 1): posts at lat 10..6, lng 20..24.
const SampleCase kSamples[] = {
    {"on_a_post", 8.0, 22.0, 8022.0},
    {"between_posts", 7.25, 20.5, 7270.5},
    {"north_west_corner", 10.0, 20.0, 10020.0},
    {"south_east_corner", 6.0, 24.0, 6024.0},
    {"east_edge_inside", 6.5, 24.0, 6524.0},
    {"north_of_the_grid", 10.01, 22.0, kNaN},
    {"south_of_the_grid", 5.99, 22.0, kNaN},
    {"east_of_the_grid", 8.0, 24.01, kNaN},
    {"a_turn_west", 8.0, 22.0 - 360.0, 8022.0},
    {"a_turn_east", 8.0, 22.0 + 360.0, 8022.0},
    {"not_a_number", kNaN, 22.0, kNaN},
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class Sample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sample, BilinearBetweenPosts) {
    const SampleCase& tc = GetParam();
    const double h = sampleBilinear(planeGrid(10, 20, 5, 5, 1), tc.lat, tc.lng);
    if (std::isnan(tc.expected)) {
        EXPECT_TRUE(std::isnan(h)) << h;
    } else {
        // The grid's posts are plane values: the interpolation is only off
        // by rounding.
        EXPECT_NEAR(tc.expected, h, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, Sample, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& i) { return std::string(i.param.name); });

TEST(Grid, OnePostWithoutDataSpoilsOnlyTheCellsAroundIt) {
    HeightGrid g = planeGrid(10, 20, 5, 5, 1);
    g.at(2, 2) = kNaN;  // lat 8, lng 22
    EXPECT_TRUE(std::isnan(sampleBilinear(g, 8.0, 22.0)));
    EXPECT_TRUE(std::isnan(sampleBilinear(g, 7.5, 21.5)));
    EXPECT_TRUE(std::isnan(sampleBilinear(g, 8.5, 22.5)));
    EXPECT_NEAR(9021.0, sampleBilinear(g, 9.0, 21.0), 1e-9);
    EXPECT_NEAR(6524.0, sampleBilinear(g, 6.5, 24.0), 1e-9);
}

TEST(Grid, AWholeTurnOfLongitudeInterpolatesAcrossTheSeam) {
    // 8 columns of 45 degrees from -180: the last at 135, the seam between it
    // and the first.
    HeightGrid g = filled(0, -180, 1, 8, 45, 0);
    g.stepLat = 1;
    for (int c = 0; c < 8; ++c) g.at(0, c) = c * 10.0;
    EXPECT_NEAR(35.0, sampleBilinear(g, 0.0, 157.5), 1e-9);  // halfway from 70 back to 0
    EXPECT_NEAR(0.0, sampleBilinear(g, 0.0, 180.0), 1e-9);
    EXPECT_NEAR(5.0, sampleBilinear(g, 0.0, -157.5), 1e-9);
    EXPECT_NEAR(35.0, sampleBilinear(g, 0.0, -202.5), 1e-9);  // the seam a turn west
}

}  // namespace
