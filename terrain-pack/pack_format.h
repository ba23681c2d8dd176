// The byte layout of a terrain pack (docs/terrain-pack.md): little-endian
// fields at fixed offsets, CRC-32 checksums. Shared by the writer and the
// reader, and by tests that build packs the writer would never write.
#pragma once

#include "terrain_pack.h"

#include <cstdint>
#include <cstdio>

namespace qxpack {

constexpr char kMagic[4] = {'Q', 'X', 'T', 'P'};
constexpr uint32_t kSampleInt32 = 1;
constexpr size_t kIndexEntrySize = 16;

// A version 2 tile as stored: one byte saying how, then the tile's body,
// deflated (raw deflate, no zlib wrapper: the index's CRC-32 guards it) or
// as it is. The body: its post width (2 or 4 bytes), three zero bytes, the
// tile's base and step (i32, u32), then the posts' residuals, each row's
// differences from the post before it, split into byte planes (every
// post's lowest byte first).
constexpr uint8_t kTileAsIs = 0, kTileDeflated = 1;
constexpr size_t kTileBodyHead = 12;
constexpr uint16_t kNoData16 = 0xFFFF;   // a 16-bit residual without data
// The longest a version 2 tile can be: its body with 32-bit posts, as it is.
inline uint64_t maxCompactTileBytes(uint64_t posts) { return 1 + kTileBodyHead + posts * 4; }

// Header field offsets.
namespace at {
constexpr size_t magic = 0, version = 4, headerSize = 8, sampleType = 12, body = 16,
                 firstLat = 80, firstLng = 88, latSpacing = 96, lngSpacing = 104, rows = 112,
                 cols = 116, tileRows = 120, tileCols = 124, heightScale = 128,
                 heightOffset = 136, noData = 144, flags = 148, minHeight = 152,
                 maxHeight = 160, northPole = 168, southPole = 176, tileCount = 184,
                 indexOffset = 192, indexCrc = 200, headerCrc = 252;
}

// CRC-32 as zlib and PNG compute it (reflected, polynomial 0xEDB88320),
// continued from crc (0 to start).
uint32_t crc32(const void* data, size_t size, uint32_t crc = 0);

uint32_t getU32(const uint8_t* p);
uint64_t getU64(const uint8_t* p);
double getF64(const uint8_t* p);
void putU32(uint8_t* p, uint32_t v);
void putU64(uint8_t* p, uint64_t v);
void putF64(uint8_t* p, double v);

// The 256 header bytes of h, header checksum included.
void encodeHeader(const PackHeader& h, uint8_t out[kHeaderSize]);

// One index entry: where the tile starts, its length in bytes, its checksum.
// A tile left out (it holds no data) has all three 0.
struct IndexEntry {
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t crc = 0;
};
void encodeIndexEntry(const IndexEntry& e, uint8_t out[kIndexEntrySize]);
IndexEntry decodeIndexEntry(const uint8_t in[kIndexEntrySize]);

// Tiles down and across a grid.
uint32_t tilesAlong(uint32_t posts, uint32_t tileSide);

// Files at 64-bit offsets on every target (a 32-bit process's long is 32 bits).
bool seekTo(std::FILE* f, uint64_t offset);
bool fileSize(std::FILE* f, uint64_t* size);

}  // namespace qxpack
