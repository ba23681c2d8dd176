// The collision module's own cost: its objects driven directly over the
// tests' fake host (bench_world.h), with its provider answering. Every
// benchmark reports time per vessel (or per call), host calls and heap
// allocations beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "alloc_counter.h"
#include "elevation.h"
#include "bench_world.h"
#include "collision_exports.h"
#include "maths.h"
#include "moving_world.h"
#include "plane_terrain.h"
#include "qxvar.h"
#include "registry.h"

namespace {

std::unique_ptr<BenchWorld> world;

// A fresh module over a world of n vessels, the flat-terrain provider bound.
void startmodule(int n) {
    world.reset();
    world = std::make_unique<BenchWorld>(n);
    world->fb.runinitint();
    world->bindprovider();
}

void step() { maincall(100.0, 0.02, 60000.0); }

// After the first step every vessel stands on its terrain-shifted points;
// points still at their own values mean the provider was not asked.
bool settled() {
    if (world->count == 0) return false;
    const VECTOR3& p = world->vesselobj(0).td[0];
    const VECTOR3& was = kBenchTouchdown[0];
    const double dx = p.x - was.x, dy = p.y - was.y, dz = p.z - was.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) > 10.0;
}

// Counters of one benchmark run: the time per unit of work (a vessel in a
// step, or one call), host calls per unit, and heap allocations per
// iteration (a step, or a call).
struct Measure {
    BenchWorld* w;
    uint64_t allocs0;
    explicit Measure(BenchWorld* of = world.get()) : w(of), allocs0(heapallocations()) { w->fb.clearcalls(); }

    void report(benchmark::State& state, int64_t unitsperiteration, const char* timename, const char* allocname) {
        const double iterations = static_cast<double>(state.iterations());
        const double units = iterations * static_cast<double>(unitsperiteration);
        const double allocs = static_cast<double>(heapallocations() - allocs0);
        state.counters[timename] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        const qxfake::FakeBridge& fb = w->fb;
        state.counters["host_calls_per_unit"] = static_cast<double>(fb.totalslotcalls()) / units;
        state.counters[allocname] = allocs / iterations;
        if (std::getenv("QX_BENCH_SLOTS") != nullptr) {
            for (std::size_t s = 0; s < kBridgeSlotCount; ++s) {
                if (fb.slotcalls[s] != 0) {
                    state.counters[bridgeslotname(static_cast<int>(s))] = static_cast<double>(fb.slotcalls[s]) / units;
                }
            }
        }
    }
};

// Steady state: every vessel registered and resting, so a step hands
// nothing to the host.
void BM_maincall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startmodule(n);
    step();  // registers the vessels and applies their terrain-shifted points
    step();
    if (!settled()) {
        state.SkipWithError("the vessels did not settle on the fake terrain");
        return;
    }
    Measure m;
    for (auto _ : state) step();
    m.report(state, n, "per_vessel", "allocs_per_step");
}
BENCHMARK(BM_maincall)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Steady state on sloped ground: the vessels on one plane tilted 20 degrees,
// on a Moon-sized body, in a square 20 m apart around one place where it
// stands 500 m high (10,000 of them over 2 km, where it rises and falls by
// up to 500 m), each upright at the plane's height under its centre. Every vessel's
// heights differ, so each step finds the ground's plane under it and holds
// the points applied to it.
planeterrain::Plane benchplane;

void startplanemodule(int n) {
    world.reset();
    world = std::make_unique<BenchWorld>(n);
    qxfake::FakeBridge& fb = world->fb;
    fb.obj(world->body).radius = planeterrain::kMoon;
    const double lat0 = 0.3, lng0 = 0.5, spacing = 20.0;
    benchplane = planeterrain::tiltedplane(lat0, lng0, 500.0, 20.0 * M_PI / 180.0, 2.4);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        const double lat = lat0 + (i / side - side / 2) * spacing / planeterrain::kMoon;
        const double lng = lng0 + (i % side - side / 2) * spacing / (planeterrain::kMoon * std::cos(lat0));
        const VECTOR3 up{std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)};
        const double h = planeterrain::planedistance(up, &benchplane) - planeterrain::kMoon;
        fb.place(world->firstvessel + i, lat, lng, h + kBenchCogElev);
    }
    fb.runinitint();
    fb.setprovider(planeterrain::planedistance, &benchplane, kBenchMaxAlt);
}

