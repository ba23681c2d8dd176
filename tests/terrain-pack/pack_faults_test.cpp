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
// The four index entries of 16 bytes end the file: 320 + 4 * 16 = 384. Rows of the table count
// back from this size to place an offset too near the end or to cut the file.
constexpr size_t kFileSize = 384;

// Takes the count and offset of the index from the header as it stands in b, so both must still
// describe bytes inside b. Rows that damage either of those two fields therefore use Seal::Header,
// which does not read the index.
void resealIndex(std::vector<uint8_t>& b) {
    const uint64_t count = qxpack::getU64(&b[at::tileCount]);
    const uint64_t index = qxpack::getU64(&b[at::indexOffset]);
    // The index's checksum is itself a header field, so it has to be written before the header is
    // sealed; the other way round the header's checksum would be out of date at once.
    qxpack::putU32(&b[at::indexCrc], qxpack::crc32(&b[size_t(index)], size_t(count) * qxpack::kIndexEntrySize));
    resealHeader(b);
}

// One damage: a field set to a value (a 4- or 8-byte integer, or a double),
// with the checksums that cover it made good again or not, or any other
// change of the bytes.
enum class Seal { None, Header, Index };
// How the new value is encoded at the field. With None nothing is written, and the row's field and
// value are ignored.
enum class Width { None, U32, U64, F64 };

struct Damage {
    const char* name;
    // Byte offset from the start of the pack, either a header field or a place inside an index
    // entry.
    size_t field;
    Width width;
    double value;   // the field's new value (exact for integers below 2^53)
    // A double cannot hold UINT64_MAX - 8: it would round to 2^64, which no longer fits a
    // uint64_t. A field is still set to 0 by leaving both this and value at 0.
    uint64_t bits;  // for a 64-bit integer field, its new value instead when not 0
    Seal seal;
    // Null when setting the field is the whole damage. A row may have both, as the version 7
    // header cut to 40 bytes does.
    void (*other)(std::vector<uint8_t>&);
    PackFault fault;
    // A piece of the expected reason, searched for anywhere in it, so the rest of the wording may
    // change.
    const char* reasonPart;
};

// Found by GoogleTest through the argument's type; a failing case then shows its name instead of a
// dump of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The order matters: the free change of bytes comes first, then the field, then the checksums, so
// that a seal covers everything changed before it. A row that shortens the bytes must leave room
// for the field it sets.
void apply(const Damage& d, std::vector<uint8_t>& b) {
    if (d.other) d.other(b);
    switch (d.width) {
        case Width::None: break;
        case Width::U32: qxpack::putU32(&b[d.field], uint32_t(d.value)); break;
        // A bits of 0 means "use value", so tile count 5 comes from value and 2^40 from bits.
        case Width::U64: qxpack::putU64(&b[d.field], d.bits ? d.bits : uint64_t(d.value)); break;
        case Width::F64: qxpack::putF64(&b[d.field], d.value); break;
    }
    if (d.seal == Seal::Header) resealHeader(b);
    // This seals the header as well, so a row never needs both kinds of seal.
    if (d.seal == Seal::Index) resealIndex(b);
}

using Bytes = std::vector<uint8_t>;
// Short names that keep each row of the table readable.
constexpr Width kNo = Width::None, k32 = Width::U32, k64 = Width::U64, kF = Width::F64;
constexpr Seal kRaw = Seal::None, kHeader = Seal::Header, kIndex = Seal::Index;
// Index entry t's offset, length and checksum fields.
constexpr size_t entry(size_t t) { return kIndexAt + 16 * t; }

