// Writing a pack: header space first, then the tiles in order, the index
// after them, and the header again once the index's place, the height range
// and the pole heights are known.
#include "pack_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include <zlib.h>

namespace qxpack {

namespace {

// Six significant digits, enough to recognise a height in an error message. Only messages use it,
// so nothing stored passes through this rounding.
std::string heightText(double h) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", h);
    return buf;
}

// The state of one pack being written, used for a single run. run cuts the grid into tiles,
// quantise turns each height into a stored post and gathers the height range and pole sums,
// encodeCompact packs a tile, and put appends bytes while advancing the offset that the index
// entries record. The first failure ends the run.
class Writing {
public:
    Writing(const PackGrid& g, std::string* error) : g_(g), error_(error) {}
    // Closes the file when a run stopped early. writePack relies on this happening before it
    // removes the scratch file, which some platforms refuse while the file is open.
    ~Writing() {
        if (f_) std::fclose(f_);
        if (zReady_) deflateEnd(&z_);
    }

    bool run(const std::string& path, const WindowSource& source, const WriteProgress& progress);

private:
    // Returns false so that a caller can report and leave in one statement. The caller's error
    // pointer may be null.
    bool fail(const std::string& why) {
        if (error_) *error_ = why;
        return false;
    }
    // Index entries take their offsets from offset_, so tiles and index entries must go through
    // here; a write that bypassed it would shift every later offset.
    bool put(const void* data, size_t size) {
        if (std::fwrite(data, 1, size, f_) != size) return fail("cannot write " + part_);
        offset_ += size;
        return true;
    }
    bool quantise(uint32_t row, uint32_t col, double h, int32_t* out);
    bool encodeCompact(const std::vector<int32_t>& tile, std::vector<uint8_t>* stored);

    // Kept as members so that the buffer and zlib's state are allocated once and reused from tile
    // to tile.
    std::vector<uint8_t> body_;
    z_stream z_{};
    bool zReady_ = false;

