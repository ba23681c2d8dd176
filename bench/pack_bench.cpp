// Terrain packs at planet scale, written straight through the pack writer
// (no GDAL): a synthetic Moon of realistic roughness on the grid of a global
// 128-posts-per-degree DEM, 46080 x 23040 posts, its heights on a 0.5 m
// lattice as the int16 source DEMs have them.
//   BM_pack_global_write   writes it once in the compact form (version 2):
//                          the pack's size against the raw int16 data and
//                          against the plain form (version 1), the time
//                          its writing took (write_seconds);
//   BM_pack_open           opens it: header and the whole tile index;
//   BM_pack_tile_read      reads a tile not yet in any cache (the file in
//                          the system's page cache), compact:1 against the
//                          plain form compact:0, from packs of 4096 x 4096
//                          posts of the same terrain.
// QX_BENCH_GLOBAL_COLS (default 46080) sets the global grid's columns, its
// rows half that, for a quicker run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "terrain_pack.h"

namespace {

namespace fs = std::filesystem;

const char kGlobal[] = "pack-bench/moon-global.qxtp";
const char kPlainPatch[] = "pack-bench/patch-plain.qxtp";
const char kCompactPatch[] = "pack-bench/patch-compact.qxtp";

uint32_t globalCols() {
    const char* v = std::getenv("QX_BENCH_GLOBAL_COLS");
    const long n = v ? std::strtol(v, nullptr, 10) : 46080;
    return n >= 256 && n <= 46080 ? uint32_t(n) & ~1u : 46080;
}

// Value noise of many octaves: every octave a lattice of random heights
// (a 256 x 256 table, repeating) between which the height runs bilinearly.
// The amplitudes fall as the wavelength to the power 0.4, from 4 km at a
// quarter of the body's circumference down to wavelengths of three posts:
// neighbouring posts 237 m apart differ by about 30 m (rms), slopes of some
// 7 degrees, between the Moon's maria and its highlands.
class Terrain {
public:
    explicit Terrain(uint32_t cols) {
        std::mt19937 rng(20);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        double wavelength = cols / 4.0;   // posts
        while (wavelength >= 3.0) {
            Octave o;
            o.postsPerCell = wavelength;
            o.amplitude = 4000.0 * std::pow(wavelength / (cols / 4.0), 0.4);
            o.table.resize(256 * 256);
            for (double& v : o.table) v = u(rng) * o.amplitude;
            octaves_.push_back(o);
            wavelength /= 2.0;
        }
    }

    // Heights of a window of posts, rounded to 0.5 m.
    void window(uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out) const {
        std::fill(out, out + size_t(rows) * cols, 0.0);
        std::vector<uint32_t> ci(cols);
        std::vector<double> cf(cols);
        for (const Octave& o : octaves_) {
            for (uint32_t c = 0; c < cols; ++c) {
                const double x = (col0 + c) / o.postsPerCell;
                const double fx = std::floor(x);
                ci[c] = uint32_t(int64_t(fx) & 255);
                cf[c] = x - fx;
            }
            for (uint32_t r = 0; r < rows; ++r) {
                const double y = (row0 + r) / o.postsPerCell;
                const double fy = std::floor(y);
                const uint32_t j = uint32_t(int64_t(fy) & 255), j1 = (j + 1) & 255;
                const double t = y - fy;
                const double* a = &o.table[size_t(j) * 256];
                const double* b = &o.table[size_t(j1) * 256];
                double* row = out + size_t(r) * cols;
                for (uint32_t c = 0; c < cols; ++c) {
                    const uint32_t i = ci[c], i1 = (i + 1) & 255;
                    const double top = a[i] + cf[c] * (a[i1] - a[i]);
                    const double bottom = b[i] + cf[c] * (b[i1] - b[i]);
                    row[c] += top + t * (bottom - top);
                }
            }
        }
        for (size_t k = 0; k < size_t(rows) * cols; ++k) out[k] = 0.5 * std::nearbyint(2.0 * out[k]);
    }

private:
    struct Octave {
        double postsPerCell;
        double amplitude;
        std::vector<double> table;
    };
    std::vector<Octave> octaves_;
};

qxpack::PackGrid globalGrid() {
    qxpack::PackGrid g;
    g.body = "Moon";
    g.cols = globalCols();
    g.rows = g.cols / 2;
    g.lngSpacing = 360.0 / g.cols;
    g.latSpacing = 180.0 / g.rows;
    g.firstLat = 90.0 - g.latSpacing / 2;
    g.firstLng = -180.0 + g.lngSpacing / 2;
    g.tileRows = g.tileCols = 64;
    g.heightScale = 0.001;
    return g;
}

bool writeFrom(const Terrain& t, const char* file, const qxpack::PackGrid& g, std::string* error) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    return qxpack::writePack(file, g,
                             [&t](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out, std::string*) {
                                 t.window(row0, col0, rows, cols, out);
                                 return true;
                             },
                             error);
}