// Sealed rows get past the checksums to the check they are meant for. The raw version rows expect
// BadVersion although the header's checksum no longer matches, so the version must be judged
// first. The huge offsets aim at arithmetic: UINT64_MAX - 8 plus the index's 64 bytes wraps to 55,
// and 2^32 + 256 cut to 32 bits is 256, tile 0's place; both would then seem to lie inside the
// file.
const Damage kDamages[] = {
    {"empty_file", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b.clear(); }, PackFault::Foreign, "not a terrain pack"},
    {"magic_cut_short", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b.resize(2); }, PackFault::Truncated, "inside the pack header"},
    {"header_cut_short", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b.resize(100); }, PackFault::Truncated, "100 of 256 bytes"},
    {"wrong_magic", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b[0] = 'G'; }, PackFault::Foreign, "not a terrain pack"},
    {"a_png", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }, PackFault::Foreign, "QXTP"},
    {"future_version", at::version, k32, 3, 0, kRaw, nullptr, PackFault::BadVersion, "format version 3"},
    {"future_version_cut_short", at::version, k32, 7, 0, kRaw, [](Bytes& b) { b.resize(40); }, PackFault::BadVersion,
     "format version 7"},
    {"header_checksum", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b[at::body] = 'N'; }, PackFault::BadHeader, "checksum"},
    {"header_size", at::headerSize, k32, 512, 0, kHeader, nullptr, PackFault::BadHeader, "header size"},
    {"sample_type", at::sampleType, k32, 2, 0, kHeader, nullptr, PackFault::BadHeader, "sample type 2"},
    {"unknown_flags", at::flags, k32, 1, 0, kHeader, nullptr, PackFault::BadHeader, "flags"},
    {"body_name_unterminated", 0, kNo, 0, 0, kHeader,
     [](Bytes& b) {
         // Fills the name's whole 64 bytes, leaving no zero byte to end it.
         for (size_t i = 0; i < 64; ++i) b[at::body + i] = 'x';
     },
     PackFault::BadHeader, "not terminated"},
    {"one_row", at::rows, k32, 1, 0, kHeader, nullptr, PackFault::BadHeader, "at least 2 rows"},
    {"spacing_not_a_number", at::latSpacing, kF, NAN, 0, kHeader, nullptr, PackFault::BadHeader, "spacing"},
    {"height_range_upside_down", at::minHeight, kF, 1e6, 0, kHeader, nullptr, PackFault::BadHeader, "height range"},
    {"pole_height_on_a_patch", at::northPole, kF, 5.0, 0, kHeader, nullptr, PackFault::BadHeader, "pole"},
    {"tile_count", at::tileCount, k64, 5, 0, kHeader, nullptr, PackFault::BadHeader, "tile count 5"},
    {"index_past_the_end", at::indexOffset, k64, kFileSize - 16, 0, kHeader, nullptr, PackFault::Truncated,
     "inside the tile index"},
    {"index_far_past_4_gib", at::indexOffset, k64, 0, uint64_t(1) << 40, kHeader, nullptr, PackFault::Truncated,
     "inside the tile index"},
    {"index_offset_wraps_round", at::indexOffset, k64, 0, UINT64_MAX - 8, kHeader, nullptr, PackFault::Truncated,
     "inside the tile index"},
    {"index_in_the_header", at::indexOffset, k64, 100, 0, kHeader, nullptr, PackFault::BadIndex, "overlaps the header"},
    {"file_cut_short", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b.resize(kFileSize - 30); }, PackFault::Truncated,
     "inside the tile index"},
    {"index_checksum", 0, kNo, 0, 0, kRaw, [](Bytes& b) { b[entry(0) + 12] ^= 1; }, PackFault::BadIndex, "index's checksum"},
    {"tile_past_the_end", entry(1), k64, kFileSize - 10, 0, kIndex, nullptr, PackFault::Truncated,
     "tile 1 lies past the end"},
    {"tile_far_past_4_gib", entry(2), k64, 0, (uint64_t(1) << 32) + 256, kIndex, nullptr, PackFault::Truncated,
     "tile 2 lies past the end"},
    {"tile_offset_wraps_round", entry(2), k64, 0, UINT64_MAX - 4, kIndex, nullptr, PackFault::Truncated,
     "tile 2 lies past the end"},
    {"tile_length", entry(1) + 8, k32, 32, 0, kIndex, nullptr, PackFault::BadIndex, "tile 1 is 32 bytes long, not 16"},
    {"tile_in_the_header", entry(3), k64, 200, 0, kIndex, nullptr, PackFault::BadIndex, "tile 3 overlaps"},
    {"tile_on_the_index", entry(3), k64, kIndexAt + 8, 0, kIndex, nullptr, PackFault::BadIndex, "tile 3 overlaps"},
    // Heights no terrain has, which would come out as inf or as a vessel
    // resting thousands of kilometres up.
    {"huge_height_scale", at::heightScale, kF, 9e307, 0, kHeader, nullptr, PackFault::BadHeader, "height scale"},
    {"huge_height_offset", at::heightOffset, kF, -4e12, 0, kHeader, nullptr, PackFault::BadHeader, "offset"},
    {"height_range_beyond_any_terrain", at::maxHeight, kF, 2e300, 0, kHeader, nullptr, PackFault::BadHeader,
     "beyond any terrain"},
    // Layouts whose index would dwarf the heights, read whole on opening.
    {"one_post_tiles", 0, kNo, 0, 0, kHeader,
     [](Bytes& b) {
         // 4 x 4 posts in tiles of one post make 16 tiles; the count is changed to agree, so that
         // the tile size is what gets refused and not the count.
         qxpack::putU32(&b[at::tileRows], 1);
         qxpack::putU32(&b[at::tileCols], 1);
         qxpack::putU64(&b[at::tileCount], 16);
     },
     PackFault::BadHeader, "a tile of 1 posts is too small"},
    {"index_beyond_any_sane_size", 0, kNo, 0, 0, kHeader,
     [](Bytes& b) {
         // 65536 x 65536 posts in tiles of 2 x 2 are 32768 * 32768 = 2^30 tiles, so the count
         // agrees with the grid. Their index alone would take 16 GiB.
         qxpack::putU32(&b[at::rows], 1u << 16);
         qxpack::putU32(&b[at::cols], 1u << 16);
         // At the patch's own 0.5 degrees, 65536 rows would run far past the pole; at 1e-4 they
         // span about 6.6 degrees, and the tile limit is the check reached.
         qxpack::putF64(&b[at::latSpacing], 1e-4);
         qxpack::putF64(&b[at::lngSpacing], 1e-4);
         qxpack::putU64(&b[at::tileCount], uint64_t(1) << 30);
     },
     PackFault::BadHeader, "more than 4194304 tiles"},
};

