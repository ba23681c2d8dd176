// The tile cache and the height between the posts.
#include "pack_format.h"

#include <cmath>
#include <limits>
#include <new>

namespace qxpack {

size_t TileCache::KeyHash::operator()(const Key& k) const {
    return std::hash<uint64_t>()(k.serial * 0x9E3779B97F4A7C15ull ^ k.index);
}

TileCache::TileCache(size_t budgetBytes) : budget_(budgetBytes) {}

void TileCache::clear() {
    where_.clear();
    lru_.clear();
    held_ = 0;
}

// A cached tile's posts; a bad one has none (its posts were let go), only
// its reason.
const int32_t* TileCache::postsOf(const Entry& e, std::string* reason) {
    if (e.bad) {
        if (reason) *reason = e.reason;
        return nullptr;
    }
    return e.posts.data();
}

const int32_t* TileCache::tile(PackReader& pack, uint64_t index, std::string* reason) {
    const Key key{pack.serial(), index};
    // The posts around a place mostly lie in one tile: the one asked last is
    // at the front and needs no look-up.
    if (!lru_.empty() && lru_.front().serial == key.serial && lru_.front().index == index)
        return postsOf(lru_.front(), reason);
    auto found = where_.find(key);
    if (found != where_.end()) {
        lru_.splice(lru_.begin(), lru_, found->second);
        return postsOf(*found->second, reason);
    }
    // A tile found bad is remembered at a fixed cost, so that many bad tiles
    // cannot grow the cache past its budget either.
    const size_t bytes = pack.tilePosts() * sizeof(int32_t) + kEntryCost;
    // Room first, so that the budget holds while the new tile is read.
    while (!lru_.empty() && held_ + bytes > budget_) {
        const Entry& last = lru_.back();
        held_ -= last.cost;
        where_.erase(Key{last.serial, last.index});
        lru_.pop_back();
    }
    try {
        lru_.push_front(Entry{key.serial, index, false, bytes, std::string(), std::vector<int32_t>()});
        try {
            where_.emplace(key, lru_.begin());
        } catch (...) {
            lru_.pop_front();
            throw;
        }
        Entry& e = lru_.front();
        held_ += bytes;
        e.posts.resize(pack.tilePosts());
        ++reads_;
        std::string why;
        if (!pack.readTile(index, e.posts.data(), &why)) {
            std::vector<int32_t>().swap(e.posts);
            e.bad = true;
            e.reason = why.substr(0, 200);
            held_ -= e.cost;
            e.cost = kEntryCost;
            held_ += e.cost;
            if (reason) *reason = why;
            return nullptr;
        }
        return e.posts.data();
    } catch (const std::bad_alloc&) {
        auto it = where_.find(key);
        if (it != where_.end()) {
            held_ -= it->second->cost;
            lru_.erase(it->second);
            where_.erase(it);
        }
        if (reason) *reason = "out of memory for a tile";
        return nullptr;
    }
}

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Places this many post spacings or less outside an outer post count as on
// it: a post's own place, turned into a point and back, may come out a last
// bit beyond it.
constexpr double kEdgeSlack = 1e-9;

// A weight within the slack of 0 or 1 is that whole number: a post's own
// place that comes back a last bit off it then needs only that post, and a
// neighbour without data leaves it its height.
double onpost(double f) {
    if (f <= kEdgeSlack) return 0.0;
    if (1.0 - f <= kEdgeSlack) return 1.0;
    return f;
}

// Heights of single posts through the cache.
struct Posts {
    PackReader& pack;
    TileCache& cache;
    std::string* fault;
    const PackGrid& g;

    // NaN for no data or an unreadable tile.
    double at(uint32_t row, uint32_t col) {
        const uint64_t t = uint64_t(row / g.tileRows) * pack.tilesAcross() + col / g.tileCols;
        const int32_t* posts = cache.tile(pack, t, fault);
        if (!posts) return kNaN;
        const int32_t v = posts[size_t(row % g.tileRows) * g.tileCols + col % g.tileCols];
        if (v == pack.header().noData) return kNaN;
        return double(v) * g.heightScale + g.heightOffset;
    }

