// Opening a pack checks everything a height depends on except the tiles
// themselves, which are checked as they are read: the header field by field
// and the whole index (of bounded size), streamed through a small buffer.
#include "pack_format.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace qxpack {

namespace {

// Each open takes a new number, and the tile cache keys its tiles by it, so tiles kept from a file
// opened earlier do not answer for the next one. Atomic, so that readers opened on different
// threads cannot draw the same number.
std::atomic<uint64_t> nextSerial{1};

std::string num(uint64_t v) { return std::to_string(v); }

// A short read counts as a failure, even though some bytes of out may have been written by then.
bool readAt(std::FILE* f, uint64_t offset, void* out, size_t size) {
    return seekTo(f, offset) && std::fread(out, 1, size, f) == size;
}

}  // namespace

// Holds zlib's stream, which is set up at the first deflated tile and then reset for each later
// one, so its window is not allocated anew per tile.
struct PackReader::Inflater {
    z_stream z{};
};

// Expects a stream that inflateInit2 has set up, which is why decodeCompact hands one over only
// after that call succeeds.
void PackReader::InflaterEnd::operator()(Inflater* i) const {
    inflateEnd(&i->z);
    delete i;
}

PackReader::~PackReader() { close(); }

// May be called repeatedly. The header, fault and reason stay as they are, so a failed open can
// still be asked why.
void PackReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    tilesDown_ = tilesAcross_ = 0;
}

// Counts a full tile, also for tiles at the grid's south and east edges: each tile is stored and
// decoded at this one size.
size_t PackReader::tilePosts() const {
    return size_t(header_.grid.tileRows) * header_.grid.tileCols;
}

// Returns false so that a check can end with a single return statement. The file is closed first,
// which leaves no half-checked pack open.
bool PackReader::fail(PackFault fault, const std::string& reason) {
    close();
    fault_ = fault;
    reason_ = path_ + ": " + reason;
    return false;
}

// Running out of memory becomes a fault of its own. The reason is left empty, since composing a
// text could fail for the same lack of memory.
bool PackReader::open(const std::string& path) {
    try {
        return openChecked(path);
    } catch (const std::bad_alloc&) {
        close();
        fault_ = PackFault::NoMemory;
        reason_.clear();
        return false;
    }
}

