/*
 * Lays out a pack for a grid of heights and writes it, in an order that matters. The layout is
 * settled from the grid alone, so a hopeless grid fails early; a first pass over the rows then
 * finds the range of heights, which fixes the stored step and offset; a second pass feeds the pack
 * writer the windows it asks for. The functions that choose a grid return an empty string for
 * success and touch their output only then.
 */
#include "pack_build.h"

#include <algorithm>
#include <cmath>
#include <vector>

qxpack::PackGrid packPlacesOf(const HeightGrid& g) {
    qxpack::PackGrid p;
    p.firstLat = g.north;
    p.firstLng = g.west;
    p.latSpacing = g.stepLat;
    p.lngSpacing = g.stepLng;
    p.rows = static_cast<uint32_t>(g.rows);
    p.cols = static_cast<uint32_t>(g.cols);
    return p;
}

std::string packLayoutFor(const HeightGrid& g, const std::string& body, qxpack::PackGrid* out) {
    // Checked before packPlacesOf casts the counts to unsigned, where a negative one would turn
    // into a huge one.
    if (g.rows < 2 || g.cols < 2) {
        return "the inputs give a grid of " + std::to_string(g.rows) + " x " + std::to_string(g.cols) +
               " posts; a pack needs at least 2 x 2";
    }
    qxpack::PackGrid p = packPlacesOf(g);
    p.body = body;
    // Small tiles: a vessel's three points mostly need one tile, and 1,000
    // vessels spread over a body hold about 16 MiB of tiles in the provider's
    // cache, well within its default of 32 MiB. A grid that would need more
    // tiles than a pack indexes (beyond some 17 G posts) gets larger ones,
    // the smallest that fit.
    uint32_t side = kPackTileSide;
    // Tiles needed at side s, rounding up both ways: 1,000 x 2,000 posts at 64 take 16 x 32 = 512.
    // A side longer than the grid is cut to it. r and c are 64 bits wide so that neither the sums
    // nor the product wrap.
    auto tiles = [&](uint32_t s) {
        const uint64_t r = std::min<uint32_t>(s, p.rows), c = std::min<uint32_t>(s, p.cols);
        return ((p.rows + r - 1) / r) * ((p.cols + c - 1) / c);
    };
    while (tiles(side) > qxpack::kMaxTileCount && side < qxpack::kMaxTileSide) side *= 2;
    if (tiles(side) > qxpack::kMaxTileCount) {
        return "the grid of " + std::to_string(g.rows) + " x " + std::to_string(g.cols) + " posts would need " +
               std::to_string(tiles(side)) + " tiles even of " + std::to_string(side) + " x " +
               std::to_string(side) + " posts, more than the " + std::to_string(qxpack::kMaxTileCount) +
               " a pack holds: pack it in parts";
    }
    p.tileRows = std::min<uint32_t>(side, p.rows);
    p.tileCols = std::min<uint32_t>(side, p.cols);
    p.heightScale = kPackHeightQuantum;
    p.heightOffset = 0.0;
    const std::string problem = qxpack::checkGrid(p);
    if (!problem.empty()) return problem;
    *out = p;
    return "";
}

std::string packGridFor(const HeightGrid& g, const GridStats& s, const std::string& body,
                        qxpack::PackGrid* out) {
    qxpack::PackGrid p;
    std::string problem = packLayoutFor(g, body, &p);
    if (!problem.empty()) return problem;
    // Without a valid post the minimum and maximum mean nothing, so this must come before they are
    // used.
    if (s.valid == 0) return "the inputs have no heights at all (every post is no data)";
    // Stored values span about +-2^31: room for 4e9 steps around the middle.
    const double span = s.max - s.min;
    // A span of 20,000 m would allow 0.000005 m, so the millimetre stays; one of 8,000,000 m needs
    // 0.002 m.
    p.heightScale = std::max(kPackHeightQuantum, span / 4.0e9);
    const double mid = 0.5 * (s.min + s.max);
    // Zero is kept while the middle lies under 1e9 steps from it. At 0.001 m a middle of 500 m is
    // 500,000 steps and needs no offset; one of 2,000,000 m is 2e9 steps, so the offset becomes
    // 2,000,000.
    p.heightOffset = std::fabs(mid) / p.heightScale < 1.0e9 ? 0.0 : std::round(mid);
    problem = qxpack::checkGrid(p);
    if (!problem.empty()) return problem;
    *out = p;
    return "";
}

namespace {

bool writeWindows(const qxpack::PackGrid& p, const std::string& path, const qxpack::WindowSource& window,
                  Progress* progress, std::string* error) {
    if (progress) progress->begin("writing " + path);
    // Holds the progress pointer by value, and it may be null; a total of 0 is skipped because it
    // would be a division by zero.
    auto onTile = [progress](uint64_t done, uint64_t total) {
        if (progress && total > 0) progress->update(static_cast<double>(done) / static_cast<double>(total));
    };
    const bool ok = qxpack::writePack(path, p, window, error, onTile);
    if (progress) progress->done();
    return ok;
}

}  // namespace

bool buildPack(DemSource& source, const std::string& body, const std::string& path, Progress* progress,
               GridStats* stats, std::string* error) {
    const HeightGrid& g = source.grid();
    // A grid no pack can hold is refused before its heights are read, which
    // for such a grid would take hours.
    qxpack::PackGrid layout;
    const std::string unfit = packLayoutFor(g, body, &layout);
    if (!unfit.empty()) {
        *error = unfit;
        return false;
    }
    GridStats s;
    std::vector<double> rows;
    // As many whole rows as fit in 8 MiB of doubles: 1,048,576 / 3,600 columns gives 291 rows. A
    // wider grid than 1,048,576 columns still gets one row at a time. The layout check above has
    // made sure that the column count is not zero.
    const int chunk = std::max(1, std::min(g.rows, static_cast<int>((8u << 20) / sizeof(double) / g.cols)));
    if (progress) progress->begin(source.info().resampled ? "resampling the heights" : "reading the heights");
    for (int row = 0; row < g.rows; row += chunk) {
        const int n = std::min(chunk, g.rows - row);
        rows.resize(static_cast<size_t>(n) * g.cols);
        if (!source.readWindow(row, 0, n, g.cols, rows.data(), error)) {
            if (progress) progress->done();
            return false;
        }
        addToStats(s, rows.data(), rows.size());
        if (progress) progress->update(static_cast<double>(row + n) / g.rows);
    }
    if (progress) progress->done();
    // Repeats the layout, now with the step and offset the heights call for; this grid is the one
    // written.
    qxpack::PackGrid p;
    const std::string problem = packGridFor(g, s, body, &p);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    // Captures the source by reference, so it must not outlive this call.
    auto window = [&source](uint32_t row0, uint32_t col0, uint32_t nr, uint32_t nc, double* out, std::string* why) {
        return source.readWindow(static_cast<int>(row0), static_cast<int>(col0), static_cast<int>(nr),
                                 static_cast<int>(nc), out, why);
    };
    if (!writeWindows(p, path, window, progress, error)) return false;
    if (stats) *stats = s;
    return true;
}
