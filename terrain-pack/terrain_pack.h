// Terrain packs: heights of one body on a latitude/longitude grid, in tiles
// read on demand (docs/terrain-pack.md). The writer is fed the grid a window
// at a time; the reader checks a pack before it gives out a single height and
// reads one tile at a time at 64-bit offsets, so a 32-bit process serves a
// pack of any size within a bounded tile cache.
//
// Nothing here throws: every failure is a result and a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qxpack {

// Version 2 stores each tile compactly (16-bit posts where its heights
// allow it, deflated); version 1, whose tiles are plain 32-bit posts, is
// still read and can still be written.
constexpr uint32_t kFormatVersion = 2;
constexpr uint32_t kFormatVersionPlain = 1;
constexpr size_t kHeaderSize = 256;
constexpr size_t kMaxBodyName = 63;       // bytes, without the terminating NUL
constexpr uint32_t kMaxTileSide = 1024;   // posts along a tile's side
constexpr uint32_t kMinTilePosts = 4;     // a tile of fewer posts costs more index than heights
constexpr uint64_t kMaxTileCount = uint64_t(1) << 22;   // index entries: 64 MiB of index at most
constexpr double kMaxHeightMagnitude = 1e9;   // metres: no terrain lies further from a radius
constexpr double kMaxHeightScale = 1e6;       // metres per stored unit
constexpr int32_t kNoDataStored = INT32_MIN;

// The grid as the writer is given it. Post (row, col) stands at latitude
// firstLat - row * latSpacing and longitude firstLng + col * lngSpacing, in
// degrees: row 0 is the northernmost, col 0 the westernmost. Heights in
// metres are stored as round((h - heightOffset) / heightScale) in 32 bits.
struct PackGrid {
    std::string body;
    double firstLat = 0.0;
    double firstLng = 0.0;
    double latSpacing = 0.0;
    double lngSpacing = 0.0;
    uint32_t rows = 0;
    uint32_t cols = 0;
    uint32_t tileRows = 256;
    uint32_t tileCols = 256;
    double heightScale = 0.1;
    double heightOffset = 0.0;
    // The format version to write: kFormatVersion (compact tiles) or
    // kFormatVersionPlain. A reader sets it to the version of the file.
    uint32_t version = kFormatVersion;
};

// What a pack's header holds beyond the grid.
struct PackHeader {
    PackGrid grid;
    int32_t noData = kNoDataStored;
    double minHeight = 0.0;    // metres over the posts with data; NaN when none has
    double maxHeight = 0.0;
    double northPole = 0.0;    // metres at the pole, NaN where the grid does not close there
    double southPole = 0.0;
    uint64_t tileCount = 0;
    uint64_t indexOffset = 0;
    uint32_t indexCrc = 0;
};

// "" when the grid can be written, else what is wrong with it.
std::string checkGrid(const PackGrid& grid);

// The grid's longitudes go once round the body (cols * lngSpacing is 360
// degrees), so the last column's neighbour to the east is column 0.
bool wrapsInLongitude(const PackGrid& grid);

// Whether the grid's first (last) row of posts is the last before the north
// (south) pole: the grid wraps and the row's pixels reach the pole. Such a
// grid is closed over the pole with the pole's own height (the mean of the
// row), see heightAt.
bool closesAtNorthPole(const PackGrid& grid);
bool closesAtSouthPole(const PackGrid& grid);

// Whether the grid's first (last) row of posts lies on the north (south)
// pole and the grid wraps: that row's posts are all the pole, and the grid
// goes on past it down the other side, so the row is no outer edge.
bool ringOnNorthPole(const PackGrid& grid);
bool ringOnSouthPole(const PackGrid& grid);

// Heights of the window of rows [row0, row0 + rows) and columns
// [col0, col0 + cols) into out, row by row (rows * cols values, metres; NaN or
// any non-finite value for no data). Return false, with *error set, to stop
// the writing.
using WindowSource = std::function<bool(uint32_t row0, uint32_t col0, uint32_t rows,
                                        uint32_t cols, double* out, std::string* error)>;
// Called after every tile written.
using WriteProgress = std::function<void(uint64_t tilesDone, uint64_t tilesTotal)>;

// Writes the pack to path: asks source for one tile's window at a time (tile
// rows north to south, each west to east), so memory stays at one tile
// whatever the grid's size. The pack is written beside path and put in its
// place only when complete; on failure path is left as it was and *error
// says why.
bool writePack(const std::string& path, const PackGrid& grid, const WindowSource& source,
               std::string* error, const WriteProgress& progress = {});

// The same from the whole grid in memory: rows * cols heights, row by row.
bool writePack(const std::string& path, const PackGrid& grid, const std::vector<double>& heights,
               std::string* error);