// Checks run from the outside in: the file, its magic, its version, its length, the header's
// checksum, the fields, then the index. Each relies on those before it, so their order also
// decides which fault a damaged file is given.
bool PackReader::openChecked(const std::string& path) {
    close();
    path_ = path;
    header_ = PackHeader{};
    fault_ = PackFault::None;
    reason_.clear();
    // Taken before anything can fail, so even an unsuccessful open no longer shares a serial with
    // the pack that was open before.
    serial_ = nextSerial++;

    // Cleared so that an ENOENT left by some earlier call cannot make another failure look like a
    // missing file.
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        if (errno == ENOENT) return fail(PackFault::Missing, "no such file");
        return fail(PackFault::Unreadable, "cannot be opened");
    }
    uint64_t size = 0;
    if (!fileSize(file_, &size)) return fail(PackFault::Unreadable, "cannot be read");

    uint8_t b[kHeaderSize] = {};
    // A file shorter than the header is read as far as it goes, so that the magic and version can
    // still be judged.
    const size_t got = size < kHeaderSize ? size_t(size) : kHeaderSize;
    if (!readAt(file_, 0, b, got)) return fail(PackFault::Unreadable, "cannot be read");
    // The first bytes say what the file is and which version of it, before
    // any other field is looked at.
    if (got < 4 || std::memcmp(b, kMagic, 4) != 0) {
        // One to three bytes that match the start of the magic are a pack cut short; an empty file
        // or other bytes are foreign.
        if (got < 4 && std::memcmp(b, kMagic, got) == 0 && got > 0)
            return fail(PackFault::Truncated, "the file ends inside the pack header");
        return fail(PackFault::Foreign, "not a terrain pack (it does not start with QXTP)");
    }
    if (got < 8) return fail(PackFault::Truncated, "the file ends inside the pack header");
    const uint32_t version = getU32(b + at::version);
    // Judged before the header's length and checksum, so that a pack of another version is
    // reported as that and not as damaged.
    if (version != kFormatVersion && version != kFormatVersionPlain)
        return fail(PackFault::BadVersion, "a pack of format version " + num(version) + "; this reader reads versions " +
                                               num(kFormatVersionPlain) + " to " + num(kFormatVersion));
    if (got < kHeaderSize)
        return fail(PackFault::Truncated, "the file ends inside the pack header (" + num(size) +
                                              " of " + num(kHeaderSize) + " bytes)");
    if (getU32(b + at::headerCrc) != crc32(b, at::headerCrc))
        return fail(PackFault::BadHeader, "the header's checksum does not match");
    if (getU32(b + at::headerSize) != kHeaderSize)
        return fail(PackFault::BadHeader, "the header size is not " + num(kHeaderSize));
    if (getU32(b + at::sampleType) != kSampleInt32)
        return fail(PackFault::BadHeader, "unknown sample type " + num(getU32(b + at::sampleType)));
    if (getU32(b + at::flags) != 0) return fail(PackFault::BadHeader, "unknown flags set");

    const char* name = reinterpret_cast<const char*>(b + at::body);
    PackHeader& h = header_;
    // Looks one byte past the longest name allowed: a name with no terminator by then comes out
    // one byte too long and is refused below.
    h.grid.body.assign(name, strnlen(name, kMaxBodyName + 1));
    if (h.grid.body.size() > kMaxBodyName)
        return fail(PackFault::BadHeader, "the body name is not terminated");
    h.grid.firstLat = getF64(b + at::firstLat);
    h.grid.firstLng = getF64(b + at::firstLng);
    h.grid.latSpacing = getF64(b + at::latSpacing);
    h.grid.lngSpacing = getF64(b + at::lngSpacing);
    h.grid.rows = getU32(b + at::rows);
    h.grid.cols = getU32(b + at::cols);
    h.grid.tileRows = getU32(b + at::tileRows);
    h.grid.tileCols = getU32(b + at::tileCols);
    h.grid.heightScale = getF64(b + at::heightScale);
    h.grid.heightOffset = getF64(b + at::heightOffset);
    h.grid.version = version;
    h.noData = int32_t(getU32(b + at::noData));
    h.minHeight = getF64(b + at::minHeight);
    h.maxHeight = getF64(b + at::maxHeight);
    h.northPole = getF64(b + at::northPole);
    h.southPole = getF64(b + at::southPole);
    h.tileCount = getU64(b + at::tileCount);
    h.indexOffset = getU64(b + at::indexOffset);
    h.indexCrc = getU32(b + at::indexCrc);

    // Must pass before the pole tests and tile counts below, which rely on at least 2 rows and on
    // tile sides above 0.
    std::string bad = checkGrid(h.grid);
    if (!bad.empty()) return fail(PackFault::BadHeader, bad);
    // Non-finite limits only where no post has data; a pole height only
    // where the grid closes at that pole.
    const bool noData = std::isnan(h.minHeight) && std::isnan(h.maxHeight);
    // Both limits NaN means a pack without data. A single NaN does not count as that and fails the
    // finite test here.
    if (!noData && !(std::isfinite(h.minHeight) && std::isfinite(h.maxHeight) && h.minHeight <= h.maxHeight))
        return fail(PackFault::BadHeader, "the height range is not a range");
    if (!noData && (std::fabs(h.minHeight) > kMaxHeightMagnitude || std::fabs(h.maxHeight) > kMaxHeightMagnitude))
        return fail(PackFault::BadHeader, "the height range reaches beyond any terrain (+-1e9 m)");
    if ((!std::isnan(h.northPole) && (!std::isfinite(h.northPole) || !closesAtNorthPole(h.grid))) ||
        (!std::isnan(h.southPole) && (!std::isfinite(h.southPole) || !closesAtSouthPole(h.grid))))
        return fail(PackFault::BadHeader, "a pole height where the grid does not close at the pole");
    // A pole's height is the mean of posts with data: within their range, to
    // the rounding of a sum.
    const double slack = 1e-9 * std::max(1.0, std::max(std::fabs(h.minHeight), std::fabs(h.maxHeight)));
    // A NaN pole means none is given and is passed over. A finite one is refused in a pack without
    // data, as there are no posts it could come from.
    for (double pole : {h.northPole, h.southPole})
        if (std::isfinite(pole) && (noData || pole < h.minHeight - slack || pole > h.maxHeight + slack))
            return fail(PackFault::BadHeader, "a pole height outside the height range");
    tilesDown_ = tilesAlong(h.grid.rows, h.grid.tileRows);
    tilesAcross_ = tilesAlong(h.grid.cols, h.grid.tileCols);
    if (h.tileCount != uint64_t(tilesDown_) * tilesAcross_)
        return fail(PackFault::BadHeader, "the tile count " + num(h.tileCount) + " does not fit the grid (" +
                                              num(uint64_t(tilesDown_) * tilesAcross_) + " tiles)");
    return checkIndex(size);
}