void BM_maincall_plane(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startplanemodule(n);
    const uint64_t before = world->fb.slotcalls[kSlotVesselSetTouchdownPoints];
    step();  // registers the vessels and hands them points on the plane
    step();
    const uint64_t applied = world->fb.slotcalls[kSlotVesselSetTouchdownPoints];
    step();
    if (applied - before < static_cast<uint64_t>(n) || world->fb.slotcalls[kSlotVesselSetTouchdownPoints] != applied) {
        state.SkipWithError("the vessels did not settle on the plane");
        return;
    }
    Measure m;
    for (auto _ : state) step();
    if (world->fb.slotcalls[kSlotVesselSetTouchdownPoints] != 0) {
        state.SkipWithError("a steady step on the plane handed the host new points");
        return;
    }
    m.report(state, n, "per_vessel", "allocs_per_step");
}
BENCHMARK(BM_maincall_plane)->Arg(10)->Arg(10000);

// The terrain moves under every vessel each step (two heights in turn),
// so every vessel gets new points, a new size and a push-out every step.
void BM_maincall_moving(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startmodule(n);
    step();
    Measure m;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        world->terrain = high ? kBenchTerrain + 0.5 : kBenchTerrain;
        step();
    }
    m.report(state, n, "per_vessel", "allocs_per_step");
}
BENCHMARK(BM_maincall_moving)->Arg(10)->Arg(10000);

// Vessels moving over the plane (moving_world.h), moved before every step
// as the host would have moved them, outside the timing: taxiing round
// circles on it, or coming down onto it with drift. Beside the time, how
// often a vessel's points were handed to the host.
std::unique_ptr<MovingWorld> moving;

void movingsteps(benchmark::State& state, Motion motion) {
    const int n = static_cast<int>(state.range(0));
    world.reset();
    moving.reset();
    moving = std::make_unique<MovingWorld>(n, motion);
    BenchWorld& w = moving->world;
    // Registration and the first points, then a few steps of motion.
    for (int i = 0; i < 5; ++i) maincall(moving->advance(), kMovingStep, 60000.0);
    if (w.fb.slotcalls[kSlotVesselSetTouchdownPoints] < static_cast<uint64_t>(n)) {
        state.SkipWithError("the vessels were handed no points on the plane");
        moving.reset();
        return;
    }
    Measure m(&w);
    for (auto _ : state) {
        state.PauseTiming();
        const double simt = moving->advance();
        state.ResumeTiming();
        maincall(simt, kMovingStep, 60000.0);
    }
    const double updates = static_cast<double>(w.fb.slotcalls[kSlotVesselSetTouchdownPoints]);
    m.report(state, n, "per_vessel", "allocs_per_step");
    state.counters["updates_per_vessel_step"] = updates / (static_cast<double>(state.iterations()) * n);
    moving.reset();
}

void BM_maincall_taxi(benchmark::State& state) { movingsteps(state, Motion::Taxi); }
BENCHMARK(BM_maincall_taxi)->Arg(10)->Arg(10000);

void BM_maincall_landing(benchmark::State& state) { movingsteps(state, Motion::Landing); }
BENCHMARK(BM_maincall_landing)->Arg(10)->Arg(10000);

// Query positions cycled through so the trigonometry sees varied angles.
struct Position {
    double lat, lng;
};
constexpr int kPositions = 64;
Position positions[kPositions];

void fillpositions() {
    for (int i = 0; i < kPositions; ++i) {
        positions[i] = Position{-1.2 + 2.4 * i / kPositions, -3.0 + 6.0 * ((i * 37) % kPositions) / kPositions};
    }
}