    // Linear between two posts of a row; a post of weight 0 is not read.
    double along(uint32_t row, uint32_t c0, uint32_t c1, double f) {
        if (f == 0.0) return at(row, c0);
        if (f == 1.0) return at(row, c1);
        return (1.0 - f) * at(row, c0) + f * at(row, c1);
    }
};

// The two columns about a longitude: c is the place in post spacings east
// of the first column, c1 the neighbour east of c0 (column 0 again past the
// last where the grid goes round), f the weight of c1.
struct Columns {
    double c;
    uint32_t c0, c1;
    double f;
};

// False where the longitude lies beyond a grid that does not go round.
bool columnsAt(const PackGrid& g, double lngDeg, Columns& out) {
    // The longitude east of the first post, reduced to [0, 360).
    double east = std::fmod(lngDeg - g.firstLng, 360.0);
    if (east < 0.0) east += 360.0;
    double c = east / g.lngSpacing;
    uint32_t c0;
    if (wrapsInLongitude(g)) {
        if (c >= double(g.cols)) c -= double(g.cols);
        if (!(c >= 0.0)) c = 0.0;
        c0 = uint32_t(c);
        if (c0 >= g.cols) c0 = g.cols - 1;
        out.c1 = c0 + 1 == g.cols ? 0 : c0 + 1;
    } else {
        if (c > double(g.cols - 1)) {
            if ((360.0 - east) / g.lngSpacing <= kEdgeSlack)
                c = 0.0;  // a last bit west of the first column
            else if (c - double(g.cols - 1) <= kEdgeSlack)
                c = double(g.cols - 1);
            else
                return false;
        }
        c0 = uint32_t(c);
        if (c0 >= g.cols - 1) c0 = g.cols - 2;
        out.c1 = c0 + 1;
    }
    out.c = c;
    out.c0 = c0;
    out.f = onpost(c - double(c0));
    return true;
}

// The place of a latitude in post spacings south of the first row; within
// the slack of the first or last row, on it. Below 0 or above the last row
// it lies over a cap.
double rowAt(const PackGrid& g, double latDeg) {
    double r = (g.firstLat - latDeg) / g.latSpacing;
    const double lastRow = double(g.rows - 1);
    if (r < 0.0 && r >= -kEdgeSlack) r = 0.0;
    if (r > lastRow && r - lastRow <= kEdgeSlack) r = lastRow;
    return r;
}

// The row above a place r within the grid's rows, and the weight of the
// row below it.
struct Rows {
    uint32_t r0;
    double f;
};

Rows rowsAt(const PackGrid& g, double r) {
    uint32_t r0 = uint32_t(r);
    if (r0 >= g.rows - 1) r0 = g.rows - 2;
    return {r0, onpost(r - double(r0))};
}

}  // namespace

double heightAt(PackReader& pack, TileCache& cache, double latDeg, double lngDeg, std::string* tileFault) {
    if (!pack.isOpen() || !std::isfinite(latDeg) || !std::isfinite(lngDeg) || latDeg > 90.0 || latDeg < -90.0)
        return kNaN;
    const PackHeader& h = pack.header();
    const PackGrid& g = h.grid;
    Posts p{pack, cache, tileFault, g};

    Columns col;
    if (!columnsAt(g, lngDeg, col)) return kNaN;
    const uint32_t c0 = col.c0, c1 = col.c1;
    const double fc = col.f;

    // Row: rows run south from the first post.
    const double r = rowAt(g, latDeg);
    const double lastRow = double(g.rows - 1);
    if (r < 0.0) {
        // North of the first row: over the cap to the pole, where the grid
        // closes there.
        if (!std::isfinite(h.northPole) || !closesAtNorthPole(g)) return kNaN;
        const double t = (latDeg - g.firstLat) / (90.0 - g.firstLat);
        const double edge = p.along(0, c0, c1, fc);
        return t >= 1.0 ? h.northPole : (1.0 - t) * edge + t * h.northPole;
    }
    if (r > lastRow) {
        const double lastLat = g.firstLat - lastRow * g.latSpacing;
        if (!std::isfinite(h.southPole) || !closesAtSouthPole(g)) return kNaN;
        const double t = (lastLat - latDeg) / (lastLat + 90.0);
        const double edge = p.along(g.rows - 1, c0, c1, fc);
        return t >= 1.0 ? h.southPole : (1.0 - t) * edge + t * h.southPole;
    }
    const Rows row = rowsAt(g, r);
    const uint32_t r0 = row.r0;
    const double fr = row.f;
    if (fr == 0.0) return p.along(r0, c0, c1, fc);
    if (fr == 1.0) return p.along(r0 + 1, c0, c1, fc);
    return (1.0 - fr) * p.along(r0, c0, c1, fc) + fr * p.along(r0 + 1, c0, c1, fc);
}

}  // namespace qxpack

