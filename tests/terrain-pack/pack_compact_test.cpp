// The compact form (version 2) against the plain one (version 1): the same
// heights post for post, 16-bit posts where a tile's heights allow it,
// smaller files; heights checked against the header's range on every read,
// in both forms; damage to a compact tile found, never served.
#include "pack_files.h"

#include <ostream>
#include <random>

using namespace packtest;
using qxpack::PackFault;
using qxpack::PackReader;
using qxpack::TileCache;

namespace {

namespace at = qxpack::at;
using Bytes = std::vector<uint8_t>;

// Heights that try the encoding: a rough ramp on a 0.5 m lattice (16-bit
// posts in steps of 500 stored units), a tile whose range needs 32 bits,
// a tile of one height, holes and negative heights.
std::vector<double> tryingHeights(const qxpack::PackGrid& g) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> jitter(-40, 40);
    std::vector<double> h(size_t(g.rows) * g.cols);
    for (uint32_t r = 0; r < g.rows; ++r)
        for (uint32_t c = 0; c < g.cols; ++c) {
            double v = 0.5 * (jitter(rng) + 7 * int(r) - 3 * int(c)) - 120.0;
            if (r < 8 && c >= 8 && c < 16) v = (r * 8 + c) % 2 ? 1800000.0 + 0.001 * c : -150000.123 + r;  // 32-bit tile
            if (r >= 8 && c < 8) v = 42.25;                                                   // one height
            if ((r * 31 + c * 17) % 23 == 0) v = std::nan("");                                 // holes
            h[size_t(r) * g.cols + c] = v;
        }
    return h;
}

qxpack::PackGrid tryingGrid(uint32_t version) {
    qxpack::PackGrid g = patchGrid(21, 27, 8, 8);
    g.heightScale = 0.001;
    g.heightOffset = 0.0;
    g.version = version;
    return g;
}

class Compact : public PackFiles {
protected:
    std::string write(const std::string& file, uint32_t version) {
        const qxpack::PackGrid g = tryingGrid(version);
        std::string error;
        EXPECT_TRUE(qxpack::writePack(path(file), g, tryingHeights(g), &error)) << error;
        return path(file);
    }
};

TEST_F(Compact, BothFormsGiveEveryPostAsWrittenAndTellTheirVersion) {
    const qxpack::PackGrid g = tryingGrid(qxpack::kFormatVersion);
    const std::vector<double> h = tryingHeights(g);
    PackReader plain, compact;
    ASSERT_TRUE(plain.open(write("plain.qxtp", qxpack::kFormatVersionPlain))) << plain.reason();
    ASSERT_TRUE(compact.open(write("compact.qxtp", qxpack::kFormatVersion))) << compact.reason();
    EXPECT_EQ(plain.header().grid.version, 1u);
    EXPECT_EQ(compact.header().grid.version, 2u);
    EXPECT_EQ(qxpack::getU32(&bytesOf("compact.qxtp")[at::version]), 2u);
    EXPECT_EQ(plain.header().minHeight, compact.header().minHeight);
    EXPECT_EQ(plain.header().maxHeight, compact.header().maxHeight);
    std::vector<int32_t> a(plain.tilePosts()), b(compact.tilePosts());
    for (uint64_t t = 0; t < plain.header().tileCount; ++t) {
        std::string why;
        ASSERT_TRUE(plain.readTile(t, a.data(), &why)) << why;
        ASSERT_TRUE(compact.readTile(t, b.data(), &why)) << why;
        EXPECT_EQ(a, b) << "tile " << t;
    }
    TileCache cache(1 << 20);
    for (uint32_t r = 0; r < g.rows; ++r)
        for (uint32_t c = 0; c < g.cols; ++c) {
            const double want = h[size_t(r) * g.cols + c];
            const double got = qxpack::heightAt(compact, cache, g.firstLat - r * g.latSpacing, g.firstLng + c * g.lngSpacing);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << r << "," << c;
            else
                EXPECT_NEAR(got, want, 0.0005) << r << "," << c;
        }
}

