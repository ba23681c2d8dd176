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
