// The height between the posts: bilinear, no data where a needed post has
// none, nothing outside the grid, longitudes wrapping, and grids closed over
// the poles.
#include "pack_files.h"

#include <ostream>

using namespace packtest;
using qxpack::PackGrid;
using qxpack::PackReader;
using qxpack::TileCache;

namespace {

const double kNaN = std::nan("");

// A small pack, written and opened, asked through one cache.
class Heights : public PackFiles {
protected:
    void make(const PackGrid& g, const std::vector<double>& h) {
        std::string error;
        ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;
        ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    }
    double at(double lat, double lng) { return qxpack::heightAt(pack, cache, lat, lng); }

    PackReader pack;
    TileCache cache{1 << 20};
};

// 5 x 5 posts in tiles of 2 x 2, so that cells straddle tiles; post (r, c)
// at latitude 10 - 0.5 r, longitude 20 + 0.25 c, height 37.5 r - 3.1 c.
struct Between {
    const char* why;
    double row, col;   // fractional place in posts
};

void PrintTo(const Between& b, std::ostream* os) { *os << b.why; }

const Between kBetween[] = {
    {"on a post", 1, 1},
    {"middle of a cell", 0.5, 0.5},
    {"a quarter into a cell", 2.25, 3.75},
    {"cell across four tiles", 1.5, 1.5},
    {"on the last row, between columns", 4, 2.5},
    {"on the last column, between rows", 3.5, 4},
    {"the last post", 4, 4},
};

class Bilinear : public Heights, public ::testing::WithParamInterface<Between> {};

TEST_P(Bilinear, HeightIsTheWeightedMeanOfTheFourPosts) {
    const Between& b = GetParam();
    PackGrid g = patchGrid(5, 5, 2, 2);
    make(g, postHeights(g));
    // The heights are linear in row and column, so bilinear gives them back.
    const double expected = 37.5 * b.row - 3.1 * b.col;
    EXPECT_NEAR(at(10.0 - 0.5 * b.row, 20.0 + 0.25 * b.col), expected, 1e-6) << b.why;
}

INSTANTIATE_TEST_SUITE_P(Places, Bilinear, ::testing::ValuesIn(kBetween));

TEST_F(Heights, BetweenPostsTheHeightIsLinearNotTheSurfacesCurve) {
    // Rows of 10 r^2 m: a quarter of the way from row 1 (10 m) to row 2
    // (40 m) is 17.5 m, where the curve itself would give 15.625 m.
    PackGrid g = patchGrid(4, 4, 4, 4);
    std::vector<double> h(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) h[r * 4 + c] = r * r * 10.0;
    make(g, h);
    EXPECT_NEAR(at(10.0 - 0.5 * 1.25, 20.0 + 0.25 * 1.5), 17.5, 1e-9);
}

struct Hole {
    const char* why;
    double row, col;
    bool data;
};

void PrintTo(const Hole& h, std::ostream* os) { *os << h.why; }

// Post (2, 2) has no data.
const Hole kHoles[] = {
    {"the post itself", 2, 2, false},
    {"a cell it is a corner of", 1.5, 2.5, false},
    {"between it and its east neighbour", 2, 2.5, false},
    {"a cell north-west of it, on the row above", 1, 1.5, true},
    {"on the line through its neighbours above", 1, 2, true},
    {"on its column but beside it", 3, 2, true},
    {"on its row two posts away", 2, 0.5, true},
    {"a cell that does not touch it", 3.5, 0.5, true},
};

class NoDataPost : public Heights, public ::testing::WithParamInterface<Hole> {};

TEST_P(NoDataPost, OnlyPlacesThatNeedItHaveNoData) {
    const Hole& c = GetParam();
    PackGrid g = patchGrid(5, 5, 2, 2);
    std::vector<double> h = postHeights(g);
    h[2 * 5 + 2] = kNaN;
    make(g, h);
    const double got = at(10.0 - 0.5 * c.row, 20.0 + 0.25 * c.col);
    if (c.data)
        EXPECT_NEAR(got, 37.5 * c.row - 3.1 * c.col, 1e-6) << c.why;
    else
        EXPECT_TRUE(std::isnan(got)) << c.why << ": " << got;
}

INSTANTIATE_TEST_SUITE_P(Places, NoDataPost, ::testing::ValuesIn(kHoles));

TEST_F(Heights, APostsPlaceALastBitOffItNeedsNoOtherPost) {
    // Places of posts beside the post (2, 2) without data, as they come back
    // from a point in space: a last bit off the post, toward the hole.
    PackGrid g = patchGrid(5, 5, 2, 2);
    std::vector<double> h = postHeights(g);
    h[2 * 5 + 2] = kNaN;
    make(g, h);
    const double bit = 1e-13;
    EXPECT_NEAR(at(9.0, 20.25 + bit), postHeight(2, 1), 1e-6) << "east of the post";
    EXPECT_NEAR(at(9.0 + bit, 20.25 + bit), postHeight(2, 1), 1e-6) << "north-east of it";
    EXPECT_NEAR(at(8.5 + bit, 20.5), postHeight(3, 2), 1e-6) << "north of the post below it";
    EXPECT_TRUE(std::isnan(at(9.0 + bit, 20.5 - bit))) << "the post without data itself";
}

struct Outside {
    const char* why;
    double lat, lng;
};

void PrintTo(const Outside& o, std::ostream* os) { *os << o.why; }

// The patch's posts span latitudes 8 to 10 and longitudes 20 to 21.
const Outside kOutside[] = {
    {"north of the first row", 10.001, 20.5},
    {"south of the last row", 7.999, 20.5},
    {"west of the first column", 9.0, 19.999},
    {"east of the last column", 9.0, 21.001},
    {"half a pixel north, inside the first pixel", 10.2, 20.5},
    {"the other side of the body", -9.0, 200.5},
    {"a latitude beyond the pole", 90.5, 20.5},
    {"a latitude that is not a number", kNaN, 20.5},
    {"a longitude that is not a number", 9.0, kNaN},
    {"an infinite longitude", 9.0, HUGE_VAL},
};

class OutsideTheGrid : public Heights, public ::testing::WithParamInterface<Outside> {};

TEST_P(OutsideTheGrid, HasNoData) {
    const Outside& o = GetParam();
    PackGrid g = patchGrid(5, 5, 2, 2);
    make(g, postHeights(g));
    EXPECT_TRUE(std::isnan(at(o.lat, o.lng))) << o.why;
    // Inside, close by, there is data: the grid is where it should be.
    EXPECT_FALSE(std::isnan(at(9.0, 20.5)));
}

INSTANTIATE_TEST_SUITE_P(Places, OutsideTheGrid, ::testing::ValuesIn(kOutside));

TEST_F(Heights, APlaceALastBitOutsideAnOuterPostIsOnIt) {
    // The rounding of a post's place on its way through a point in space,
    // not a place outside the grid.
    PackGrid g = patchGrid(5, 5, 2, 2);
    make(g, postHeights(g));
    const double bit = 1e-13;
    EXPECT_NEAR(at(10.0 + bit, 20.5), postHeight(0, 2), 1e-6);
    EXPECT_NEAR(at(8.0 - bit, 20.5), postHeight(4, 2), 1e-6);
    EXPECT_NEAR(at(9.0, 20.0 - bit), postHeight(2, 0), 1e-6);
    EXPECT_NEAR(at(9.0, 21.0 + bit), postHeight(2, 4), 1e-6);
    // A thousandth of a post beyond is outside.
    EXPECT_TRUE(std::isnan(at(10.0 + 0.0005, 20.5)));
    EXPECT_TRUE(std::isnan(at(9.0, 20.0 - 0.00025)));
}

TEST_F(Heights, AnyLongitudeNamesTheSamePlaceAsItselfPlusOrMinus360) {
    PackGrid g = patchGrid(5, 5, 2, 2);
    make(g, postHeights(g));
    const double h = at(9.1, 20.3);
    ASSERT_FALSE(std::isnan(h));
    for (double turns : {-3.0, -1.0, 1.0, 2.0}) EXPECT_NEAR(at(9.1, 20.3 + 360.0 * turns), h, 1e-9) << turns;
}

// A whole body: 8 columns of 45 degrees, pixel centres from -157.5; 4 rows of
// 45 degrees from 67.5 (pixels from 90 to -90). Column c, row r: 100 r + c.
PackGrid globalGrid() {
    PackGrid g;
    g.body = "Mars";
    g.firstLat = 67.5;
    g.firstLng = -157.5;
    g.latSpacing = 45.0;
    g.lngSpacing = 45.0;
    g.rows = 4;
    g.cols = 8;
    g.tileRows = 3;
    g.tileCols = 3;
    g.heightScale = 0.5;
    g.heightOffset = 0.0;
    return g;
}

std::vector<double> globalHeights() {
    std::vector<double> h(32);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) h[r * 8 + c] = 100.0 * r + c;
    return h;
}