// Why a pack was refused or a tile could not be read.
enum class PackFault {
    None,
    Missing,          // no file at the path
    Unreadable,       // the file is there but cannot be opened or read
    Foreign,          // not a terrain pack
    BadVersion,       // a pack of a format version this reader does not read
    Truncated,        // the file ends before the header, index or a tile does
    BadHeader,        // header checksum or a field out of range
    BadIndex,         // index checksum, or an entry that cannot be right
    BadTile,          // a tile's checksum does not match, its heights lie outside the
                      // header's range or cannot be decoded, or no such tile
    NoMemory,         // no memory to check it (reason() is then empty)
};

class PackReader {
public:
    PackReader() = default;
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    // Opens and checks the header and the whole tile index (streamed, not
    // held). False with fault() and reason() set; the reader is then closed.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    const PackHeader& header() const { return header_; }
    PackFault fault() const { return fault_; }
    const std::string& reason() const { return reason_; }

    // Tiles down and across the grid, and the posts of one tile.
    uint32_t tilesDown() const { return tilesDown_; }
    uint32_t tilesAcross() const { return tilesAcross_; }
    size_t tilePosts() const;

    // Reads tile `index` (row-major over the tiles) into out, tilePosts()
    // stored values, checking its checksum and that every height lies within
    // the header's range. A tile the pack leaves out holds no data. False
    // with *reason set on any fault; out is then unspecified.
    bool readTile(uint64_t index, int32_t* out, std::string* reason);

    // Distinguishes this opened pack from every other one in the process
    // (the tile cache keys on it).
    uint64_t serial() const { return serial_; }

private:
    bool openChecked(const std::string& path);
    bool readTileChecked(uint64_t index, int32_t* out, std::string* reason);
    bool fail(PackFault fault, const std::string& reason);
    bool checkIndex(uint64_t fileSize);
    bool decodeCompact(const uint8_t* bytes, size_t length, int32_t* out, std::string* why);
    bool checkHeights(const int32_t* posts, std::string* why) const;

    std::vector<uint8_t> scratch_;   // a compact tile's bytes as stored
    std::vector<uint8_t> body_;      // and inflated
    struct Inflater;                 // zlib's state, kept from tile to tile
    struct InflaterEnd {
        void operator()(Inflater* z) const;
    };
    std::unique_ptr<Inflater, InflaterEnd> inflater_;

    std::FILE* file_ = nullptr;
    std::string path_;
    PackHeader header_{};
    PackFault fault_ = PackFault::None;
    std::string reason_;
    uint32_t tilesDown_ = 0;
    uint32_t tilesAcross_ = 0;
    uint64_t serial_ = 0;
};

// Tiles read from packs, least recently used first out, held within a budget
// in bytes (at least one tile is always held). Shared by every pack of a
// provider.
class TileCache {
public:
    explicit TileCache(size_t budgetBytes);
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // The stored posts of tile `index` of pack, or nullptr when the tile
    // cannot be read (*reason says why; a tile found bad stays bad while
    // cached).
    const int32_t* tile(PackReader& pack, uint64_t index, std::string* reason);

    size_t bytesHeld() const { return held_; }
    size_t budget() const { return budget_; }
    uint64_t reads() const { return reads_; }   // tiles read from files so far
    void clear();

private:
    static constexpr size_t kEntryCost = 512;   // bytes counted per entry beyond its posts
    struct Entry {
        uint64_t serial;
        uint64_t index;
        bool bad;
        size_t cost;   // bytes counted against the budget
        std::string reason;
        std::vector<int32_t> posts;
    };
    struct Key {
        uint64_t serial, index;
        bool operator==(const Key& o) const { return serial == o.serial && index == o.index; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static const int32_t* postsOf(const Entry& e, std::string* reason);
    size_t budget_;
    size_t held_ = 0;
    uint64_t reads_ = 0;
    std::list<Entry> lru_;   // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> where_;
};

// The height in metres at a latitude and longitude in degrees, bilinear
// between the four posts around the place (a post of weight 0 is not
// needed); NaN where a needed post has no data, outside the grid, for a
// non-finite place or a latitude beyond +-90, or where a tile cannot be read
// (*tileFault, when given, then says why). Longitudes wrap; a grid that
// closes at a pole runs linearly in latitude from its outer row to the pole's
// height.
double heightAt(PackReader& pack, TileCache& cache, double latDeg, double lngDeg,
                std::string* tileFault = nullptr);

// What a pack holds at a place, for setting it over another pack: the
// bilinear weights of the needed posts that have data and their heights,
// and how far inside the grid's outer cells the place lies.
struct PackSample {
    double height = 0.0;        // as heightAt answers: NaN unless every needed post has data
    double dataWeight = 0.0;    // the sum of the bilinear weights of the needed posts with data, 0 to 1
    double weighted = 0.0;      // the sum of those weights times their posts' heights (metres)
    double edge = 0.0;          // 0 on and beyond the grid's outer posts, rising linearly to 1
                                // one post spacing inside (1 where the grid wraps or closes,
                                // and along a row on a pole of a grid that wraps)
};

// The sample at a place (edge and weights 0 outside the grid or for a place
// that is no place).
PackSample sampleAt(PackReader& pack, TileCache& cache, double latDeg, double lngDeg,
                    std::string* tileFault = nullptr);

}  // namespace qxpack
