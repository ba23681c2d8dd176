// What the writer writes, the reader gives back post for post, whatever the
// tile size against the grid.
#include "pack_files.h"

#include <algorithm>
#include <new>

using namespace packtest;
using qxpack::PackReader;
using qxpack::TileCache;

namespace {

// One case of the round trip: a grid of rows by cols posts cut into tiles of tileRows by tileCols.
// The name ends up in the test's name, so it keeps to letters, digits and underscores, and differs
// from case to case.
struct Shape {
    const char* name;
    uint32_t rows, cols, tileRows, tileCols;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes; it has to stay in the namespace of Shape to be found.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// PackFiles already brings the test fixture, so the parameter comes from WithParamInterface:
// TestWithParam would add a second ::testing::Test base.
class RoundTrip : public PackFiles, public ::testing::WithParamInterface<Shape> {};

TEST_P(RoundTrip, EveryPostReadsBackAsWritten) {
    const Shape s = GetParam();
    qxpack::PackGrid g = patchGrid(s.rows, s.cols, s.tileRows, s.tileCols);
    std::vector<double> h = postHeights(g);
    // A hole at the last post: edge tiles hold padding and a real gap.
    h.back() = std::nan("");
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;

    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    const qxpack::PackHeader& hd = pack.header();
    EXPECT_EQ(hd.grid.body, "Moon");
    EXPECT_EQ(hd.grid.rows, s.rows);
    EXPECT_EQ(hd.grid.cols, s.cols);
    // Widened before multiplying, so that the product is taken in 64 bits. A 7 x 9 grid in 3 x 4
    // tiles gives 3 down and 3 across, 9 tiles.
    EXPECT_EQ(hd.tileCount, uint64_t(pack.tilesDown()) * pack.tilesAcross());
    // The highest post is expected in the south-west corner and the lowest in the north-east one.
    // The hole sits in the south-east corner, so leaving it out must not move either extreme.
    EXPECT_NEAR(hd.maxHeight, postHeight(s.rows - 1, 0), 1e-9);
    EXPECT_NEAR(hd.minHeight, postHeight(0, s.cols - 1), 1e-9);

    TileCache cache(1 << 20);
    for (uint32_t r = 0; r < s.rows; ++r)
        for (uint32_t c = 0; c < s.cols; ++c) {
            // Worked out from the grid's own origin and spacing, so each query falls on a post and
            // no neighbour should weigh in. The posts beside the hole must still give their
            // heights: a NaN there fails EXPECT_NEAR.
            const double lat = g.firstLat - r * g.latSpacing, lng = g.firstLng + c * g.lngSpacing;
            const double got = qxpack::heightAt(pack, cache, lat, lng);
            if (r == s.rows - 1 && c == s.cols - 1)
                EXPECT_TRUE(std::isnan(got)) << "the hole at the last post";
            else
                EXPECT_NEAR(got, postHeight(r, c), 1e-9) << "post " << r << "," << c;
        }
}

// The shapes cover a tile larger than the grid (5 x 7 in 16 x 16), an exact fit (6 x 8 in 3 x 4),
// last tiles with one row or column of real posts (7 x 9 in 3 x 4), tiles of just four posts, and
// tiles a single column wide.
INSTANTIATE_TEST_SUITE_P(TileShapes, RoundTrip,
                         ::testing::Values(Shape{"one_tile", 5, 7, 16, 16},
                                           Shape{"tiles_divide_grid", 6, 8, 3, 4},
                                           Shape{"edge_tiles_padded", 7, 9, 3, 4},
                                           Shape{"smallest_tiles", 3, 4, 2, 2},
                                           Shape{"tall_thin_tiles", 9, 5, 9, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackFiles, TilesWithoutDataAreLeftOutAndReadAsNoData) {
    qxpack::PackGrid g = patchGrid(4, 8, 4, 4);
    g.version = qxpack::kFormatVersionPlain;   // tiles of a known size
    std::vector<double> h = postHeights(g);
    // Empties columns 4 to 7, which are the whole of tile 1: the 4 x 8 grid makes two 4 x 4 tiles
    // side by side. A single post with a height would make the tile count as data.
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 4; c < 8; ++c) h[r * 8 + c] = std::nan("");
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;
    // Header, one tile of 16 posts, and an index of two entries.
    EXPECT_EQ(fs::file_size(path("p.qxtp")), qxpack::kHeaderSize + 16 * 4 + 2 * qxpack::kIndexEntrySize);

    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    // Filled with 7 beforehand, so a readTile that reports success without touching the buffer is
    // caught below.
    std::vector<int32_t> posts(pack.tilePosts(), 7);
    std::string why;
    ASSERT_TRUE(pack.readTile(1, posts.data(), &why)) << why;
    for (int32_t v : posts) EXPECT_EQ(v, qxpack::kNoDataStored);
}

TEST_F(PackFiles, WriterFeedsTheSourceOneTileWindowAtATime) {
    qxpack::PackGrid g = patchGrid(5, 7, 2, 3);
    struct Asked {
        uint32_t row0, col0, rows, cols;
    };
    std::vector<Asked> asked;
    std::vector<uint64_t> progress;
    // The source gets a window's first row and column and its size, and fills out row by row. The
    // stride is the window's own cols, not the tile's width: at the east edge a row is 1 post
    // long, not 3.
    auto source = [&](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out, std::string*) {
        asked.push_back({row0, col0, rows, cols});
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) out[r * cols + c] = postHeight(row0 + r, col0 + c);
        return true;
    };
    std::string error;
    // 5 x 7 posts in 2 x 3 tiles make 3 x 3 = 9 tiles. Progress is to be reported once per tile,
    // counting up to 9, with the total known from the first call.
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, source, &error,
                                  [&](uint64_t done, uint64_t total) {
                                      EXPECT_EQ(total, 9u);
                                      progress.push_back(done);
                                  }))
        << error;
    // An ASSERT, since the loop below indexes asked up to 8 and would run past its end if fewer
    // windows had been requested.
    ASSERT_EQ(asked.size(), 9u);
    // Tile rows north to south, each west to east; edge windows clipped to the grid.
    const Asked expected[] = {{0, 0, 2, 3}, {0, 3, 2, 3}, {0, 6, 2, 1}, {2, 0, 2, 3}, {2, 3, 2, 3},
                              {2, 6, 2, 1}, {4, 0, 1, 3}, {4, 3, 1, 3}, {4, 6, 1, 1}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(asked[i].row0, expected[i].row0) << i;
        EXPECT_EQ(asked[i].col0, expected[i].col0) << i;
        EXPECT_EQ(asked[i].rows, expected[i].rows) << i;
        EXPECT_EQ(asked[i].cols, expected[i].cols) << i;
    }
    EXPECT_EQ(progress, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// One way to spoil a valid 4 x 4 grid and its 16 heights. The change is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct BadWrite {
    const char* name;
    void (*change)(qxpack::PackGrid&, std::vector<double>&);
    const char* reasonPart;
};

void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.name; }