struct Wrap {
    const char* why;
    double lat, lng;
    double expected;
};

void PrintTo(const Wrap& w, std::ostream* os) { *os << w.why; }

const Wrap kWraps[] = {
    {"at 180: halfway between the last column and the first", 22.5, 180.0, 100 + 3.5},
    {"at -180, the same place", 22.5, -180.0, 100 + 3.5},
    {"at 540, the same place", 22.5, 540.0, 100 + 3.5},
    {"a quarter past the last column", 22.5, 157.5 + 11.25, 100 + 7 * 0.75 + 0 * 0.25},
    {"on the first column", 22.5, -157.5, 100},
    {"on the last column", -22.5, 157.5, 207},
    {"in between, no wrap", -22.5, 0.0, 200 + 3.5},
};

class Wrapping : public Heights, public ::testing::WithParamInterface<Wrap> {};

TEST_P(Wrapping, TheLastColumnsEastNeighbourIsTheFirst) {
    const Wrap& w = GetParam();
    make(globalGrid(), globalHeights());
    EXPECT_NEAR(at(w.lat, w.lng), w.expected, 1e-9) << w.why;
}

INSTANTIATE_TEST_SUITE_P(Places, Wrapping, ::testing::ValuesIn(kWraps));

TEST_F(Heights, AGridClosedOverThePolesHasOneHeightAtEachPole) {
    make(globalGrid(), globalHeights());
    // The mean of the outer rows: 3.5 in the north, 303.5 in the south.
    EXPECT_DOUBLE_EQ(pack.header().northPole, 3.5);
    EXPECT_DOUBLE_EQ(pack.header().southPole, 303.5);
    for (double lng : {-180.0, -60.0, 0.0, 33.3, 179.9}) {
        EXPECT_DOUBLE_EQ(at(90.0, lng), 3.5) << lng;
        EXPECT_DOUBLE_EQ(at(-90.0, lng), 303.5) << lng;
    }
}

