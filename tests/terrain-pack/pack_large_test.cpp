// Packs past 4 GiB: tiles and the index at offsets beyond 32 bits, read in
// this process whatever its word size (a sparse file: only the pages
// written take room on disk).
#include "pack_files.h"

#include <ostream>

using namespace packtest;

namespace {

namespace at = qxpack::at;

struct Far {
    const char* name;
    uint64_t tilesAt;   // where the first tile goes
    bool indexAfter;    // the index after the tiles (else right after the header)
};

void PrintTo(const Far& f, std::ostream* os) { *os << f.name; }

const Far kFar[] = {
    {"tiles_past_4_gib", (uint64_t(5) << 30) + 12345, false},
    {"tiles_and_index_past_4_gib", (uint64_t(5) << 30), true},
    {"tiles_either_side_of_4_gib", (uint64_t(4) << 30) - 40, true},
};

class FarPack : public PackFiles, public ::testing::WithParamInterface<Far> {};

TEST_P(FarPack, EveryPostReadsBackFromBeyond4GiB) {
    const Far& f = GetParam();
    qxpack::PackGrid g = patchGrid(6, 6, 4, 4);
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("near.qxtp"), g, postHeights(g), &error)) << error;
    ASSERT_TRUE(relocatePack(bytesOf("near.qxtp"), path("far.qxtp"), f.tilesAt, f.indexAfter));
    ASSERT_GT(fs::file_size(path("far.qxtp")), uint64_t(4) << 30);

    qxpack::PackReader pack;
    ASSERT_TRUE(pack.open(path("far.qxtp"))) << pack.reason();
    qxpack::TileCache cache(1 << 16);
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t c = 0; c < 6; ++c) {
            std::string fault;
            EXPECT_NEAR(qxpack::heightAt(pack, cache, 10.0 - 0.5 * r, 20.0 + 0.25 * c, &fault), postHeight(r, c), 1e-9)
                << r << "," << c << " " << fault;
        }
    EXPECT_EQ(cache.reads(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarPack, ::testing::ValuesIn(kFar),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
