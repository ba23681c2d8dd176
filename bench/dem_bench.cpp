// The DEM provider's cost, through the host stand-in as the host runs it:
//   BM_dem_query_warm      one body-aware query of the provider, its tiles
//                          in the cache (the provider loaded on its own);
//   BM_dem_step/provider   a steady step with 1,000 landed vessels spread
//                          over the body, on DEM terrain of one pack
//                          (provider:1), of two packs, a fine one over a
//                          quarter of the vessels and its edges set on the
//                          first (provider:2), and on the flat benchmark
//                          provider (provider:0), in the same run, for their
//                          ratios;
//   BM_dem_memory          what the provider holds after queries all over a
//                          pack many times larger than its cache.
// The packs are the benchmark's own, written through the pack writer (no
// GDAL): smooth hills all round the body between 61 S and 61 N, and the
// fine pack's ridges on them, written once into dem-bench/ beside the trees.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "host_landers.h"
#include "quarrix/math_constants.h"
#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"
#include "quarrix_host/world.h"
#include "terrain_pack.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStep = 0.02;
constexpr double kRadius = 6371000.0;
const char kBody[] = "Earth-Benchmark-World";
constexpr int kStepVessels = 1000;

// Folders, relative to the working directory (build/bench).
const char kFlatTree[] = "bench-tree";
const char kDemTree[] = "bench-dem-tree";
const char kSmallCacheTree[] = "bench-dem-small-cache-tree";
const char kTwoPackTree[] = "bench-dem-two-tree";
const char kPackFile[] = "dem-bench/hills.qxtp";
const char kFinePackFile[] = "dem-bench/fine.qxtp";

// 8192 x 8192 posts of 4 bytes: a 256 MiB pack, in tiles of 64 x 64 posts
// as quarrix-terrain writes them.
constexpr uint32_t kPosts = 8192;
constexpr size_t kSmallCacheMiB = 8;

double hills(double latDeg, double lngDeg) {
    const double la = latDeg * kPi / 180.0, lo = lngDeg * kPi / 180.0;
    return 300.0 * std::sin(9.0 * la) * std::cos(7.0 * lo) + 80.0 * std::sin(41.0 * lo + 3.0 * la) + 150.0;
}

// The fine pack: 4096 x 4096 posts over 30 S to 30 N, 90 W to 90 E, the
// hills with ridges of their own.
double ridges(double latDeg, double lngDeg) {
    return hills(latDeg, lngDeg) + 25.0 * std::sin(300.0 * latDeg * kPi / 180.0) * std::cos(170.0 * lngDeg * kPi / 180.0);
}

qxpack::PackGrid finePackGrid() {
    qxpack::PackGrid g;
    g.body = kBody;
    g.rows = g.cols = 4096;
    g.latSpacing = 60.0 / 4095;
    g.lngSpacing = 180.0 / 4095;
    g.firstLat = 30.0;
    g.firstLng = -90.0;
    g.tileRows = g.tileCols = 64;
    g.heightScale = 0.001;
    return g;
}

qxpack::PackGrid packGrid() {
    qxpack::PackGrid g;
    g.body = kBody;
    g.rows = g.cols = kPosts;
    g.latSpacing = 122.0 / (kPosts - 1);
    g.lngSpacing = 360.0 / kPosts;
    g.firstLat = 61.0;
    g.firstLng = -180.0;
    g.tileRows = g.tileCols = 64;
    g.heightScale = 0.001;
    return g;
}

// Written once: an earlier run's pack of the same grid and format version
// is taken as it is.
bool writeOnce(const char* file, const qxpack::PackGrid& g, double (*height)(double, double), std::string* error) {
    {
        qxpack::PackReader old;
        if (old.open(file) && old.header().grid.version == g.version && old.header().grid.rows == g.rows &&
            old.header().grid.cols == g.cols && old.header().grid.firstLat == g.firstLat)
            return true;
    }
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    auto window = [&g, height](uint32_t row0, uint32_t col0, uint32_t rows, uint32_t cols, double* out, std::string*) {
        for (uint32_t r = 0; r < rows; ++r) {
            const double lat = g.firstLat - (row0 + r) * g.latSpacing;
            for (uint32_t c = 0; c < cols; ++c) out[r * cols + c] = height(lat, g.firstLng + (col0 + c) * g.lngSpacing);
        }
        return true;
    };
    return qxpack::writePack(file, g, window, error);
}