// The positions in turn, from the first.
struct PositionCycle {
    int k = 0;
    const Position& next() {
        const Position& p = positions[k];
        k = (k + 1) & (kPositions - 1);
        return p;
    }
};

void BM_getelevation(benchmark::State& state) {
    const bool provider = state.range(0) != 0;
    startmodule(1);
    step();  // registers the body and fills its axes
    qxvar.provider.hasprovider = provider;
    fillpositions();
    Measure m;
    PositionCycle at;
    const TerrainSource src = terrainsource();
    const pstyp& moon = qxvar.BodyRegistry[0];
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(getelevation(src, moon, false, p.lat, p.lng, 14.3));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK(BM_getelevation)->ArgName("provider")->Arg(1)->Arg(0);

// Registering n vessels (and their one body) into empty registries.
void BM_register(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startmodule(n);
    uint64_t allocs = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->fb.runinitint();
        world->fb.clearcalls();
        const uint64_t a0 = heapallocations();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) registervessel(world->vessel(i), false);
        state.PauseTiming();
        allocs += heapallocations() - a0;
        calls += world->fb.totalslotcalls();
        state.ResumeTiming();
    }
    const double units = static_cast<double>(state.iterations()) * n;
    state.counters["per_vessel"] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["host_calls_per_unit"] = static_cast<double>(calls) / units;
    state.counters["allocs_per_unit"] = static_cast<double>(allocs) / units;
}
BENCHMARK(BM_register)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The terrain API over n registered, processed vessels. Each call names
// the next vessel in turn, so lookups see the whole registry.
class TerrainApi : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override {
        n = static_cast<int>(state.range(0));
        startmodule(n);
        step();
        step();
        fillpositions();
        next = 0;
    }

    OBJHANDLE nextvessel() {
        OBJHANDLE h = world->vessel(next);
        next = (next + 1 == n) ? 0 : next + 1;
        return h;
    }

    int n = 0;
    int next = 0;
};

const char* const kBodyName = kBenchBodyName;