    const PackGrid& g_;
    std::string* error_;
    std::FILE* f_ = nullptr;
    std::string part_;
    uint64_t offset_ = 0;
    // Starting at the infinities makes min > max mean that no post has had data yet; run tests
    // exactly that.
    double minH_ = std::numeric_limits<double>::infinity();
    double maxH_ = -std::numeric_limits<double>::infinity();
    double northSum_ = 0.0, southSum_ = 0.0;
    // Set once any post of the outer row lacks data; the pole height is then NaN instead of a mean
    // over part of the row.
    bool northHole_ = false, southHole_ = false;
};

// Turns one height into its stored post. Non-finite input becomes the no-data value and counts
// towards neither the range nor the sums.
bool Writing::quantise(uint32_t row, uint32_t col, double h, int32_t* out) {
    if (!std::isfinite(h)) {
        *out = kNoDataStored;
        if (row == 0) northHole_ = true;
        if (row == g_.rows - 1) southHole_ = true;
        return true;
    }
    double q = std::nearbyint((h - g_.heightOffset) / g_.heightScale);
    // The lower bound is exclusive because INT32_MIN is the no-data value, so a real height may
    // not land on it. Written as a negated comparison, the test also refuses a NaN, and it must
    // come before the cast, which is undefined out of range.
    if (!(q > double(kNoDataStored)) || q > double(INT32_MAX))
        return fail("the height " + heightText(h) + " m at row " + std::to_string(row) + ", column " +
                    std::to_string(col) + " does not fit the height scale " +
                    heightText(g_.heightScale) + " m and offset " + heightText(g_.heightOffset) +
                    " m");
    *out = int32_t(q);
    // The range and pole sums use the height as a reader will decode it, not the input. With scale
    // 0.1 and offset 0, 12.34 is stored as 123 and counts as 12.3; taking 12.34 as the minimum
    // would put the stored post outside the header's range.
    double stored = double(*out) * g_.heightScale + g_.heightOffset;
    if (std::fabs(stored) > kMaxHeightMagnitude)
        return fail("the height " + heightText(h) + " m at row " + std::to_string(row) + ", column " +
                    std::to_string(col) + " lies beyond any terrain (+-1e9 m)");
    if (stored < minH_) minH_ = stored;
    if (stored > maxH_) maxH_ = stored;
    if (row == 0) northSum_ += stored;
    if (row == g_.rows - 1) southSum_ += stored;
    return true;
}

// gcd(0, x) is x and gcd(x, 0) is x, so encodeCompact can start from 0 and fold in zero residuals
// without special cases.
uint32_t gcd(uint32_t a, uint32_t b) {
    while (b != 0) {
        const uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// A tile's posts as version 2 stores them (pack_format.h): 16-bit residuals
// above the tile's lowest post, in steps of the largest unit all its posts
// share, wherever they then fit below 0xFFFF; else the 32-bit posts as they
// are. Each row as differences along it, split into byte planes, deflated
// where that is shorter. No post changes on the way.
bool Writing::encodeCompact(const std::vector<int32_t>& tile, std::vector<uint8_t>* stored) {
    const size_t posts = tile.size();
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int32_t v : tile)
        if (v != kNoDataStored) {
            lo = std::min<int64_t>(lo, v);
            hi = std::max<int64_t>(hi, v);
        }
    // Posts 100, 130 and 150 give residuals 0, 30 and 50, so the step is 10 and the stored values
    // are 0, 3 and 5. The difference is taken in 64 bits because it can exceed an int32_t, yet it
    // fits a uint32_t.
    uint32_t step = 0;
    for (int32_t v : tile)
        if (v != kNoDataStored) step = gcd(step, uint32_t(int64_t(v) - lo));
    // Still 0 when all posts with data are equal; the divisions below need a nonzero step.
    if (step == 0) step = 1;
    // Strictly below the marker, so that no real residual can be read as no data.
    const bool narrow = (hi - lo) / step < int64_t(kNoData16);
    const uint32_t width = narrow ? 2 : 4;
    const int32_t base = narrow ? int32_t(lo) : 0;
    if (!narrow) step = 1;
    // assign also clears what the previous tile left, so head bytes not set below are zero.
    body_.assign(kTileBodyHead + posts * width, 0);
    body_[0] = uint8_t(width);
    putU32(&body_[4], uint32_t(base));
    putU32(&body_[8], step);
    uint8_t* planes = &body_[kTileBodyHead];
    const uint32_t cols = g_.tileCols;
    uint32_t rowStart = 0, prev = 0;
    for (size_t i = 0; i < posts; ++i) {
        const int32_t v = tile[i];
        uint32_t r;
        if (!narrow)
            r = uint32_t(v);
        else
            r = v == kNoDataStored ? kNoData16 : uint32_t((int64_t(v) - base) / step);
        // A row's first post is taken against the first post of the row above, the others against
        // their left neighbour. Subtraction wraps: 5 followed by 3 at width 2 keeps the bytes FE
        // FF, and 5 + 0xFFFE is 3 again modulo 65536.
        const uint32_t d = r - (i % cols == 0 ? rowStart : prev);
        if (i % cols == 0) rowStart = r;
        prev = r;
        // Plane k holds byte k of every difference, lowest byte first, which puts the mostly
        // similar high bytes side by side for deflate.
        for (uint32_t k = 0; k < width; ++k) planes[k * posts + i] = uint8_t(d >> (8 * k));
    }
    if (!zReady_) {
        // Level 6, zlib's default: the smallest packs without a slow write.
        if (deflateInit2(&z_, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return fail("no memory to compress the tiles");
        zReady_ = true;
    } else {
        deflateReset(&z_);
    }
    // One byte ahead of the data says how the body is stored. With deflateBound's room for output,
    // a single Z_FINISH call can complete the stream.
    stored->resize(1 + deflateBound(&z_, uLong(body_.size())));
    z_.next_in = body_.data();
    z_.avail_in = uInt(body_.size());
    z_.next_out = stored->data() + 1;
    z_.avail_out = uInt(stored->size() - 1);
    const int rc = deflate(&z_, Z_FINISH);
    const size_t packed = stored->size() - 1 - z_.avail_out;
    if (rc == Z_STREAM_END && packed < body_.size()) {
        (*stored)[0] = kTileDeflated;
        stored->resize(1 + packed);
    } else {
        (*stored)[0] = kTileAsIs;
        stored->resize(1 + body_.size());
        std::memcpy(stored->data() + 1, body_.data(), body_.size());
    }
    return true;
}

bool Writing::run(const std::string& path, const WindowSource& source, const WriteProgress& progress) {
    std::string bad = checkGrid(g_);
    if (!bad.empty()) return fail(bad);
    if (!source) return fail("no source of heights");

    const uint32_t down = tilesAlong(g_.rows, g_.tileRows);
    const uint32_t across = tilesAlong(g_.cols, g_.tileCols);
    // Widened before multiplying, since the product of two 32-bit counts may not fit 32 bits.
    const uint64_t count = uint64_t(down) * across;
    const size_t posts = size_t(g_.tileRows) * g_.tileCols;

    std::vector<double> window;
    std::vector<int32_t> tile;
    std::vector<uint8_t> bytes;
    std::vector<IndexEntry> index;
    if (count > SIZE_MAX / sizeof(IndexEntry)) return fail("the grid has too many tiles for this process");
    // Done before the scratch file is created, so a tile or index too large for memory fails
    // without touching the disk.
    try {
        window.resize(posts);
        tile.resize(posts);
        bytes.resize(posts * 4);
        index.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return fail("out of memory for a tile of " + std::to_string(posts) + " posts");
    }

    part_ = path + ".part";
    f_ = std::fopen(part_.c_str(), "wb");
    if (!f_) return fail("cannot create " + part_);
    // Zeros hold the header's place, so the first tile starts at kHeaderSize.
    uint8_t header[kHeaderSize] = {};
    if (!put(header, sizeof header)) return false;

    for (uint32_t tr = 0; tr < down; ++tr) {
        for (uint32_t tc = 0; tc < across; ++tc) {
            const uint32_t row0 = tr * g_.tileRows, col0 = tc * g_.tileCols;
            // Tiles on the south and east edges may cover less of the grid: with 600 rows and 256
            // per tile, the third starts at row 512 and has 88.
            const uint32_t nr = std::min(g_.tileRows, g_.rows - row0);
            const uint32_t nc = std::min(g_.tileCols, g_.cols - col0);
            std::string why;
            if (!source(row0, col0, nr, nc, window.data(), &why))
                return fail(why.empty() ? "the source of heights gave up" : why);
            bool any = false;
            // The tile always has full size; posts beyond the grid's edge stay no data. The window
            // is packed nc to a row while the tile keeps tileCols to a row, hence the two strides
            // below.
            std::fill(tile.begin(), tile.end(), kNoDataStored);
            for (uint32_t r = 0; r < nr; ++r)
                for (uint32_t c = 0; c < nc; ++c) {
                    int32_t* out = &tile[size_t(r) * g_.tileCols + c];
                    if (!quantise(row0 + r, col0 + c, window[size_t(r) * nc + c], out)) return false;
                    any = any || *out != kNoDataStored;
                }
            // A tile without any data writes nothing and leaves its entry as resize made it.
            IndexEntry& e = index[size_t(uint64_t(tr) * across + tc)];
            if (any && g_.version != kFormatVersionPlain) {
                if (!encodeCompact(tile, &bytes)) return false;
                e.offset = offset_;
                e.length = uint32_t(bytes.size());
                e.crc = crc32(bytes.data(), bytes.size());
                if (!put(bytes.data(), bytes.size())) return false;
            } else if (any) {
                bytes.resize(posts * 4);
                for (size_t i = 0; i < posts; ++i) putU32(&bytes[i * 4], uint32_t(tile[i]));
                e.offset = offset_;
                e.length = uint32_t(bytes.size());
                e.crc = crc32(bytes.data(), bytes.size());
                if (!put(bytes.data(), bytes.size())) return false;
            }
            // Counts left-out tiles too, so the last call reports count of count.
            if (progress) progress(uint64_t(tr) * across + tc + 1, count);
        }
    }

    PackHeader h;
    h.grid = g_;
    h.noData = kNoDataStored;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool anyData = minH_ <= maxH_;
    h.minHeight = anyData ? minH_ : nan;
    h.maxHeight = anyData ? maxH_ : nan;
    // The mean, kept within the heights it is the mean of: a sum rounded on
    // the way may put it a last bit outside.
    auto mean = [&](double sum) { return std::min(maxH_, std::max(minH_, sum / g_.cols)); };
    h.northPole = closesAtNorthPole(g_) && !northHole_ ? mean(northSum_) : nan;
    h.southPole = closesAtSouthPole(g_) && !southHole_ ? mean(southSum_) : nan;
    h.tileCount = count;
    h.indexOffset = offset_;
    uint32_t crc = 0;
    uint8_t entry[kIndexEntrySize];
    for (const IndexEntry& e : index) {
        encodeIndexEntry(e, entry);
        // Feeding the running value back in makes one checksum over all entries in order.
        crc = crc32(entry, sizeof entry, crc);
        if (!put(entry, sizeof entry)) return false;
    }
    h.indexCrc = crc;
    encodeHeader(h, header);
    if (!seekTo(f_, 0) || std::fwrite(header, 1, sizeof header, f_) != sizeof header)
        return fail("cannot write " + part_);
    std::FILE* f = f_;
    // Cleared before closing so that the destructor cannot close it a second time. The result of
    // fclose matters because buffered bytes may only reach the disk there.
    f_ = nullptr;
    if (std::fclose(f) != 0) return fail("cannot write " + part_);
    // One step that replaces an older pack, on every platform: removing it
    // first would lose it as well if the new one then could not take its
    // place.
    std::error_code ec;
    std::filesystem::rename(part_, path, ec);
    if (ec) return fail("cannot rename " + part_ + " to " + path + ": " + ec.message());
    part_.clear();
    return true;
}

}  // namespace

bool writePack(const std::string& path, const PackGrid& grid, const WindowSource& source,
               std::string* error, const WriteProgress& progress) {
    bool ok;
    try {
        Writing w(grid, error);
        ok = w.run(path, source, progress);
    } catch (const std::bad_alloc&) {
        // Out of memory here or in the source's window: a reason all the
        // same (a short one, should even that not fit), the scratch file
        // removed below and any older pack left in its place.
        if (error) {
            try {
                *error = "not enough memory to write the pack (nothing was written)";
            } catch (const std::bad_alloc&) {
                error->assign("out of memory");
            }
        }
        ok = false;
    }
    // By now the Writing object is gone and its file closed. The result is ignored, as a run
    // refused early never created the file.
    if (!ok) std::remove((path + ".part").c_str());
    return ok;
}

bool writePack(const std::string& path, const PackGrid& grid, const std::vector<double>& heights,
               std::string* error) {
    // Must hold before the lambda below indexes heights, which it does without bounds checks.
    if (uint64_t(grid.rows) * grid.cols != heights.size()) {
        if (error)
            *error = "the grid has " + std::to_string(uint64_t(grid.rows) * grid.cols) +
                     " posts but " + std::to_string(heights.size()) + " heights were given";
        return false;
    }
    // Capturing by reference is enough, as the source is only called before writePack returns.
    auto source = [&](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out,
                      std::string*) {
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c)
                out[size_t(r) * cols + c] = heights[size_t(row0 + r) * grid.cols + col0 + c];
        return true;
    };
    return writePack(path, grid, source, error);
}

}  // namespace qxpack