bool writePackOnce(std::string* error) {
    return writeOnce(kPackFile, packGrid(), hills, error) && writeOnce(kFinePackFile, finePackGrid(), ridges, error);
}

// The modules of a tree and, for the DEM trees, the provider's settings.
bool demSettings(const char* tree, size_t cacheMiB, bool fine = false) {
    std::ofstream out(fs::path(tree) / "modules" / "relivex.cfg", std::ios::trunc);
    if (fine) out << "body " << kBody << " " << kRadius << " " << fs::absolute(kFinePackFile).string() << "\n";
    out << "body " << kBody << " " << kRadius << " " << fs::absolute(kPackFile).string() << "\n"
        << "cache " << cacheMiB << "\n";
    return static_cast<bool>(out);
}

// The folder the benchmark was started in (build/bench): the trees and the
// pack are found from it.
const fs::path& home() {
    static const fs::path dir = fs::current_path();
    return dir;
}

bool prepare() {
    home();
    static int state = 0;  // 0 not yet, 1 ready, -1 failed
    if (state != 0) return state > 0;
    std::string error;
    state = -1;
    if (!writePackOnce(&error)) {
        std::fprintf(stderr, "dem bench: cannot write %s: %s\n", kPackFile, error.c_str());
        return false;
    }
    if (!demSettings(kDemTree, 32) || !demSettings(kSmallCacheTree, kSmallCacheMiB) ||
        !demSettings(kTwoPackTree, 32, true)) {
        std::fprintf(stderr, "dem bench: cannot write the provider settings\n");
        return false;
    }
    state = 1;
    return true;
}

// n landed vessels spread over the body as in the host benchmarks, the
// plug-in loaded from the tree, settled.
bool makeworld(const char* tree, int n) {
    qxhost::unloadAllPlugins();
    qxhost::reset();
    std::error_code ec;
    fs::current_path(home() / tree, ec);
    if (ec) return false;
    qxhost::BodyDesc bd = qxhost::makeBodyDesc(kBody, kRadius, 5.972e24);
    bd.gpos = kBenchBodyPosition;
    OBJHANDLE body = qxhost::addBody(bd);
    if (body == nullptr) return false;
    if (!addbenchlanders(body, n)) return false;
    if (qxhost::loadPlugin("modules\\plugin\\Quarrix-core.dll") < 0) return false;
    qxhost::runSteps(5, kStep);
    qxhost::VesselDesc now;
    if (!qxhost::getVessel(qxhost::vesselAt(0), &now)) return false;
    const qxhost::VesselDesc initial = qxhost::makeVesselDesc("x", body);
    return std::fabs(now.touchdown[0].y - initial.touchdown[0].y) > 10.0;
}

void leaveTree() {
    qxhost::unloadAllPlugins();
    std::error_code ec;
    fs::current_path(home(), ec);
}

void BM_dem_step(benchmark::State& state) {
    const int64_t packs = state.range(0);
    const char* tree = packs == 0 ? kFlatTree : packs == 1 ? kDemTree : kTwoPackTree;
    if (!prepare() || !makeworld(tree, kStepVessels)) {
        state.SkipWithError("the pack, the world, the plug-in or the terrain did not load");
        leaveTree();
        return;
    }
    double simt = 1.0;
    const uint64_t a0 = heapallocations();
    for (auto _ : state) {
        simt += kStep;
        qxhost::postStepPlugins(simt, kStep, 51544.5 + simt / 86400.0);
    }
    const double units = static_cast<double>(state.iterations()) * kStepVessels;
    state.counters["per_vessel"] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(heapallocations() - a0) / state.iterations();
    leaveTree();
}
BENCHMARK(BM_dem_step)->ArgName("provider")->Arg(0)->Arg(1)->Arg(2);