// Walks the index once, testing each entry against the file's size and the index's own place, and
// sums its checksum on the way. The tiles' contents are not read here.
bool PackReader::checkIndex(uint64_t size) {
    const PackHeader& h = header_;
    if (h.indexOffset < kHeaderSize)
        return fail(PackFault::BadIndex, "the tile index overlaps the header");
    // Guarded so that a huge tile count cannot wrap the index's end round.
    if (h.tileCount > (UINT64_MAX - h.indexOffset) / kIndexEntrySize ||
        h.indexOffset + h.tileCount * kIndexEntrySize > size)
        return fail(PackFault::Truncated, "the file ends inside the tile index");
    const bool compact = h.grid.version != kFormatVersionPlain;
    // A plain tile has exactly one length, 4 bytes a post; a compact one may be anything from 2
    // bytes to the longest form.
    const uint64_t tileBytes = uint64_t(tilePosts()) * 4;
    const uint64_t longest = maxCompactTileBytes(tilePosts());
    const uint64_t indexEnd = h.indexOffset + h.tileCount * kIndexEntrySize;
    if (!seekTo(file_, h.indexOffset)) return fail(PackFault::Unreadable, "cannot be read");
    // Holds 512 entries of 16 bytes, 8192 bytes in all, so memory use does not grow with the
    // index.
    uint8_t buf[kIndexEntrySize * 512];
    uint32_t crc = 0;
    uint64_t t = 0;
    while (t < h.tileCount) {
        const uint64_t n = std::min<uint64_t>(h.tileCount - t, 512);
        const size_t bytes = size_t(n) * kIndexEntrySize;
        if (std::fread(buf, 1, bytes, file_) != bytes) return fail(PackFault::Unreadable, "cannot be read");
        crc = crc32(buf, bytes, crc);
        for (uint64_t i = 0; i < n; ++i, ++t) {
            IndexEntry e = decodeIndexEntry(buf + i * kIndexEntrySize);
            // A tile left out has no place in the file, so the length and position tests do not
            // apply to it.
            if (e.offset == 0 && e.length == 0 && e.crc == 0) continue;
            if (compact && (e.length < 2 || e.length > longest))
                return fail(PackFault::BadIndex, "tile " + num(t) + " is " + num(e.length) + " bytes long, not 2 to " +
                                                     num(longest));
            if (!compact && e.length != tileBytes)
                return fail(PackFault::BadIndex, "tile " + num(t) + " is " + num(e.length) +
                                                     " bytes long, not " + num(tileBytes));
            // Subtracts instead of adding, so a huge offset cannot wrap. In a file of 1000 bytes,
            // a tile of 16 at offset 990 has 10 bytes left and fails.
            if (e.offset > size || size - e.offset < e.length)
                return fail(PackFault::Truncated, "tile " + num(t) + " lies past the end of the file");
            // Tiles may lie before or after the index. One that ends exactly where the index
            // starts passes, and the sum cannot wrap because the test above already bounded it by
            // the file's size.
            if (e.offset < kHeaderSize || (e.offset < indexEnd && e.offset + e.length > h.indexOffset))
                return fail(PackFault::BadIndex, "tile " + num(t) + " overlaps the header or the index");
        }
    }
    // Compared only after the whole walk, so an entry that breaks a rule is reported by its tile
    // number first.
    if (crc != h.indexCrc) return fail(PackFault::BadIndex, "the tile index's checksum does not match");
    return true;
}

// Fills out with one full tile of stored values. On failure out may hold part of a tile, so its
// contents must not be used.
bool PackReader::readTile(uint64_t index, int32_t* out, std::string* reason) {
    try {
        return readTileChecked(index, out, reason);
    } catch (const std::bad_alloc&) {
        // A fault like any other, with its reason: the provider reports tiles
        // only through it. Where even that cannot be had, it stays empty.
        try {
            if (reason) *reason = path_ + ": tile " + num(index) + " cannot be read (no memory)";
        } catch (const std::bad_alloc&) {
        }
        return false;
    }
}

