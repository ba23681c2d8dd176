/*
 * Turns numbers, headers and index entries into little-endian bytes and back, moves through files
 * at 64-bit offsets, and holds the rules a grid must keep. The 64-bit put and get functions are
 * built on the 32-bit ones, and encodeHeader lays its fields with them before it adds a checksum
 * over the result. checkGrid returns the first broken rule as text, empty for a good grid. The
 * pole tests build on wrapsInLongitude, and the southern ones subtract 1 from an unsigned row
 * count, so they need a grid that checkGrid has passed.
 */
#include "pack_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zlib.h>

namespace qxpack {

// crc32_z takes a full size_t, where zlib's plain crc32 would cut a length to 32 bits.
uint32_t crc32(const void* data, size_t size, uint32_t crc) {
    return uint32_t(::crc32_z(crc, static_cast<const Bytef*>(data), size));
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter. The casts
// come before the shifts: a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t getU64(const uint8_t* p) { return uint64_t(getU32(p)) | uint64_t(getU32(p + 4)) << 32; }
double getF64(const uint8_t* p) {
    uint64_t bits = getU64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void putU64(uint8_t* p, uint64_t v) {
    putU32(p, uint32_t(v));
    putU32(p + 4, uint32_t(v >> 32));
}
void putF64(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU64(p, bits);
}

void encodeHeader(const PackHeader& h, uint8_t out[kHeaderSize]) {
    // Bytes that no field covers stay 0, and the zeros behind a short body name end it for the
    // reader.
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out + at::magic, kMagic, 4);
    putU32(out + at::version, h.grid.version);
    putU32(out + at::headerSize, uint32_t(kHeaderSize));
    putU32(out + at::sampleType, kSampleInt32);
    std::memcpy(out + at::body, h.grid.body.data(), std::min(h.grid.body.size(), kMaxBodyName));
    putF64(out + at::firstLat, h.grid.firstLat);
    putF64(out + at::firstLng, h.grid.firstLng);
    putF64(out + at::latSpacing, h.grid.latSpacing);
    putF64(out + at::lngSpacing, h.grid.lngSpacing);
    putU32(out + at::rows, h.grid.rows);
    putU32(out + at::cols, h.grid.cols);
    putU32(out + at::tileRows, h.grid.tileRows);
    putU32(out + at::tileCols, h.grid.tileCols);
    putF64(out + at::heightScale, h.grid.heightScale);
    putF64(out + at::heightOffset, h.grid.heightOffset);
    putU32(out + at::noData, uint32_t(h.noData));
    putU32(out + at::flags, 0);
    putF64(out + at::minHeight, h.minHeight);
    putF64(out + at::maxHeight, h.maxHeight);
    putF64(out + at::northPole, h.northPole);
    putF64(out + at::southPole, h.southPole);
    putU64(out + at::tileCount, h.tileCount);
    putU64(out + at::indexOffset, h.indexOffset);
    putU32(out + at::indexCrc, h.indexCrc);
    // Comes last, because it covers the 252 bytes before it: a field changed afterwards would no
    // longer match.
    putU32(out + at::headerCrc, crc32(out, at::headerCrc));
}

void encodeIndexEntry(const IndexEntry& e, uint8_t out[kIndexEntrySize]) {
    putU64(out, e.offset);
    putU32(out + 8, e.length);
    putU32(out + 12, e.crc);
}

IndexEntry decodeIndexEntry(const uint8_t in[kIndexEntrySize]) {
    return IndexEntry{getU64(in), getU32(in + 8), getU32(in + 12)};
}

uint32_t tilesAlong(uint32_t posts, uint32_t tileSide) {
    // Rounds up, so a partly filled last tile counts: 10 posts in tiles of 4 give (10 + 3) / 4 =
    // 3. The sum is 64-bit because posts near the 32-bit limit would wrap.
    return tileSide == 0 ? 0 : uint32_t((uint64_t(posts) + tileSide - 1) / tileSide);
}

bool seekTo(std::FILE* f, uint64_t offset) {
    // A larger offset would turn negative in the signed casts below.
    if (offset > uint64_t(INT64_MAX)) return false;
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Leaves the file position at the end, so a caller must seek before it reads.
bool fileSize(std::FILE* f, uint64_t* size) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0) return false;
    long long end = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    long long end = ftello(f);
#endif
    if (end < 0) return false;
    *size = uint64_t(end);
    return true;
}

// -- grid rules shared by writer and reader ---------------------------------

namespace {
// Slack for spacings computed as 360 / cols and the like.
constexpr double kAngleSlack = 1e-9;
}

// The span counts the gap from the last column back to the first: 360 columns 1 degree apart wrap,
// 180 of them do not.
bool wrapsInLongitude(const PackGrid& g) {
    double span = double(g.cols) * g.lngSpacing;
    return std::fabs(span - 360.0) <= kAngleSlack * 360.0;
}

// True where the first row lies short of the pole by half a spacing or less. At a spacing of 1, a
// first row at 89.5 closes and one at 89 does not; a row at 90 is left to ringOnNorthPole.
bool closesAtNorthPole(const PackGrid& g) {
    return wrapsInLongitude(g) && g.firstLat < 90.0 &&
           g.firstLat + g.latSpacing / 2 >= 90.0 - kAngleSlack;
}

bool closesAtSouthPole(const PackGrid& g) {
    double lastLat = g.firstLat - double(g.rows - 1) * g.latSpacing;
    return wrapsInLongitude(g) && lastLat > -90.0 && lastLat - g.latSpacing / 2 <= -90.0 + kAngleSlack;
}

bool ringOnNorthPole(const PackGrid& g) {
    return wrapsInLongitude(g) && std::fabs(g.firstLat - 90.0) <= kAngleSlack;
}

bool ringOnSouthPole(const PackGrid& g) {
    double lastLat = g.firstLat - double(g.rows - 1) * g.latSpacing;
    return wrapsInLongitude(g) && std::fabs(lastLat + 90.0) <= kAngleSlack;
}

std::string checkGrid(const PackGrid& g) {
    if (g.body.empty()) return "the body name is empty";
    if (g.body.size() > kMaxBodyName)
        return "the body name is longer than " + std::to_string(kMaxBodyName) + " bytes";
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
    // control characters where char is signed.
    for (char c : g.body)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "the body name holds a control character";
    if (g.rows < 2 || g.cols < 2) return "the grid needs at least 2 rows and 2 columns of posts";
    if (g.version != kFormatVersion && g.version != kFormatVersionPlain)
        return "format version " + std::to_string(g.version) + " is not one this library writes";
    if (g.tileRows < 1 || g.tileCols < 1 || g.tileRows > kMaxTileSide || g.tileCols > kMaxTileSide)
        return "the tile size must be 1 to " + std::to_string(kMaxTileSide) + " posts on a side";
    if (uint64_t(g.tileRows) * g.tileCols < kMinTilePosts)
        return "a tile of " + std::to_string(uint64_t(g.tileRows) * g.tileCols) + " posts is too small (at least " +
               std::to_string(kMinTilePosts) + ")";
    if (uint64_t(tilesAlong(g.rows, g.tileRows)) * tilesAlong(g.cols, g.tileCols) > kMaxTileCount)
        return "the grid needs more than " + std::to_string(kMaxTileCount) + " tiles: make them larger";
    if (!std::isfinite(g.latSpacing) || !(g.latSpacing > 0.0) || !std::isfinite(g.lngSpacing) ||
        !(g.lngSpacing > 0.0))
        return "the post spacing must be a finite number of degrees above 0";
    if (!std::isfinite(g.firstLat) || !std::isfinite(g.firstLng))
        return "the first post's latitude and longitude must be finite";
    // Safe from wrapping only because fewer than 2 rows were refused above. The slack lets through
    // a last row that rounding puts a hair beyond the pole.
    double lastLat = g.firstLat - double(g.rows - 1) * g.latSpacing;
    if (g.firstLat > 90.0 + kAngleSlack || lastLat < -90.0 - kAngleSlack)
        return "the grid's latitudes reach beyond the poles";
    if (g.firstLng < -360.0 || g.firstLng > 360.0)
        return "the first post's longitude lies beyond +-360 degrees";
    // The same relative slack as in wrapsInLongitude, so a full circle that rounds slightly above
    // 360 is accepted here and also counts as wrapping.
    if (double(g.cols) * g.lngSpacing > 360.0 * (1.0 + kAngleSlack))
        return "the grid's columns span more than 360 degrees of longitude";
    if (!std::isfinite(g.heightScale) || !(g.heightScale > 0.0) || !std::isfinite(g.heightOffset))
        return "the height scale must be finite and above 0, the offset finite";
    if (g.heightScale > kMaxHeightScale || std::fabs(g.heightOffset) > kMaxHeightMagnitude)
        return "the height scale or offset is beyond any terrain (scale at most 1e6 m, offset within +-1e9 m)";
    return "";
}

}  // namespace qxpack