typedef double(QX_CDECL* BodyAltFn)(const char*, double, double, double);
typedef double(QX_CDECL* CacheBytesFn)();
typedef const char*(QX_CDECL* StatusFn)();

struct Provider {
    HMODULE module = nullptr;
    BodyAltFn alt = nullptr;
    CacheBytesFn cacheBytes = nullptr;
    StatusFn status = nullptr;
};

// The DEM provider of a tree, loaded on its own.
bool loadProvider(const char* tree, Provider* p) {
    const std::string path = (fs::absolute(tree) / "modules" / "relivex.dll").string();
    p->module = LoadLibraryA(path.c_str());
    if (!p->module) return false;
    p->alt = qxGetProc<BodyAltFn>(p->module, "rlvbodyalt");
    p->cacheBytes = qxGetProc<CacheBytesFn>(p->module, "rlvdemcachebytes");
    p->status = qxGetProc<StatusFn>(p->module, "rlvdemstatus");
    return p->alt && p->cacheBytes && p->status && p->status()[0] == '\0';
}

void pointAt(double latDeg, double lngDeg, double p[3]) {
    const double la = latDeg * kPi / 180.0, lo = lngDeg * kPi / 180.0, r = kRadius + 1000.0;
    p[0] = r * std::cos(la) * std::cos(lo);
    p[1] = r * std::cos(la) * std::sin(lo);
    p[2] = r * std::sin(la);
}

void BM_dem_query_warm(benchmark::State& state) {
    Provider p;
    if (!prepare() || !loadProvider(kDemTree, &p)) {
        state.SkipWithError("the DEM provider did not load or serve its pack");
        return;
    }
    // 256 places within a few kilometres: a handful of tiles, all cached
    // after the first round.
    std::vector<double> pts(256 * 3);
    for (int i = 0; i < 256; ++i) pointAt(49.6 + 0.0017 * (i % 16), 6.1 + 0.0023 * (i / 16), &pts[3 * i]);
    double sum = 0.0;
    for (int i = 0; i < 256; ++i) sum += p.alt(kBody, pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    size_t i = 0;
    for (auto _ : state) {
        sum += p.alt(kBody, pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        i = (i + 1) & 255;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_dem_query_warm);

// Resident memory of the process, bytes (Linux).
double residentBytes() {
    std::ifstream in("/proc/self/statm");
    double pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * 4096.0;
}

void BM_dem_memory(benchmark::State& state) {
    // Resident memory before the provider first loads, and after its first
    // repetition: later repetitions find it loaded and its cache full, and
    // between them the step benchmarks, interleaved, load providers of
    // their own trees, whose memory is not this one's.
    static const double rss0 = prepare() ? residentBytes() : 0.0;
    static double growth = -1.0;
    Provider p;
    if (!prepare() || !loadProvider(kSmallCacheTree, &p)) {
        state.SkipWithError("the DEM provider did not load or serve its pack");
        return;
    }
    double held = 0.0, sum = 0.0;
    uint64_t seed = 12345;
    for (auto _ : state) {
        // 20,000 places all over the pack: every query of a new place is a
        // tile read, and the cache drops the oldest.
        for (int k = 0; k < 20000; ++k) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const double lat = -60.0 + 120.0 * ((seed >> 11) & 0xfffff) / 1048576.0;
            const double lng = -180.0 + 360.0 * ((seed >> 33) & 0xfffff) / 1048576.0;
            double pt[3];
            pointAt(lat, lng, pt);
            sum += p.alt(kBody, pt[0], pt[1], pt[2]);
        }
        held = std::max(held, p.cacheBytes());
    }
    benchmark::DoNotOptimize(sum);
    std::error_code ec;
    state.counters["pack_bytes"] = static_cast<double>(fs::file_size(kPackFile, ec));
    state.counters["cache_budget_bytes"] = static_cast<double>(kSmallCacheMiB << 20);
    state.counters["cache_held_bytes"] = held;
    if (growth < 0.0) growth = residentBytes() - rss0;
    state.counters["rss_growth_bytes"] = growth;  // since before the provider loaded
}
BENCHMARK(BM_dem_memory)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