bool PackReader::readTileChecked(uint64_t index, int32_t* out, std::string* reason) {
    auto no = [&](const std::string& why) {
        if (reason) *reason = path_ + ": " + why;
        return false;
    };
    if (!file_) return no("not open");
    if (index >= header_.tileCount) return no("no tile " + num(index));
    // The entry is read from the file again, since open checks the index without keeping it. Its
    // length is therefore tested again below before a buffer is sized by it.
    uint8_t e[kIndexEntrySize];
    if (!readAt(file_, header_.indexOffset + index * kIndexEntrySize, e, sizeof e))
        return no("the index entry of tile " + num(index) + " cannot be read");
    const IndexEntry entry = decodeIndexEntry(e);
    const size_t posts = tilePosts();
    // Filled with the pack's own no-data value, so callers need no special case for a tile that
    // was left out.
    if (entry.offset == 0 && entry.length == 0) {
        for (size_t i = 0; i < posts; ++i) out[i] = header_.noData;
        return true;
    }
    if (header_.grid.version != kFormatVersionPlain) {
        if (entry.length < 2 || entry.length > maxCompactTileBytes(posts))
            return no("tile " + num(index) + " has a wrong length");
        // Kept between tiles, so later reads mostly reuse its memory; the length test above bounds
        // its size.
        scratch_.resize(entry.length);
        if (!readAt(file_, entry.offset, scratch_.data(), entry.length))
            return no("tile " + num(index) + " cannot be read (the file ends before it does)");
        // Covers the bytes as stored, so a damaged tile is turned away before any of it is
        // inflated or decoded.
        if (crc32(scratch_.data(), entry.length) != entry.crc)
            return no("tile " + num(index) + "'s checksum does not match");
        std::string why;
        if (!decodeCompact(scratch_.data(), entry.length, out, &why) || !checkHeights(out, &why))
            return no("tile " + num(index) + " " + why);
        return true;
    }
    if (entry.length != posts * 4) return no("tile " + num(index) + " has a wrong length");
    // The posts are read into out itself and turned in place, so a tile
    // needs no second buffer.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    if (!readAt(file_, entry.offset, bytes, entry.length))
        return no("tile " + num(index) + " cannot be read (the file ends before it does)");
    // Has to come before the loop below, which on a big-endian host changes the very bytes the
    // checksum covers.
    if (crc32(bytes, entry.length) != entry.crc) return no("tile " + num(index) + "'s checksum does not match");
    // Each post is taken whole into v before its own four bytes are overwritten, which is what
    // makes the turning in place work.
    for (size_t i = 0; i < posts; ++i) {
        uint32_t v = getU32(bytes + i * 4);
        std::memcpy(out + i, &v, 4);
    }
    std::string why;
    if (!checkHeights(out, &why)) return no("tile " + num(index) + " " + why);
    return true;
}

// A tile whose checksum matches may still have been written wrong: every
// post with data must lie within the header's height range (to the rounding
// of the scale), or the tile is damaged and gives no heights at all.
bool PackReader::checkHeights(const int32_t* posts, std::string* why) const {
    const PackHeader& h = header_;
    const double lo = h.minHeight, hi = h.maxHeight;
    // Relative to the larger limit but at least 1e-9 m: a range of 0 to 5000 m allows 5e-6 m on
    // either side.
    const double slack = 1e-9 * std::max(1.0, std::max(std::fabs(lo), std::fabs(hi)));
    const size_t n = tilePosts();
    for (size_t i = 0; i < n; ++i) {
        if (posts[i] == h.noData) continue;
        const double m = double(posts[i]) * h.grid.heightScale + h.grid.heightOffset;
        // Written as a negated test so that NaN limits fail it: in a pack whose header says it has
        // no data, a post with data makes the tile damaged.
        if (!(m >= lo - slack && m <= hi + slack)) {
            char text[160];
            std::snprintf(text, sizeof text, "holds a height of %.6g m, outside the pack's range %.6g to %.6g m", m, lo,
                          hi);
            *why = text;
            return false;
        }
    }
    return true;
}

