// The pack's layout for a grid: tiles of 64 x 64 posts, larger ones (the
// smallest that fit) for a grid that would need more tiles than a pack
// indexes, and a grid no pack can hold refused before its heights are read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dem_reader.h"
#include "pack_build.h"
#include "synthetic_dem.h"
#include "terrain_pack.h"

namespace {

uint64_t tilesOf(const qxpack::PackGrid& p) {
    return uint64_t((p.rows + p.tileRows - 1) / p.tileRows) * ((p.cols + p.tileCols - 1) / p.tileCols);
}

HeightGrid globalGrid(int rows, int cols) {
    HeightGrid g;
    g.rows = rows;
    g.cols = cols;
    g.stepLat = 180.0 / rows;
    g.stepLng = 360.0 / cols;
    g.north = 90.0 - g.stepLat / 2;
    g.west = -180.0 + g.stepLng / 2;
    return g;
}

struct LayoutCase {
    const char* name;
    int rows, cols;
    uint32_t side;   // the tile side expected
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PackLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PackLayout, TilesAreTheSmallestThatThePackIndexes) {
    const LayoutCase& tc = GetParam();
    GridStats s;
    s.valid = 1;
    s.min = -9000.0;
    s.max = 11000.0;
    qxpack::PackGrid p;
    ASSERT_EQ("", packGridFor(globalGrid(tc.rows, tc.cols), s, "Earth", &p));
    EXPECT_EQ(std::min<uint32_t>(tc.side, uint32_t(tc.rows)), p.tileRows);
    EXPECT_EQ(std::min<uint32_t>(tc.side, uint32_t(tc.cols)), p.tileCols);
    EXPECT_LE(tilesOf(p), qxpack::kMaxTileCount);
    if (tc.side > kPackTileSide) {
        // Half the side would be too many tiles.
        qxpack::PackGrid half = p;
        half.tileRows = half.tileCols = tc.side / 2;
        EXPECT_GT(tilesOf(half), qxpack::kMaxTileCount);
    }
    EXPECT_EQ("", qxpack::checkGrid(p));
}

INSTANTIATE_TEST_SUITE_P(
    Tool, PackLayout,
    ::testing::Values(LayoutCase{"small", 130, 150, 64}, LayoutCase{"a_row_of_posts", 2, 5000, 64},
                      // 2^22 tiles of 64 x 64 posts exactly.
                      LayoutCase{"the_most_at_64", 2048 * 64, 2048 * 64, 64},
                      LayoutCase{"one_row_of_tiles_more", 2048 * 64 + 1, 2048 * 64, 128},
                      // A global grid of 3 seconds of arc: 93 G posts.
                      LayoutCase{"earth_at_3_arc_seconds", 216000, 432000, 256},
                      LayoutCase{"largest_grid_at_1024", 1 << 21, 2048 * 1024, 1024}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST(PackLayout, AGridNoPackCanHoldIsRefusedWithTheReason) {
    const HeightGrid g = globalGrid(1 << 21, 2048 * 1024 + 1);
    qxpack::PackGrid p;
    const std::string why = packLayoutFor(g, "Earth", &p);
    EXPECT_NE(std::string::npos, why.find("even of 1024 x 1024 posts")) << why;
    EXPECT_NE(std::string::npos, why.find("more than the 4194304 a pack holds")) << why;
}

// A DEM of 2^31 - 1 x 2^30 posts (a virtual raster without a single pixel
// stored) is refused at once, before a pass over its heights that would
// take hours and a row of 16 GiB.
TEST(PackLayout, AGridNoPackCanHoldIsRefusedBeforeItsHeightsAreRead) {
    const auto dir = terraintest::freshFolder("pack_layout_unfit");
    const std::string vrt = (dir / "huge.vrt").string();
    std::ofstream(vrt) << "<VRTDataset rasterXSize=\"2147483647\" rasterYSize=\"1073741824\">\n"
                          "  <SRS>EPSG:4326</SRS>\n"
                          "  <GeoTransform>-180, 1.6763806e-07, 0, 90, 0, -1.6763806e-07</GeoTransform>\n"
                          "  <VRTRasterBand dataType=\"Int16\" band=\"1\"/>\n"
                          "</VRTDataset>\n";
    DemSource source;
    std::string error;
    ASSERT_TRUE(source.open(vrt, 1, &error)) << error;
    GridStats s;
    s.valid = 99;
    const std::string pack = (dir / "huge.qxtp").string();
    EXPECT_FALSE(buildPack(source, "Earth", pack, nullptr, &s, &error));
    EXPECT_NE(std::string::npos, error.find("tiles even of 1024 x 1024 posts")) << error;
    EXPECT_EQ(99u, s.valid) << "no figures of heights never read";
    EXPECT_FALSE(std::filesystem::exists(pack));
}

// Tiles of 256 x 256 posts, as a planet's grid gets them, read back post for
// post, in both forms of tiles.
TEST(PackLayout, APackOfLargerTilesReadsBackWhole) {
    const auto dir = terraintest::freshFolder("pack_layout_large_tiles");
    for (uint32_t version : {qxpack::kFormatVersion, qxpack::kFormatVersionPlain}) {
        qxpack::PackGrid g;
        g.version = version;
        g.body = "Moon";
        g.firstLat = 30.0;
        g.firstLng = 10.0;
        g.latSpacing = g.lngSpacing = 0.01;
        g.rows = 300;
        g.cols = 520;
        g.tileRows = g.tileCols = 256;
        g.heightScale = 0.001;
        std::vector<double> h(size_t(g.rows) * g.cols);
        for (uint32_t r = 0; r < g.rows; ++r)
            for (uint32_t c = 0; c < g.cols; ++c) h[size_t(r) * g.cols + c] = 3.5 * r - 1.25 * c + 0.001 * ((r * 7 + c) % 13);
        const std::string path = (dir / ("v" + std::to_string(version) + ".qxtp")).string();
        std::string error;
        ASSERT_TRUE(qxpack::writePack(path, g, h, &error)) << error;
        qxpack::PackReader pack;
        ASSERT_TRUE(pack.open(path)) << pack.reason();
        EXPECT_EQ(256u, pack.header().grid.tileRows);
        EXPECT_EQ(2u, pack.tilesDown());
        EXPECT_EQ(3u, pack.tilesAcross());
        qxpack::TileCache cache(1u << 20);
        for (uint32_t r : {0u, 1u, 255u, 256u, 299u}) {
            for (uint32_t c : {0u, 255u, 256u, 511u, 512u, 519u}) {
                std::string fault;
                const double got = qxpack::heightAt(pack, cache, g.firstLat - r * g.latSpacing,
                                                    g.firstLng + c * g.lngSpacing, &fault);
                EXPECT_EQ("", fault);
                EXPECT_NEAR(h[size_t(r) * g.cols + c], got, 1e-6) << "version " << version << " post " << r << "," << c;
            }
        }
    }
}

}  // namespace