// The global pack, written once per run whichever benchmark asks first (the
// runs are interleaved in random order), with what its writing measured.
struct GlobalPack {
    bool ok = false;
    std::string error;
    double seconds = 0.0;
    double rmsNeighbour = 0.0;
};

const GlobalPack& globalOnce() {
    static GlobalPack g = [] {
        GlobalPack p;
        const qxpack::PackGrid grid = globalGrid();
        const Terrain terrain(grid.cols);
        const auto t0 = std::chrono::steady_clock::now();
        p.ok = writeFrom(terrain, kGlobal, grid, &p.error);
        p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The roughness: neighbouring posts along the rows of a tile on the
        // equator.
        std::vector<double> w(64 * 64);
        terrain.window(grid.rows / 2, 0, 64, 64, w.data());
        double sum = 0.0;
        for (int r = 0; r < 64; ++r)
            for (int c = 1; c < 64; ++c) sum += (w[r * 64 + c] - w[r * 64 + c - 1]) * (w[r * 64 + c] - w[r * 64 + c - 1]);
        p.rmsNeighbour = std::sqrt(sum / (64 * 63));
        return p;
    }();
    return g;
}

void BM_pack_global_write(benchmark::State& state) {
    const GlobalPack& p = globalOnce();
    if (!p.ok) {
        state.SkipWithError(("cannot write the global pack: " + p.error).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(p.seconds);
    const qxpack::PackGrid g = globalGrid();
    const double posts = double(g.rows) * g.cols;
    const double tiles = double((g.rows + 63) / 64) * double((g.cols + 63) / 64);
    std::error_code ec;
    state.counters["pack_bytes"] = double(fs::file_size(kGlobal, ec));
    state.counters["raw_int16_bytes"] = posts * 2;
    state.counters["plain_pack_bytes"] = 256.0 + tiles * 64 * 64 * 4 + tiles * 16;
    state.counters["posts"] = posts;
    state.counters["write_seconds"] = p.seconds;
    state.counters["rms_neighbour_m"] = p.rmsNeighbour;
}
BENCHMARK(BM_pack_global_write)->Iterations(1)->Repetitions(1);

void BM_pack_open(benchmark::State& state) {
    if (!globalOnce().ok) {
        state.SkipWithError(("cannot write the global pack: " + globalOnce().error).c_str());
        return;
    }
    uint64_t tiles = 0;
    for (auto _ : state) {
        qxpack::PackReader pack;
        if (!pack.open(kGlobal)) {
            state.SkipWithError(pack.reason().c_str());
            return;
        }
        tiles = pack.header().tileCount;
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_pack_open)->Unit(benchmark::kMillisecond);

bool patchesOnce(std::string* error) {
    static int state = 0;
    if (state != 0) return state > 0;
    state = -1;
    // At the full global grid's spacing, 16 N to 16 S.
    qxpack::PackGrid g = globalGrid();
    g.cols = g.rows = 4096;
    g.latSpacing = g.lngSpacing = 360.0 / 46080;
    g.firstLat = 16.0;
    g.firstLng = 0.0;
    const Terrain terrain(globalCols());
    g.version = qxpack::kFormatVersionPlain;
    if (!writeFrom(terrain, kPlainPatch, g, error)) return false;
    g.version = qxpack::kFormatVersion;
    if (!writeFrom(terrain, kCompactPatch, g, error)) return false;
    state = 1;
    return true;
}

void BM_pack_tile_read(benchmark::State& state) {
    std::string error;
    if (!patchesOnce(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const char* file = state.range(0) ? kCompactPatch : kPlainPatch;
    qxpack::PackReader pack;
    if (!pack.open(file)) {
        state.SkipWithError(pack.reason().c_str());
        return;
    }
    std::vector<int32_t> posts(pack.tilePosts());
    const uint64_t count = pack.header().tileCount;
    uint64_t t = 0;
    for (auto _ : state) {
        t = (t + 1031) % count;   // a tile far from the last
        std::string why;
        if (!pack.readTile(t, posts.data(), &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        benchmark::DoNotOptimize(posts.data());
    }
    std::error_code ec;
    state.counters["pack_bytes"] = double(fs::file_size(file, ec));
}
BENCHMARK(BM_pack_tile_read)->ArgName("compact")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