TEST_F(Compact, TilesOfFewHeightsTakeTwoBytesAPostOrLess) {
    write("plain.qxtp", qxpack::kFormatVersionPlain);
    write("compact.qxtp", qxpack::kFormatVersion);
    const Bytes plain = bytesOf("plain.qxtp"), compact = bytesOf("compact.qxtp");
    // Tile 0 (rows 0-7, columns 0-7) lies on the 0.5 m lattice within 16
    // bits; tile 1 needs 32 bits.
    PackReader p;
    ASSERT_TRUE(p.open(path("compact.qxtp")));
    const uint64_t index = qxpack::getU64(&compact[at::indexOffset]);
    const qxpack::IndexEntry t0 = qxpack::decodeIndexEntry(&compact[index]);
    const qxpack::IndexEntry t1 = qxpack::decodeIndexEntry(&compact[index + 16]);
    EXPECT_LE(t0.length, 1 + qxpack::kTileBodyHead + 64 * 2) << "16-bit posts";
    EXPECT_GT(t1.length, 0u);
    EXPECT_LT(compact.size(), plain.size() / 2) << compact.size() << " against " << plain.size();
}

// What the header says of the heights holds for every tile read, in both
// forms: a tile whose checksum matches but whose heights lie outside the
// header's range is damaged.
struct RangeCase {
    const char* name;
    uint32_t version;
    double min, max;   // the header's range, written over the true one
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public PackFiles, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(OutOfRange, IsADamagedTileThatGivesNoHeight) {
    const RangeCase& c = GetParam();
    // Heights 37.5 r - 3.1 c: -9.3 to 112.5 m over 4 x 4 posts.
    qxpack::PackGrid g = patchGrid(4, 4, 2, 2);
    g.version = c.version;
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, postHeights(g), &error)) << error;
    Bytes b = bytesOf("p.qxtp");
    qxpack::putF64(&b[at::minHeight], c.min);
    qxpack::putF64(&b[at::maxHeight], c.max);
    resealHeader(b);
    writeBytes("p.qxtp", b);

    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << "the header alone is sound: " << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    // Tile 0: rows 0-1, columns 0-1, heights -3.1 to 37.5 m.
    EXPECT_FALSE(pack.readTile(0, posts.data(), &why));
    EXPECT_NE(why.find("tile 0 holds a height of"), std::string::npos) << why;
    EXPECT_NE(why.find("outside the pack's range"), std::string::npos) << why;
    TileCache cache(1 << 16);
    std::string fault;
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 9.75, 20.1, &fault)));
    EXPECT_NE(fault.find("outside the pack's range"), std::string::npos) << fault;
}

const RangeCase kRanges[] = {
    {"plain_header_says_0_to_10_m", qxpack::kFormatVersionPlain, 0.0, 10.0},
    {"compact_header_says_0_to_10_m", qxpack::kFormatVersion, 0.0, 10.0},
    {"plain_header_says_100_to_200_m", qxpack::kFormatVersionPlain, 100.0, 200.0},
    {"compact_header_says_no_data_anywhere", qxpack::kFormatVersion, NAN, NAN},
};

