// The in-memory latitude/longitude grid: interpolation between posts, the
// longitude seam, and merging several inputs into one grid.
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

struct MergeCase {
    const char* name;
    std::vector<HeightGrid> inputs;
    // Expected extent of the result.
    double north, west, step;
    int rows, cols;
    // Places and the heights expected there.
    std::vector<SampleCase> probes;
};

std::vector<MergeCase> mergeCases() {
    std::vector<MergeCase> v;
    // Two tiles side by side on one lattice: copied post for post.
    v.push_back({"side_by_side",
                 {planeGrid(10, 20, 3, 3, 1), planeGrid(10, 23, 3, 3, 1)},
                 10, 20, 1, 3, 6,
                 {{"west_tile", 9, 21, 9021}, {"east_tile", 8, 25, 8025}, {"between", 8.5, 22.5, 8522.5}}});
    // Overlapping: the later input wins where both have data.
    v.push_back({"later_wins",
                 {filled(10, 20, 3, 3, 1, 1.0), filled(9, 21, 3, 3, 1, 2.0)},
                 10, 20, 1, 4, 4,
                 {{"only_first", 10, 20, 1.0}, {"both", 9, 21, 2.0}, {"only_second", 7, 23, 2.0},
                  {"neither", 7, 20, kNaN}}});
    // No data in the later input does not hide the earlier one's heights.
    {
        HeightGrid holed = filled(10, 20, 3, 3, 1, 2.0);
        holed.at(1, 1) = kNaN;
        v.push_back({"hole_shows_through",
                     {filled(10, 20, 3, 3, 1, 1.0), holed},
                     10, 20, 1, 3, 3,
                     {{"filled", 10, 20, 2.0}, {"hole", 9, 21, 1.0}}});
    }
    // A coarse and a fine grid: the fine spacing, the coarse one interpolated.
    v.push_back({"finest_spacing",
                 {planeGrid(10, 20, 3, 3, 1), planeGrid(12, 22, 3, 3, 0.5)},
                 12, 20, 0.5, 9, 7,
                 {{"coarse_between", 8.5, 20.5, 8520.5}, {"fine", 11.5, 22.5, 11522.5}}});
    // A tile given in 0..360 next to one in -180..180.
    v.push_back({"turned_longitudes",
                 {planeGrid(10, -3, 3, 3, 1), planeGrid(10, 360, 3, 3, 1)},
                 10, -3, 1, 3, 6,
                 {{"west_tile", 9, -2, 9000 - 2}, {"east_tile_as_given", 9, 1, 9360 + 1}}});
    return v;
}

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, OneGridOverAllInputs) {
    const MergeCase& tc = GetParam();
    const HeightGrid m = mergeGrids(tc.inputs);
    EXPECT_NEAR(tc.north, m.north, 1e-9);
    EXPECT_NEAR(tc.west, m.west, 1e-9);
    EXPECT_DOUBLE_EQ(tc.step, m.stepLat);
    EXPECT_DOUBLE_EQ(tc.step, m.stepLng);
    EXPECT_EQ(tc.rows, m.rows);
    EXPECT_EQ(tc.cols, m.cols);
    ASSERT_EQ(static_cast<size_t>(m.rows) * m.cols, m.heights.size());
    for (const SampleCase& p : tc.probes) {
        const double h = sampleBilinear(m, p.lat, p.lng);
        if (std::isnan(p.expected)) {
            EXPECT_TRUE(std::isnan(h)) << p.name << ": " << h;
        } else {
            EXPECT_NEAR(p.expected, h, 1e-9) << p.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, Merge, ::testing::ValuesIn(mergeCases()),
                         [](const ::testing::TestParamInfo<MergeCase>& i) { return std::string(i.param.name); });

}  // namespace
