// What the reader refuses, and why: every damage to a pack is found before
// a height is given out (or, for a tile, when the tile is read), with a
// reason naming it.
#include "pack_files.h"

#include <ostream>

using namespace packtest;
using qxpack::PackFault;
using qxpack::PackReader;

namespace {

namespace at = qxpack::at;

// The pack every case starts from: 4 x 4 posts in 4 tiles of 2 x 2, so
// header (256 bytes), tiles of 16 bytes at 256, 272, 288, 304, index at 320,
// 384 bytes.
constexpr size_t kIndexAt = 320;
constexpr size_t kFileSize = 384;

void resealIndex(std::vector<uint8_t>& b) {
    const uint64_t count = qxpack::getU64(&b[at::tileCount]);
    const uint64_t index = qxpack::getU64(&b[at::indexOffset]);
    qxpack::putU32(&b[at::indexCrc], qxpack::crc32(&b[size_t(index)], size_t(count) * qxpack::kIndexEntrySize));
    resealHeader(b);
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
    PackFault fault;
    const char* reasonPart;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

const Damage kDamages[] = {
    {"empty_file", [](std::vector<uint8_t>& b) { b.clear(); }, PackFault::Foreign, "not a terrain pack"},
    {"magic_cut_short", [](std::vector<uint8_t>& b) { b.resize(2); }, PackFault::Truncated, "inside the pack header"},
    {"header_cut_short", [](std::vector<uint8_t>& b) { b.resize(100); }, PackFault::Truncated, "100 of 256 bytes"},
    {"wrong_magic", [](std::vector<uint8_t>& b) { b[0] = 'G'; }, PackFault::Foreign, "not a terrain pack"},
    {"a_png", [](std::vector<uint8_t>& b) { b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }, PackFault::Foreign, "QXTP"},
    {"future_version",
     [](std::vector<uint8_t>& b) { qxpack::putU32(&b[at::version], 2); },
     PackFault::BadVersion, "format version 2"},
    {"future_version_cut_short",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[at::version], 7);
         b.resize(40);
     },
     PackFault::BadVersion, "format version 7"},
    {"header_checksum", [](std::vector<uint8_t>& b) { b[at::body] = 'N'; }, PackFault::BadHeader, "checksum"},
    {"header_size",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[at::headerSize], 512);
         resealHeader(b);
     },
     PackFault::BadHeader, "header size"},
    {"sample_type",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[at::sampleType], 2);
         resealHeader(b);
     },
     PackFault::BadHeader, "sample type 2"},
    {"unknown_flags",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[at::flags], 1);
         resealHeader(b);
     },
     PackFault::BadHeader, "flags"},
    {"body_name_unterminated",
     [](std::vector<uint8_t>& b) {
         for (size_t i = 0; i < 64; ++i) b[at::body + i] = 'x';
         resealHeader(b);
     },
     PackFault::BadHeader, "not terminated"},
    {"one_row",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[at::rows], 1);
         resealHeader(b);
     },
     PackFault::BadHeader, "at least 2 rows"},
    {"spacing_not_a_number",
     [](std::vector<uint8_t>& b) {
         qxpack::putF64(&b[at::latSpacing], std::nan(""));
         resealHeader(b);
     },
     PackFault::BadHeader, "spacing"},
    {"height_range_upside_down",
     [](std::vector<uint8_t>& b) {
         qxpack::putF64(&b[at::minHeight], 1e6);
         resealHeader(b);
     },
     PackFault::BadHeader, "height range"},
    {"pole_height_on_a_patch",
     [](std::vector<uint8_t>& b) {
         qxpack::putF64(&b[at::northPole], 5.0);
         resealHeader(b);
     },
     PackFault::BadHeader, "pole"},
    {"tile_count",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[at::tileCount], 5);
         resealHeader(b);
     },
     PackFault::BadHeader, "tile count 5"},
    {"index_past_the_end",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[at::indexOffset], kFileSize - 16);
         resealHeader(b);
     },
     PackFault::Truncated, "inside the tile index"},
    {"index_far_past_4_gib",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[at::indexOffset], uint64_t(1) << 40);
         resealHeader(b);
     },
     PackFault::Truncated, "inside the tile index"},
    {"index_offset_wraps_round",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[at::indexOffset], UINT64_MAX - 8);
         resealHeader(b);
     },
     PackFault::Truncated, "inside the tile index"},
    {"index_in_the_header",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[at::indexOffset], 100);
         resealHeader(b);
     },
     PackFault::BadIndex, "overlaps the header"},
    {"file_cut_short", [](std::vector<uint8_t>& b) { b.resize(kFileSize - 30); }, PackFault::Truncated, "inside the tile index"},
    {"index_checksum", [](std::vector<uint8_t>& b) { b[kIndexAt + 12] ^= 1; }, PackFault::BadIndex, "index's checksum"},
    {"tile_past_the_end",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[kIndexAt + 16], kFileSize - 10);
         resealIndex(b);
     },
     PackFault::Truncated, "tile 1 lies past the end"},
    {"tile_far_past_4_gib",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[kIndexAt + 32], (uint64_t(1) << 32) + 256);
         resealIndex(b);
     },
     PackFault::Truncated, "tile 2 lies past the end"},
    {"tile_offset_wraps_round",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[kIndexAt + 32], UINT64_MAX - 4);
         resealIndex(b);
     },
     PackFault::Truncated, "tile 2 lies past the end"},
    {"tile_length",
     [](std::vector<uint8_t>& b) {
         qxpack::putU32(&b[kIndexAt + 16 + 8], 32);
         resealIndex(b);
     },
     PackFault::BadIndex, "tile 1 is 32 bytes long, not 16"},
    {"tile_in_the_header",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[kIndexAt + 48], 200);
         resealIndex(b);
     },
     PackFault::BadIndex, "tile 3 overlaps"},
    {"tile_on_the_index",
     [](std::vector<uint8_t>& b) {
         qxpack::putU64(&b[kIndexAt + 48], kIndexAt + 8);
         resealIndex(b);
     },
     PackFault::BadIndex, "tile 3 overlaps"},
};

