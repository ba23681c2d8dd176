#include "height_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Index positions within this many steps of a whole number count as on it:
// the grids' corners come from decimal text and sums of steps.
const double kOnPost = 1e-6;

bool wrapsAround(const HeightGrid& g) { return std::fabs(g.cols * g.stepLng - 360.0) < kOnPost * g.stepLng; }

// Longitude offset from the grid's west edge in [0, 360).
double eastOfWest(const HeightGrid& g, double lng) {
    double d = std::fmod(lng - g.west, 360.0);
    if (d < 0) d += 360.0;
    if (d > 360.0 - kOnPost * g.stepLng) d = 0.0;  // a hair west of the edge is on it
    return d;
}

// Splits a fractional index into a lower post and a weight toward the next,
// snapping to a post when within kOnPost. False outside [0, n-1].
bool splitIndex(double f, int n, bool wraps, int* i0, double* w) {
    const double r = std::round(f);
    if (std::fabs(f - r) < kOnPost) f = r;
    const double last = wraps ? n : n - 1;
    if (f < 0.0 || f > last) return false;
    const int i = static_cast<int>(std::floor(f));
    *i0 = i;
    *w = f - i;  // 0 on a post: the next post is not asked, so it may be missing
    return true;
}

}  // namespace

double sampleBilinear(const HeightGrid& g, double lat, double lng) {
    if (g.empty() || !std::isfinite(lat) || !std::isfinite(lng)) return kNaN;
    const bool wraps = wrapsAround(g);
    int r0, c0;
    double wr, wc;
    if (!splitIndex((g.north - lat) / g.stepLat, g.rows, false, &r0, &wr)) return kNaN;
    if (!splitIndex(eastOfWest(g, lng) / g.stepLng, g.cols, wraps, &c0, &wc)) return kNaN;
    const int r1 = wr > 0.0 ? r0 + 1 : r0;
    int c1 = wc > 0.0 ? c0 + 1 : c0;
    if (c1 >= g.cols) c1 -= g.cols;
    if (c0 >= g.cols) c0 -= g.cols;
    const double h00 = g.at(r0, c0), h01 = g.at(r0, c1), h10 = g.at(r1, c0), h11 = g.at(r1, c1);
    if (std::isnan(h00) || std::isnan(h01) || std::isnan(h10) || std::isnan(h11)) return kNaN;
    const double top = h00 + (h01 - h00) * wc;
    const double bottom = h10 + (h11 - h10) * wc;
    return top + (bottom - top) * wr;
}

HeightGrid mergeGrids(const std::vector<HeightGrid>& grids) {
    HeightGrid out;
    if (grids.empty()) return out;
    if (grids.size() == 1) return grids.front();

    // The finest grid sets the lattice; the others are shifted by whole turns
    // to lie east of the first one's west edge.
    size_t finest = 0;
    for (size_t i = 1; i < grids.size(); ++i) {
        if (grids[i].stepLat * grids[i].stepLng < grids[finest].stepLat * grids[finest].stepLng) finest = i;
    }
    const HeightGrid& ref = grids[finest];
    double north = -std::numeric_limits<double>::infinity(), south = -north, west = -north, east = north;
    std::vector<double> shift(grids.size(), 0.0);
    for (size_t i = 0; i < grids.size(); ++i) {
        const HeightGrid& g = grids[i];
        shift[i] = 360.0 * std::round((grids[0].west - g.west) / 360.0);
        north = std::max(north, g.north);
        south = std::min(south, g.latOf(g.rows - 1));
        west = std::min(west, g.west + shift[i]);
        east = std::max(east, g.lngOf(g.cols - 1) + shift[i]);
    }
    const double refWest = ref.west + shift[finest];
    const double above = std::ceil((north - ref.north) / ref.stepLat - kOnPost);
    const double before = std::ceil((refWest - west) / ref.stepLng - kOnPost);
    out.stepLat = ref.stepLat;
    out.stepLng = ref.stepLng;
    out.north = ref.north + above * ref.stepLat;
    out.west = refWest - before * ref.stepLng;
    out.rows = static_cast<int>(std::floor((out.north - south) / out.stepLat + kOnPost)) + 1;
    out.cols = static_cast<int>(std::floor((east - out.west) / out.stepLng + kOnPost)) + 1;
    if (out.cols * out.stepLng > 360.0 + kOnPost * out.stepLng) {
        out.cols = static_cast<int>(std::floor(360.0 / out.stepLng + kOnPost));
    }
    out.heights.assign(static_cast<size_t>(out.rows) * out.cols, kNaN);

    for (size_t i = 0; i < grids.size(); ++i) {
        // Only a grid that is shifted is copied to be shifted: each input's
        // heights may be as large as the memory allows.
        HeightGrid shifted;
        const HeightGrid* g = &grids[i];
        if (shift[i] != 0.0) {
            shifted = grids[i];
            shifted.west += shift[i];
            g = &shifted;
        }
        for (int r = 0; r < out.rows; ++r) {
            for (int c = 0; c < out.cols; ++c) {
                const double h = sampleBilinear(*g, out.latOf(r), out.lngOf(c));
                if (!std::isnan(h)) out.at(r, c) = h;
            }
        }
    }
    return out;
}

void addToStats(GridStats& s, const double* heights, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const double h = heights[i];
        if (std::isnan(h)) {
            ++s.nodata;
            continue;
        }
        if (s.valid == 0 || h < s.min) s.min = h;
        if (s.valid == 0 || h > s.max) s.max = h;
        ++s.valid;
    }
}

GridStats gridStats(const HeightGrid& g) {
    GridStats s;
    addToStats(s, g.heights.data(), g.heights.size());
    return s;
}