BENCHMARK_DEFINE_F(TerrainApi, VSGetATL)(benchmark::State& state) {
    Measure m;
    for (auto _ : state) benchmark::DoNotOptimize(VSGetATL(nextvessel()));
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSGetElvLoc)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSGetElvLoc(nextvessel(), p.lat, p.lng, 14.3));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSGetAbsElvLoc)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSGetAbsElvLoc(kBodyName, p.lat, p.lng, 14.3));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSGetAbsMaxElvLoc)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSGetAbsMaxElvLoc(kBodyName, p.lat, p.lng));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSSetTouchdownPoints)(benchmark::State& state) {
    const VECTOR3 &p1 = kBenchTouchdown[0], &p2 = kBenchTouchdown[1], &p3 = kBenchTouchdown[2];
    Measure m;
    for (auto _ : state) VSSetTouchdownPoints(nextvessel(), p1, p2, p3);
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSDisableCollisions)(benchmark::State& state) {
    Measure m;
    for (auto _ : state) VSDisableCollisions(nextvessel());
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSEnableCollisions)(benchmark::State& state) {
    Measure m;
    for (auto _ : state) VSEnableCollisions(nextvessel());
    m.report(state, 1, "per_call", "allocs_per_call");
}
// The second set: one probe is five provider questions, a landing-site
// check 197 probes; the contact state reads the entry only.
BENCHMARK_DEFINE_F(TerrainApi, VSProbeTerrain)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    VSTerrainProbe probe{};
    probe.size = sizeof probe;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSProbeTerrain(kBodyName, p.lat, p.lng, &probe));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSCheckLandingSite)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    VSLandingSite site{};
    site.size = sizeof site;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSCheckLandingSite(kBodyName, p.lat, p.lng, 200.0, 12.0, 0.15, &site));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSGetContactState)(benchmark::State& state) {
    Measure m;
    VSContactState contact{};
    contact.size = sizeof contact;
    for (auto _ : state) benchmark::DoNotOptimize(VSGetContactState(nextvessel(), &contact));
    m.report(state, 1, "per_call", "allocs_per_call");
}
// The third set. A ray straight down from 500 m and one slanting at 30
// degrees below the horizontal over the benchmark's terrain; a batch of 64
// probes (per point, with slopes and heights only), timed per point; the
// ground's velocity.
BENCHMARK_DEFINE_F(TerrainApi, VSCastTerrainRay)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    VSRayHit hit{};
    hit.size = sizeof hit;
    const double slant = static_cast<double>(state.range(1)) * 3.14159265358979323846 / 180.0;
    int64_t samples = 0;
    for (auto _ : state) {
        const Position& p = at.next();
        const VECTOR3 up = sph2cart(p.lat, p.lng, 1.0);
        const VECTOR3 north{-std::sin(p.lat) * std::cos(p.lng), -std::sin(p.lat) * std::sin(p.lng), std::cos(p.lat)};
        const double r = kBenchBodyRadius + 500.0;
        const VECTOR3 o{up.x * r, up.y * r, up.z * r};
        const double c = std::cos(slant), s = std::sin(slant);
        const VECTOR3 d{north.x * c - up.x * s, north.y * c - up.y * s, north.z * c - up.z * s};
        benchmark::DoNotOptimize(VSCastTerrainRay(kBodyName, o, d, 5000.0, &hit));
        samples += hit.samples;
    }
    m.report(state, 1, "per_call", "allocs_per_call");
    state.counters["samples_per_call"] = static_cast<double>(samples) / static_cast<double>(state.iterations());
}
BENCHMARK_DEFINE_F(TerrainApi, VSCastTerrainRayFromVessel)(benchmark::State& state) {
    Measure m;
    VSRayHit hit{};
    hit.size = sizeof hit;
    const VECTOR3 down{0.0, -1.0, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(VSCastTerrainRayFromVessel(nextvessel(), down, 5000.0, &hit));
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSProbeTerrainBatch)(benchmark::State& state) {
    constexpr int kPoints = 64;
    const int32_t flags = static_cast<int32_t>(state.range(1));
    double latlng[2 * kPoints];
    PositionCycle at;
    for (int k = 0; k < kPoints; ++k) {
        const Position& p = at.next();
        latlng[2 * k] = p.lat;
        latlng[2 * k + 1] = p.lng;
    }
    VSTerrainProbe out[kPoints] = {};
    out[0].size = sizeof out[0];
    Measure m;
    for (auto _ : state) benchmark::DoNotOptimize(VSProbeTerrainBatch(kBodyName, latlng, kPoints, flags, out));
    m.report(state, kPoints, "per_point", "allocs_per_call");
}
BENCHMARK_DEFINE_F(TerrainApi, VSGetSurfaceVelocity)(benchmark::State& state) {
    Measure m;
    PositionCycle at;
    VSSurfaceVelocity v{};
    v.size = sizeof v;
    for (auto _ : state) {
        const Position& p = at.next();
        benchmark::DoNotOptimize(VSGetSurfaceVelocity(kBodyName, p.lat, p.lng, &v));
    }
    m.report(state, 1, "per_call", "allocs_per_call");
}
BENCHMARK_REGISTER_F(TerrainApi, VSCastTerrainRay)->Args({10, 90})->Args({10, 30});
BENCHMARK_REGISTER_F(TerrainApi, VSCastTerrainRayFromVessel)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSProbeTerrainBatch)->Args({10, 0})->Args({10, kBatchHeightsOnly});
BENCHMARK_REGISTER_F(TerrainApi, VSGetSurfaceVelocity)->Arg(10);
BENCHMARK_REGISTER_F(TerrainApi, VSProbeTerrain)->Arg(10);
BENCHMARK_REGISTER_F(TerrainApi, VSCheckLandingSite)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(TerrainApi, VSGetContactState)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSGetATL)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSGetElvLoc)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSGetAbsElvLoc)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSGetAbsMaxElvLoc)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSSetTouchdownPoints)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSDisableCollisions)->Arg(10)->Arg(10000);
BENCHMARK_REGISTER_F(TerrainApi, VSEnableCollisions)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
