#include "pack_build.h"

#include <algorithm>
#include <cmath>

std::string packGridFor(const HeightGrid& g, const std::string& body, qxpack::PackGrid* out) {
    if (g.rows < 2 || g.cols < 2) {
        return "the inputs give a grid of " + std::to_string(g.rows) + " x " + std::to_string(g.cols) +
               " posts; a pack needs at least 2 x 2";
    }
    const GridStats s = gridStats(g);
    if (s.valid == 0) return "the inputs have no heights at all (every post is no data)";
    qxpack::PackGrid p;
    p.body = body;
    p.firstLat = g.north;
    p.firstLng = g.west;
    p.latSpacing = g.stepLat;
    p.lngSpacing = g.stepLng;
    p.rows = static_cast<uint32_t>(g.rows);
    p.cols = static_cast<uint32_t>(g.cols);
    // Small tiles: a vessel's three points mostly need one tile, and 1,000
    // vessels spread over a body hold about 16 MiB of tiles in the provider's
    // cache, well within its default of 32 MiB.
    p.tileRows = std::min<uint32_t>(kPackTileSide, p.rows);
    p.tileCols = std::min<uint32_t>(kPackTileSide, p.cols);
    // Stored values span about +-2^31: room for 4e9 steps around the middle.
    const double span = s.max - s.min;
    p.heightScale = std::max(kPackHeightQuantum, span / 4.0e9);
    const double mid = 0.5 * (s.min + s.max);
    p.heightOffset = std::fabs(mid) / p.heightScale < 1.0e9 ? 0.0 : std::round(mid);
    const std::string problem = qxpack::checkGrid(p);
    if (!problem.empty()) return problem;
    *out = p;
    return "";
}

bool buildPack(const HeightGrid& g, const std::string& body, const std::string& path, Progress* progress,
               std::string* error) {
    qxpack::PackGrid p;
    const std::string problem = packGridFor(g, body, &p);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    auto window = [&g](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out, std::string*) {
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < cols; ++c) out[r * cols + c] = g.at(static_cast<int>(row0 + r), static_cast<int>(col0 + c));
        }
        return true;
    };
    if (progress) progress->begin("writing " + path);
    auto onTile = [progress](uint64_t done, uint64_t total) {
        if (progress && total > 0) progress->update(static_cast<double>(done) / static_cast<double>(total));
    };
    const bool ok = qxpack::writePack(path, p, window, error, onTile);
    if (progress) progress->done();
    return ok;
}