class WriterRefuses : public PackFiles, public ::testing::WithParamInterface<BadWrite> {};

TEST_P(WriterRefuses, WithAReasonAndLeavesTheOldPackInPlace) {
    const BadWrite& b = GetParam();
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    std::vector<double> h = postHeights(g);
    // Three bytes stand for the older pack; they need not be a valid one, as they are only
    // compared afterwards.
    writeBytes("p.qxtp", {1, 2, 3});
    // Applied after the heights were made, so a case that changes the grid's size must resize the
    // heights too, or their count would be wrong as well.
    b.change(g, h);
    std::string error;
    EXPECT_FALSE(qxpack::writePack(path("p.qxtp"), g, h, &error));
    EXPECT_NE(error.find(b.reasonPart), std::string::npos) << error;
    EXPECT_EQ(bytesOf("p.qxtp"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(path("p.qxtp.part")));
}

// Each case should trip just the check it names. For past_the_pole the last row lies at 89 - 3 x
// 60 = -91 degrees; for over_360 four columns of 100 degrees make 400, though first and last post
// are only 300 apart; h[5] in rows of four is row 1, column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterRefuses,
    ::testing::Values(
        BadWrite{"empty_body", [](qxpack::PackGrid& g, std::vector<double>&) { g.body.clear(); }, "body name"},
        BadWrite{"long_body", [](qxpack::PackGrid& g, std::vector<double>&) { g.body.assign(64, 'x'); }, "longer than 63"},
        BadWrite{"one_row", [](qxpack::PackGrid& g, std::vector<double>& h) { g.rows = 1; h.resize(4); }, "at least 2"},
        BadWrite{"zero_spacing", [](qxpack::PackGrid& g, std::vector<double>&) { g.lngSpacing = 0; }, "spacing"},
        BadWrite{"nan_first_lat", [](qxpack::PackGrid& g, std::vector<double>&) { g.firstLat = std::nan(""); }, "finite"},
        BadWrite{"past_the_pole", [](qxpack::PackGrid& g, std::vector<double>&) { g.firstLat = 89.0; g.latSpacing = 60; }, "poles"},
        BadWrite{"over_360", [](qxpack::PackGrid& g, std::vector<double>&) { g.lngSpacing = 100; }, "360"},
        BadWrite{"huge_tile", [](qxpack::PackGrid& g, std::vector<double>&) { g.tileCols = 1025; }, "tile size"},
        BadWrite{"one_post_tiles", [](qxpack::PackGrid& g, std::vector<double>&) { g.tileRows = g.tileCols = 1; },
                 "a tile of 1 posts is too small"},
        BadWrite{"tiles_of_three_posts", [](qxpack::PackGrid& g, std::vector<double>&) { g.tileRows = 1, g.tileCols = 3; },
                 "a tile of 3 posts is too small"},
        BadWrite{"zero_scale", [](qxpack::PackGrid& g, std::vector<double>&) { g.heightScale = 0; }, "scale"},
        BadWrite{"height_beyond_scale", [](qxpack::PackGrid&, std::vector<double>& h) { h[5] = 3e8; }, "row 1, column 1"},
        BadWrite{"too_few_heights", [](qxpack::PackGrid&, std::vector<double>& h) { h.pop_back(); }, "15 heights"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackFiles, WritingOverAnOlderPackReplacesItWhole) {
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    writeBytes("p.qxtp", {1, 2, 3});
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    EXPECT_FALSE(fs::exists(path("p.qxtp.part")));
    qxpack::PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    qxpack::TileCache cache(1 << 20);
    // Post (1, 1) is the last one of the first 2 x 2 tile, so its height can only come from the
    // new pack's tile data.
    EXPECT_NEAR(qxpack::heightAt(pack, cache, g.firstLat - g.latSpacing, g.firstLng + g.lngSpacing), postHeight(1, 1),
                1e-6);
}

TEST_F(PackFiles, APackThatCannotTakeItsPlaceLeavesWhatStandsThere) {
    // A folder stands where the pack would go: it stays as it is, with what
    // is in it, and the new pack's partial file is gone.
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    // A file cannot be renamed over a folder, so the write fails at its last step, after the tiles
    // are done. The folder must exist before the file inside it is written.
    fs::create_directories(path("p.qxtp"));
    writeBytes("p.qxtp/keep", {7});
    std::string error;
    EXPECT_FALSE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(bytesOf("p.qxtp/keep"), (std::vector<uint8_t>{7}));
    EXPECT_FALSE(fs::exists(path("p.qxtp.part")));
}

TEST_F(PackFiles, SourceGivingUpStopsTheWriteWithItsReason) {
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    int calls = 0;
    auto source = [&](uint32_t, uint32_t, uint32_t, uint32_t, double* out, std::string* error) {
        out[0] = 1.0;
        // Gives up on the third of four windows, when two tiles have already been taken, so there
        // is a partial file to clean up.
        if (++calls == 3) {
            *error = "input.tif: read failed";
            return false;
        }
        return true;
    };
    std::string error;
    EXPECT_FALSE(qxpack::writePack(path("p.qxtp"), g, source, &error));
    // Compared whole, not searched for a part: the source's own words must come through with
    // nothing added. The count of calls shows that the fourth window is never asked for.
    EXPECT_EQ(error, "input.tif: read failed");
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(fs::exists(path("p.qxtp")));
    EXPECT_FALSE(fs::exists(path("p.qxtp.part")));
}

// Out of memory while reading the source's window (or the writer's own
// blocks): a reason a user can act on, not an empty one, and no pack or
// scratch file left, an older pack kept as it was.
TEST_F(PackFiles, RunningOutOfMemoryStopsTheWriteWithAReason) {
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    // Taken after a successful write, so the comparison at the end is against the bytes of a real
    // pack.
    const std::vector<uint8_t> before = bytesOf("p.qxtp");
    int calls = 0;
    auto source = [&](uint32_t, uint32_t, uint32_t rows, uint32_t cols, double* out, std::string*) -> bool {
        std::fill(out, out + rows * cols, 1.0);
        // Thrown from inside the writer's call to the source, on the second of four windows.
        // writePack has to turn it into a false return with a reason; an exception that got out
        // would fail the test.
        if (++calls == 2) throw std::bad_alloc();
        return true;
    };
    EXPECT_FALSE(qxpack::writePack(path("p.qxtp"), g, source, &error));
    EXPECT_EQ(calls, 2);
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
    EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
    EXPECT_EQ(bytesOf("p.qxtp"), before);
    EXPECT_FALSE(fs::exists(path("p.qxtp.part")));
}

}  // namespace