INSTANTIATE_TEST_SUITE_P(Ranges, OutOfRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A compact tile rewritten with its checksums made good, so that only the
// decoding can find the damage.
struct TileDamage {
    const char* name;
    void (*change)(Bytes& tile);
    const char* reasonPart;
};

void PrintTo(const TileDamage& d, std::ostream* os) { *os << d.name; }

class CompactDamage : public PackFiles, public ::testing::WithParamInterface<TileDamage> {};

TEST_P(CompactDamage, IsFoundWhenTheTileIsRead) {
    const TileDamage& d = GetParam();
    qxpack::PackGrid g = patchGrid(16, 16, 16, 16);
    std::vector<double> h = postHeights(g);
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;
    Bytes b = bytesOf("p.qxtp");
    const uint64_t index = qxpack::getU64(&b[at::indexOffset]);
    qxpack::IndexEntry e = qxpack::decodeIndexEntry(&b[index]);
    Bytes tile(b.begin() + long(e.offset), b.begin() + long(e.offset + e.length));
    d.change(tile);
    // The tile rewritten at the end of the file, the index after it.
    Bytes out(b.begin(), b.begin() + long(index));
    e.offset = out.size();
    e.length = uint32_t(tile.size());
    e.crc = qxpack::crc32(tile.data(), tile.size());
    out.insert(out.end(), tile.begin(), tile.end());
    const uint64_t newIndex = out.size();
    uint8_t entry[16];
    qxpack::encodeIndexEntry(e, entry);
    out.insert(out.end(), entry, entry + 16);
    qxpack::putU64(&out[at::indexOffset], newIndex);
    qxpack::putU32(&out[at::indexCrc], qxpack::crc32(entry, 16));
    resealHeader(out);
    writeBytes("p.qxtp", out);

    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    std::vector<int32_t> posts(pack.tilePosts());
    std::string why;
    EXPECT_FALSE(pack.readTile(0, posts.data(), &why));
    EXPECT_NE(why.find(d.reasonPart), std::string::npos) << why;
    TileCache cache(1 << 16);
    EXPECT_TRUE(std::isnan(qxpack::heightAt(pack, cache, 9.0, 21.0)));
}

const TileDamage kTileDamages[] = {
    {"unknown_storing", [](Bytes& t) { t[0] = 7; }, "stored in an unknown way"},
    {"deflate_stream_cut_short", [](Bytes& t) { t.resize(t.size() / 2); }, "cannot be inflated"},
    {"deflate_stream_garbled", [](Bytes& t) { std::fill(t.begin() + 1, t.end(), uint8_t(0xFF)); }, "cannot be inflated"},
    {"deflate_stream_with_bytes_after_it", [](Bytes& t) { t.push_back(0); }, "cannot be inflated"},
    {"body_of_a_width_of_3", [](Bytes& t) {
         // The body as it is, its width byte changed.
         Bytes body(1 + qxpack::kTileBodyHead + 256 * 2, 0);
         body[0] = qxpack::kTileAsIs;
         body[1] = 3;
         qxpack::putU32(&body[1 + 8], 1);
         t = body;
     },
     "body head"},
    {"body_of_a_step_of_0", [](Bytes& t) {
         Bytes body(1 + qxpack::kTileBodyHead + 256 * 2, 0);
         body[0] = qxpack::kTileAsIs;
         body[1] = 2;
         t = body;
     },
     "body head"},
    {"body_too_short_for_its_posts", [](Bytes& t) {
         Bytes body(1 + qxpack::kTileBodyHead + 256 * 2 - 1, 0);
         body[0] = qxpack::kTileAsIs;
         body[1] = 2;
         qxpack::putU32(&body[1 + 8], 1);
         t = body;
     },
     "bytes of posts"},
    {"posts_beyond_32_bits", [](Bytes& t) {
         Bytes body(1 + qxpack::kTileBodyHead + 256 * 2, 0);
         body[0] = qxpack::kTileAsIs;
         body[1] = 2;
         qxpack::putU32(&body[1 + 4], uint32_t(INT32_MAX - 10));
         qxpack::putU32(&body[1 + 8], 1000);
         body[1 + qxpack::kTileBodyHead + 5] = 1;   // the sixth post's residual: 1 step up
         t = body;
     },
     "beyond 32 bits"},
};

INSTANTIATE_TEST_SUITE_P(Damages, CompactDamage, ::testing::ValuesIn(kTileDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// The weights a pack gives for setting it over another: all its own inside,
// none outside, rising over the outermost cell.
TEST_F(PackFiles, ASampleTellsTheDataAndTheEdgeAtAPlace) {
    qxpack::PackGrid g = patchGrid(5, 5, 4, 4);   // 10..8 N, 20..21 E
    std::vector<double> h = postHeights(g);
    h[3 * 5 + 3] = std::nan("");   // a hole at 8.5 N, 20.75 E
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;
    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    TileCache cache(1 << 16);
    const qxpack::PackSample inside = qxpack::sampleAt(pack, cache, 9.3, 20.35);
    EXPECT_EQ(inside.edge, 1.0);
    EXPECT_NEAR(inside.dataWeight, 1.0, 1e-12);
    EXPECT_NEAR(inside.weighted, qxpack::heightAt(pack, cache, 9.3, 20.35), 1e-9);
    EXPECT_EQ(inside.height, qxpack::heightAt(pack, cache, 9.3, 20.35));
    // Half a column in from the western edge: half way up.
    EXPECT_NEAR(qxpack::sampleAt(pack, cache, 9.25, 20.125).edge, 0.5, 1e-9);
    EXPECT_EQ(qxpack::sampleAt(pack, cache, 9.25, 20.0).edge, 0.0);
    // Beside the hole: a quarter of the weight is missing.
    const qxpack::PackSample hole = qxpack::sampleAt(pack, cache, 8.75, 20.625);
    EXPECT_TRUE(std::isnan(hole.height));
    EXPECT_NEAR(hole.dataWeight, 0.75, 1e-12);
    const qxpack::PackSample outside = qxpack::sampleAt(pack, cache, 7.0, 20.5);
    EXPECT_EQ(outside.edge, 0.0);
    EXPECT_EQ(outside.dataWeight, 0.0);
    EXPECT_TRUE(std::isnan(outside.height));
}

// A row of posts on a pole, in a grid that wraps, is all the pole: no outer
// edge, so a pack under it never shows through there. Without the wrap the
// row is an edge like any other.
struct PoleRow {
    const char* name;
    double firstLat, latSpacing, lngSpacing;
    uint32_t rows, cols;
    double poleLat, edgeAtPole;
};

const PoleRow kPoleRows[] = {
    {"south_pole_row", -88.0, 0.5, 45.0, 5, 8, -90.0, 1.0},
    {"north_pole_row", 90.0, 0.5, 45.0, 5, 8, 90.0, 1.0},
    {"south_pole_row_a_last_bit_off", -90.0 + 7 * 0.3, 0.3, 45.0, 8, 8, -90.0, 1.0},
    {"north_pole_row_a_last_bit_off", 90.0 - 7 * 0.3 + 7 * 0.3, 0.3, 45.0, 8, 8, 90.0, 1.0},
    {"south_pole_row_not_round", -88.0, 0.5, 10.0, 5, 8, -90.0, 0.0},
};

void PrintTo(const PoleRow& c, std::ostream* os) { *os << c.name; }

class PoleRowSample : public PackFiles, public ::testing::WithParamInterface<PoleRow> {};

TEST_P(PoleRowSample, IsAnEdgeOnlyWhereTheGridDoesNotGoRound) {
    const PoleRow& c = GetParam();
    qxpack::PackGrid g = patchGrid(c.rows, c.cols, 4, 4);
    g.firstLat = c.firstLat;
    g.firstLng = -180.0;
    g.latSpacing = c.latSpacing;
    g.lngSpacing = c.lngSpacing;
    std::vector<double> h = postHeights(g);
    const uint32_t poleRow = c.poleLat < 0 ? c.rows - 1 : 0;
    for (uint32_t col = 0; col < c.cols; ++col) h[size_t(poleRow) * c.cols + col] = 123.4;   // one pole
    std::string error;
    ASSERT_TRUE(qxpack::writePack(path("p.qxtp"), g, h, &error)) << error;
    PackReader pack;
    ASSERT_TRUE(pack.open(path("p.qxtp"))) << pack.reason();
    TileCache cache(1 << 16);
    const double inward = c.poleLat < 0 ? 1.0 : -1.0;
    // Longitudes well inside the columns of the grid that does not go round.
    const bool round = c.edgeAtPole == 1.0;
    for (double lng : {-150.0, -135.0, -180.0, 0.0, 20.0}) {
        if (!round && (lng < -170.0 || lng > -120.0)) continue;
        const qxpack::PackSample at = qxpack::sampleAt(pack, cache, c.poleLat, lng);
        EXPECT_EQ(at.edge, c.edgeAtPole) << lng;
        EXPECT_NEAR(at.height, 123.4, 1e-9) << lng;
        EXPECT_NEAR(at.dataWeight, 1.0, 1e-12) << lng;
        // Half a row off the pole: half way up where the row is an edge.
        const double half = c.poleLat + inward * c.latSpacing / 2;
        EXPECT_NEAR(qxpack::sampleAt(pack, cache, half, lng).edge, round ? 1.0 : 0.5, 1e-9) << lng;
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, PoleRowSample, ::testing::ValuesIn(kPoleRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