class Refused : public PackFiles, public ::testing::WithParamInterface<Damage> {};

// Writes a good pack, damages a copy of its bytes and opens that. Besides the fault and the
// reason, it checks that the refused reader stays closed and gives neither heights nor tiles.
TEST_P(Refused, WithItsFaultAndAReasonNamingTheFile) {
    const Damage& d = GetParam();
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    g.version = qxpack::kFormatVersionPlain;   // the layout above
    ASSERT_TRUE(qxpack::writePack(path("good.qxtp"), g, postHeights(g), &error)) << error;
    std::vector<uint8_t> bytes = bytesOf("good.qxtp");
    // The table's offsets are fixed numbers, so a pack laid out differently would be damaged in
    // the wrong places; the case stops here instead.
    ASSERT_EQ(bytes.size(), kFileSize);
    apply(d, bytes);
    writeBytes("bad.qxtp", bytes);

    PackReader pack;
    EXPECT_FALSE(pack.open(path("bad.qxtp")));
    EXPECT_EQ(int(pack.fault()), int(d.fault)) << pack.reason();
    EXPECT_NE(pack.reason().find(d.reasonPart), std::string::npos) << pack.reason();
    EXPECT_NE(pack.reason().find("bad.qxtp"), std::string::npos) << pack.reason();
    EXPECT_FALSE(pack.isOpen());
    qxpack::TileCache cache(1 << 16);
    // Latitude 9.0, longitude 20.5 is post (2, 2), which has a height in the undamaged pack, so
    // only the refusal can make this NaN.
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 9.0, 20.5)));
    std::vector<int32_t> posts(4);
    std::string why;
    EXPECT_FALSE(pack.readTile(0, posts.data(), &why));
}

