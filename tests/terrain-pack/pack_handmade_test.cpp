// The checksum against its published check value, and a pack laid out here
// byte by byte, field by field as the format's reference gives them, with a
// checksum of the test's own: every other pack the tests read comes from
// the writer and is sealed by the checksum under test, so a reader and a
// writer that drifted together from the format would pass them all.
#include "pack_files.h"

#include <cstring>
#include <limits>

using namespace packtest;

namespace {

// CRC-32, reflected polynomial 0xEDB88320, bit by bit: slow and plain.
uint32_t referenceCrc(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const char kCheckText[] = "123456789";
constexpr uint32_t kCheckValue = 0xCBF43926u;  // CRC-32 of "123456789"

TEST(PackCrc, MatchesThePublishedCheckValue) {
    EXPECT_EQ(referenceCrc(reinterpret_cast<const uint8_t*>(kCheckText), 9), kCheckValue);
    EXPECT_EQ(qxpack::crc32(kCheckText, 9), kCheckValue);
    // Continued over two pieces it is the same as over the whole.
    EXPECT_EQ(qxpack::crc32(kCheckText + 4, 5, qxpack::crc32(kCheckText, 4)), kCheckValue);
    EXPECT_EQ(qxpack::crc32(kCheckText, 0), 0u);
    const uint8_t zeros[32] = {};
    EXPECT_EQ(qxpack::crc32(zeros, sizeof zeros), 0x190A55ADu);
}

// Little-endian fields, put down without the library's own helpers.
void u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}
void u64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int k = 0; k < 8; ++k) b[at + k] = uint8_t(v >> (8 * k));
}
void f64(std::vector<uint8_t>& b, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u64(b, at, bits);
}

// 2 rows x 3 columns of posts in tiles of 2 x 2: tile 0 holds columns 0
// and 1, tile 1 column 2 and a column past the grid's edge without data.
// Post (r, c) stores 10 r + c + 1; heights are stored * 0.5 + 100 m.
constexpr double kFirstLat = 10.0, kFirstLng = 20.0, kLatStep = 1.0, kLngStep = 2.0;
constexpr int32_t kNoData = std::numeric_limits<int32_t>::min();
int32_t storedAt(int r, int c) { return 10 * r + c + 1; }
double heightOf(int r, int c) { return storedAt(r, c) * 0.5 + 100.0; }

std::vector<uint8_t> handMadePack() {
    // Header 256, two tiles of 16 bytes at 256 and 272, index at 288.
    std::vector<uint8_t> b(256 + 2 * 16 + 2 * 16, 0);
    std::memcpy(&b[0], "QXTP", 4);
    u32(b, 4, 1);      // version
    u32(b, 8, 256);    // header size
    u32(b, 12, 1);     // signed 32-bit posts
    std::memcpy(&b[16], "Moon", 4);
    f64(b, 80, kFirstLat);
    f64(b, 88, kFirstLng);
    f64(b, 96, kLatStep);
    f64(b, 104, kLngStep);
    u32(b, 112, 2);    // rows
    u32(b, 116, 3);    // columns
    u32(b, 120, 2);    // tile rows
    u32(b, 124, 2);    // tile columns
    f64(b, 128, 0.5);  // height scale
    f64(b, 136, 100.0);
    u32(b, 144, uint32_t(kNoData));
    u32(b, 148, 0);    // flags
    f64(b, 152, heightOf(0, 0));
    f64(b, 160, heightOf(1, 2));
    f64(b, 168, std::numeric_limits<double>::quiet_NaN());
    f64(b, 176, std::numeric_limits<double>::quiet_NaN());
    u64(b, 184, 2);    // tiles
    u64(b, 192, 288);  // index
    const int32_t tiles[2][4] = {
        {storedAt(0, 0), storedAt(0, 1), storedAt(1, 0), storedAt(1, 1)},
        {storedAt(0, 2), kNoData, storedAt(1, 2), kNoData},
    };
    for (int t = 0; t < 2; ++t) {
        const size_t at = 256 + 16 * t;
        for (int k = 0; k < 4; ++k) u32(b, at + 4 * k, uint32_t(tiles[t][k]));
        const size_t entry = 288 + 16 * t;
        u64(b, entry, at);
        u32(b, entry + 8, 16);
        u32(b, entry + 12, referenceCrc(&b[at], 16));
    }
    u32(b, 200, referenceCrc(&b[288], 32));
    u32(b, 252, referenceCrc(&b[0], 252));
    return b;
}

class HandMadePack : public PackFiles {};

TEST_F(HandMadePack, OpensAndGivesTheHeightsLaidDown) {
    writeBytes("hand.qxtp", handMadePack());
    qxpack::PackReader pack;
    ASSERT_TRUE(pack.open(path("hand.qxtp"))) << pack.reason();
    const qxpack::PackHeader& h = pack.header();
    EXPECT_EQ(h.grid.body, "Moon");
    EXPECT_EQ(h.grid.rows, 2u);
    EXPECT_EQ(h.grid.cols, 3u);
    EXPECT_EQ(h.tileCount, 2u);
    EXPECT_EQ(h.indexOffset, 288u);
    EXPECT_EQ(h.minHeight, heightOf(0, 0));
    EXPECT_EQ(h.maxHeight, heightOf(1, 2));

    int32_t posts[4];
    std::string reason;
    ASSERT_TRUE(pack.readTile(1, posts, &reason)) << reason;
    EXPECT_EQ(posts[0], storedAt(0, 2));
    EXPECT_EQ(posts[1], kNoData);
    EXPECT_EQ(posts[2], storedAt(1, 2));

    qxpack::TileCache cache(1 << 16);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_DOUBLE_EQ(qxpack::heightAt(pack, cache, kFirstLat - r * kLatStep, kFirstLng + c * kLngStep),
                             heightOf(r, c))
                << "post " << r << ", " << c;
        }
    }
    // Halfway between the four posts of tile 0.
    EXPECT_DOUBLE_EQ(qxpack::heightAt(pack, cache, kFirstLat - 0.5 * kLatStep, kFirstLng + 0.5 * kLngStep),
                     (heightOf(0, 0) + heightOf(0, 1) + heightOf(1, 0) + heightOf(1, 1)) / 4);
}

TEST_F(HandMadePack, ATileByteChangedIsFoundByItsChecksum) {
    std::vector<uint8_t> b = handMadePack();
    b[256 + 16 + 1] ^= 0x01;  // tile 1, its first post
    writeBytes("hand.qxtp", b);
    qxpack::PackReader pack;
    ASSERT_TRUE(pack.open(path("hand.qxtp"))) << pack.reason();
    qxpack::TileCache cache(1 << 16);
    EXPECT_DOUBLE_EQ(qxpack::heightAt(pack, cache, kFirstLat, kFirstLng), heightOf(0, 0));
    std::string fault;
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, kFirstLat, kFirstLng + 2 * kLngStep, &fault)));
    EXPECT_NE(fault.find("checksum"), std::string::npos) << fault;
}

}  // namespace