class Refused : public PackFiles, public ::testing::WithParamInterface<Damage> {};

TEST_P(Refused, WithItsFaultAndAReasonNamingTheFile) {
    const Damage& d = GetParam();
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    ASSERT_TRUE(qxpack::writePack(path("good.qxtp"), g, postHeights(g), &error)) << error;
    std::vector<uint8_t> bytes = bytesOf("good.qxtp");
    ASSERT_EQ(bytes.size(), kFileSize);
    d.apply(bytes);
    writeBytes("bad.qxtp", bytes);

    PackReader pack;
    EXPECT_FALSE(pack.open(path("bad.qxtp")));
    EXPECT_EQ(int(pack.fault()), int(d.fault)) << pack.reason();
    EXPECT_NE(pack.reason().find(d.reasonPart), std::string::npos) << pack.reason();
    EXPECT_NE(pack.reason().find("bad.qxtp"), std::string::npos) << pack.reason();
    EXPECT_FALSE(pack.isOpen());
    qxpack::TileCache cache(1 << 16);
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 9.0, 20.5)));
    std::vector<int32_t> posts(4);
    std::string why;
    EXPECT_FALSE(pack.readTile(0, posts.data(), &why));
}

INSTANTIATE_TEST_SUITE_P(Damages, Refused, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackFiles, AMissingPackIsMissing) {
    PackReader pack;
    EXPECT_FALSE(pack.open(path("none.qxtp")));
    EXPECT_EQ(pack.fault(), PackFault::Missing);
    EXPECT_NE(pack.reason().find("none.qxtp: no such file"), std::string::npos) << pack.reason();
}

TEST_F(PackFiles, ABadTileIsFoundWhenReadAndOnlyItsPlacesLoseTheirData) {
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    std::vector<uint8_t> bytes = bytesOf("p.qxtp");
    bytes[272 + 5] ^= 0x40;  // a post of tile 1 (rows 0-1, columns 2-3)
    writeBytes("p.qxtp", bytes);

    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    EXPECT_FALSE(pack.readTile(1, posts.data(), &why));
    EXPECT_NE(why.find("tile 1's checksum does not match"), std::string::npos) << why;
    EXPECT_TRUE(pack.readTile(0, posts.data(), &why)) << why;

    qxpack::TileCache cache(1 << 16);
    std::string fault;
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 10.0, 20.5, &fault)));  // row 0, column 2
    EXPECT_NE(fault.find("checksum"), std::string::npos) << fault;
    fault.clear();
    EXPECT_NEAR(qxpack::heightAt(pack, cache, 9.5, 20.0, &fault), postHeight(1, 0), 1e-9);
    EXPECT_NEAR(qxpack::heightAt(pack, cache, 9.0, 20.75, &fault), postHeight(2, 3), 1e-9);
    EXPECT_EQ(fault, "");
    // Asked again, the bad tile stays bad (from the cache, not read again).
    const uint64_t reads = cache.reads();
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 10.0, 20.5)));
    EXPECT_EQ(cache.reads(), reads);
}

TEST_F(PackFiles, NoTileIndexBeyondTheTilesThereAre) {
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    for (uint64_t index : {uint64_t(4), uint64_t(1) << 33, UINT64_MAX}) {
        EXPECT_FALSE(pack.readTile(index, posts.data(), &why)) << index;
        EXPECT_NE(why.find("no tile"), std::string::npos) << why;
    }
}

}  // namespace