// A version 2 tile: how it is stored, then its body (pack_format.h).
bool PackReader::decodeCompact(const uint8_t* bytes, size_t length, int32_t* out, std::string* why) {
    const size_t posts = tilePosts();
    // The first byte says how the tile is stored and is not part of the body.
    const uint8_t* body = bytes + 1;
    size_t bodyLength = length - 1;
    if (bytes[0] == kTileDeflated) {
        // Sized for the longest body allowed, so the output never has to grow and a stream that
        // would inflate to more cannot finish.
        body_.resize(size_t(maxCompactTileBytes(posts)));
        if (!inflater_) {
            // Held under an ordinary delete until zlib has set the stream up, so a failed start
            // does not reach inflateEnd.
            std::unique_ptr<Inflater> fresh(new Inflater);
            // Negative window bits tell zlib to expect raw deflate, without its header and
            // trailer.
            if (inflateInit2(&fresh->z, -MAX_WBITS) != Z_OK) {
                *why = "cannot be inflated (no memory)";
                return false;
            }
            inflater_.reset(fresh.release());
        } else if (inflateReset(&inflater_->z) != Z_OK) {
            *why = "cannot be inflated";
            return false;
        }
        z_stream& z = inflater_->z;
        // zlib declares its input pointer without const by default, but inflate does not write
        // through it.
        z.next_in = const_cast<Bytef*>(bytes + 1);
        z.avail_in = uInt(length - 1);
        z.next_out = body_.data();
        z.avail_out = uInt(body_.size());
        // The whole input and enough room for the output are there at once, so one call has to
        // reach the end of the stream.
        const int rc = inflate(&z, Z_FINISH);
        bodyLength = body_.size() - z.avail_out;
        // The stream must end, and exactly at the tile's last byte: left-over input is refused as
        // well.
        const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
        if (!whole) {
            *why = "cannot be inflated";
            return false;
        }
        body = body_.data();
    } else if (bytes[0] != kTileAsIs) {
        *why = "is stored in an unknown way (" + num(bytes[0]) + ")";
        return false;
    }
    // Guards the reads of the 12-byte head below, which an inflated body could be too short for.
    if (bodyLength < kTileBodyHead) {
        *why = "is too short";
        return false;
    }
    const uint32_t width = body[0];
    const int32_t base = int32_t(getU32(body + 4));
    const uint32_t step = getU32(body + 8);
    // Base and step stretch 16-bit values over a wider range. 32-bit posts need neither, so only
    // the neutral 0 and 1 are accepted with them.
    if ((width != 2 && width != 4) || body[1] || body[2] || body[3] || step == 0 ||
        (width == 4 && (base != 0 || step != 1))) {
        *why = "has a body head that cannot be right";
        return false;
    }
    // Exact equality keeps the loop's reads inside the planes, the last of which ends at posts *
    // width.
    if (bodyLength != kTileBodyHead + posts * width) {
        *why = "holds " + num(bodyLength) + " bytes of posts, not " + num(kTileBodyHead + posts * width);
        return false;
    }
    const uint8_t* planes = body + kTileBodyHead;
    const uint32_t cols = header_.grid.tileCols;
    // Differences wrap at the post's width, which lets an unsigned residual step down: after 5, a
    // 16-bit residual of 0xFFFE gives 65539 & 0xFFFF = 3.
    const uint32_t mask = width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    // Both start at 0, so the tile's first residual is its first value.
    uint32_t rowStart = 0, prev = 0;
    for (size_t i = 0; i < posts; ++i) {
        // Byte k of post i lies at k * posts + i: in a tile of 256 posts, post 1 has its low byte
        // at 1 and the next at 257.
        uint32_t d = planes[i] | uint32_t(planes[posts + i]) << 8;
        if (width == 4) d |= uint32_t(planes[2 * posts + i]) << 16 | uint32_t(planes[3 * posts + i]) << 24;
        // Each row's first post follows the first of the row above.
        const uint32_t v = ((i % cols == 0 ? rowStart : prev) + d) & mask;
        // Updated only at a row's start, for the next row to continue from; prev carries on along
        // the row.
        if (i % cols == 0) rowStart = v;
        prev = v;
        if (width == 4) {
            std::memcpy(out + i, &v, 4);
        } else if (v == kNoData16) {
            // The marker still went into prev above, so the post after a gap is coded as a
            // difference from 0xFFFF.
            out[i] = header_.noData;
        } else {
            // With base -100 and step 5, a value of 30 gives 50. Computed in 64 bits, where even
            // the largest step cannot overflow before the range test.
            const int64_t stored = int64_t(base) + int64_t(v) * step;
            if (stored < INT32_MIN || stored > INT32_MAX) {
                *why = "holds a post beyond 32 bits";
                return false;
            }
            out[i] = int32_t(stored);
        }
    }
    return true;
}

}  // namespace qxpack