// The damage's name becomes part of the test's name, so each must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Damages, Refused, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that is not there has a fault of its own, apart from the empty file, which is Foreign.
TEST_F(PackFiles, AMissingPackIsMissing) {
    PackReader pack;
    EXPECT_FALSE(pack.open(path("none.qxtp")));
    EXPECT_EQ(pack.fault(), PackFault::Missing);
    EXPECT_NE(pack.reason().find("none.qxtp: no such file"), std::string::npos) << pack.reason();
}

TEST_F(PackFiles, ABadTileIsFoundWhenReadAndOnlyItsPlacesLoseTheirData) {
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    g.version = qxpack::kFormatVersionPlain;   // tiles of 16 bytes from 256 on
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    std::vector<uint8_t> bytes = bytesOf("p.qxtp");
    // Byte 5 belongs to the tile's second post, row 0, column 3. Header and index stay as they
    // were, so the pack still opens.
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
    // This post's own bytes are unchanged, but the checksum covers the whole tile, so it loses its
    // height too.
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 10.0, 20.5, &fault)));  // row 0, column 2
    EXPECT_NE(fault.find("checksum"), std::string::npos) << fault;
    // Emptied so that the check below shows that neither good tile, 0 nor 3, left a reason.
    fault.clear();
    EXPECT_NEAR(qxpack::heightAt(pack, cache, 9.5, 20.0, &fault), postHeight(1, 0), 1e-9);
    EXPECT_NEAR(qxpack::heightAt(pack, cache, 9.0, 20.75, &fault), postHeight(2, 3), 1e-9);
    EXPECT_EQ(fault, "");
    // Asked again, the bad tile stays bad (from the cache, not read again).
    const uint64_t reads = cache.reads();
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 10.0, 20.5)));
    EXPECT_EQ(cache.reads(), reads);
}

// The tile asked last answers without a look-up; a bad one must still come
// back as no posts with its reason, not as the emptied posts it holds.
TEST_F(PackFiles, ABadTileAskedTwiceInARowGivesNoPostsAndItsReasonBothTimes) {
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    g.version = qxpack::kFormatVersionPlain;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    std::vector<uint8_t> bytes = bytesOf("p.qxtp");
    bytes[272 + 5] ^= 0x40;  // tile 1
    writeBytes("p.qxtp", bytes);
    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();

    qxpack::TileCache cache(1 << 16);
    // The reason string is new on each pass, so the second ask has to supply the reason again by
    // itself.
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        std::string why;
        EXPECT_EQ(nullptr, cache.tile(pack, 1, &why));
        EXPECT_NE(why.find("tile 1's checksum does not match"), std::string::npos) << why;
    }
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        std::string fault;
        EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 10.0, 20.5, &fault)));
        EXPECT_NE(fault.find("checksum"), std::string::npos) << fault;
    }
    // Four asks, two direct and two through heightAt, cost one read of the file: the failure is
    // remembered along with its reason.
    EXPECT_EQ(1u, cache.reads());
}

// No byte offsets are used here, so the grid keeps its default version.
TEST_F(PackFiles, NoTileIndexBeyondTheTilesThereAre) {
    std::string error;
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    // 4 is the first index past tiles 0 to 3. 2^33 cut to 32 bits would be 0, a tile that exists,
    // and UINT64_MAX wraps to 0 when one is added.
    for (uint64_t index : {uint64_t(4), uint64_t(1) << 33, UINT64_MAX}) {
        EXPECT_FALSE(pack.readTile(index, posts.data(), &why)) << index;
        EXPECT_NE(why.find("no tile"), std::string::npos) << why;
    }
}

}  // namespace