TEST_F(Heights, BetweenTheOuterRowAndThePoleTheHeightRunsLinearly) {
    make(globalGrid(), globalHeights());
    // At 0 degrees east (between columns 3 and 4: 3.5 on row 0) the row and
    // the pole's height are both 3.5; at -157.5 (column 0: 0 m) it runs
    // from 0 m at 67.5 to 3.5 m at 90.
    EXPECT_NEAR(at(78.75, -157.5), 1.75, 1e-9);
    EXPECT_NEAR(at(67.5 + 22.5 * 0.25, -157.5), 0.875, 1e-9);
    // Continuous where it meets the grid.
    EXPECT_NEAR(at(67.5 + 1e-9, 112.5), at(67.5, 112.5), 1e-6);
    // South: column 7 of row 3 is 307 m, the pole 303.5 m.
    EXPECT_NEAR(at(-78.75, 157.5), (307 + 303.5) / 2, 1e-9);
}

TEST_F(Heights, AGridOfOneHeightHasThatHeightAtThePoles) {
    // 360 times 12.3 summed in doubles is not 360 * 12.3: the mean must
    // still be a height the pack holds, or the reader would refuse the pack.
    PackGrid g = globalGrid();
    g.cols = 360;
    g.lngSpacing = 1.0;
    g.firstLng = -179.5;
    g.heightScale = 0.1;
    make(g, std::vector<double>(4 * 360, 12.3));
    EXPECT_EQ(pack.header().northPole, pack.header().maxHeight);
    EXPECT_EQ(at(90.0, 10.0), at(45.0, 10.0));
    EXPECT_EQ(at(-90.0, 10.0), at(45.0, 10.0));
}

TEST_F(Heights, APoleHeightOutsideThePacksRangeIsRefused) {
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), globalGrid(), globalHeights(), &error)) << error;
    for (double pole : {-0.5, 307.5, 1e6}) {
        std::vector<uint8_t> b = bytesOf("p.qxtp");
        qxpack::putF64(&b[qxpack::at::southPole], pole);
        resealHeader(b);
        writeBytes("bad.qxtp", b);
        PackReader bad;
        EXPECT_FALSE(bad.open(path("bad.qxtp"))) << pole;
        EXPECT_NE(bad.reason().find("outside the height range"), std::string::npos) << bad.reason();
    }
}

TEST_F(Heights, AHoleInTheOuterRowLeavesThePoleWithoutData) {
    std::vector<double> h = globalHeights();
    h[5] = kNaN;  // row 0
    make(globalGrid(), h);
    EXPECT_TRUE(std::isnan(pack.header().northPole));
    EXPECT_TRUE(std::isnan(at(90.0, 0.0)));
    EXPECT_TRUE(std::isnan(at(80.0, -157.5)));
    EXPECT_DOUBLE_EQ(at(-90.0, 0.0), 303.5);
}

TEST_F(Heights, AGridThatDoesNotGoRoundTheBodyIsNotClosedAtThePole) {
    PackGrid g = globalGrid();
    g.cols = 7;  // 315 degrees
    std::vector<double> h(28, 5.0);
    make(g, h);
    EXPECT_TRUE(std::isnan(pack.header().northPole));
    EXPECT_TRUE(std::isnan(at(80.0, -157.5)));
    EXPECT_TRUE(std::isnan(at(90.0, 0.0)));
    // And does not wrap: beyond the last column there is nothing.
    EXPECT_TRUE(std::isnan(at(22.5, 150.0)));
}

TEST_F(Heights, ARowOfPostsOnThePoleIsUsedAsItStands) {
    PackGrid g = globalGrid();
    g.firstLat = 90.0;
    g.rows = 5;  // 90 to -90 in steps of 45
    std::vector<double> h(40);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c) h[r * 8 + c] = 100.0 * r + c;
    make(g, h);
    EXPECT_TRUE(std::isnan(pack.header().northPole));
    EXPECT_DOUBLE_EQ(at(90.0, -157.5), 0.0);
    EXPECT_DOUBLE_EQ(at(-90.0, -157.5 + 45.0), 401.0);
    EXPECT_NEAR(at(67.5, -157.5), 50.0, 1e-9);
}

}  // namespace