namespace qxpack {

namespace {

// Linear between two heights as heightAt takes it: a height of weight 0 is
// not needed.
double mix(double a, double b, double f) {
    if (f == 0.0) return a;
    if (f == 1.0) return b;
    return (1.0 - f) * a + f * b;
}

double clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

}  // namespace

PackSample sampleAt(PackReader& pack, TileCache& cache, double latDeg, double lngDeg, std::string* tileFault) {
    PackSample s;
    s.height = kNaN;
    if (!pack.isOpen() || !std::isfinite(latDeg) || !std::isfinite(lngDeg) || latDeg > 90.0 || latDeg < -90.0)
        return s;
    const PackHeader& h = pack.header();
    const PackGrid& g = h.grid;
    const double lastRow = double(g.rows - 1);
    const double r = rowAt(g, latDeg);
    // Over a polar cap the pack has its whole height or none.
    if (r < 0.0 || r > lastRow) {
        s.height = heightAt(pack, cache, latDeg, lngDeg, tileFault);
        if (!std::isnan(s.height)) {
            s.edge = s.dataWeight = 1.0;
            s.weighted = s.height;
        }
        return s;
    }
    Columns col;
    if (!columnsAt(g, lngDeg, col)) return s;
    const uint32_t c0 = col.c0, c1 = col.c1;
    const double fc = col.f;
    double edge = wrapsInLongitude(g) ? 1.0 : clamp01(std::min(col.c, double(g.cols - 1) - col.c));
    // A row closed over a pole or lying on it, in a grid that wraps, is no
    // outer edge: beyond it lies the pole, which the pack answers itself.
    if (!closesAtNorthPole(g) && !ringOnNorthPole(g)) edge = std::min(edge, clamp01(r));
    if (!closesAtSouthPole(g) && !ringOnSouthPole(g)) edge = std::min(edge, clamp01(lastRow - r));
    const Rows row = rowsAt(g, r);
    const uint32_t r0 = row.r0;
    const double fr = row.f;

    Posts p{pack, cache, tileFault, g};
    const double w[4] = {(1.0 - fr) * (1.0 - fc), (1.0 - fr) * fc, fr * (1.0 - fc), fr * fc};
    const uint32_t rr[4] = {r0, r0, r0 + 1, r0 + 1}, cc[4] = {c0, c1, c0, c1};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = w[i] == 0.0 ? 0.0 : p.at(rr[i], cc[i]);
        if (w[i] != 0.0 && !std::isnan(v[i])) {
            s.dataWeight += w[i];
            s.weighted += w[i] * v[i];
        }
    }
    // The height as heightAt forms it, NaN where a needed post has none.
    const double a0 = fr == 1.0 ? 0.0 : mix(v[0], v[1], fc);
    const double a1 = fr == 0.0 ? 0.0 : mix(v[2], v[3], fc);
    s.height = mix(a0, a1, fr);
    s.edge = edge;
    return s;
}

}  // namespace qxpack
