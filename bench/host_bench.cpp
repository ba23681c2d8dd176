// The add-on as the host runs it: the host stand-in's world with n landed
// vessels on one body, Quarrix-core.dll loaded through the plug-in loader
// (it loads collision.dll, which loads the benchmark provider), stepping.
// Runs in a tree laid out as the host's working directory (bench-tree/).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "alloc_counter.h"
#include "host_landers.h"
#include "quarrix_host/plugins.h"
#include "quarrix_host/world.h"

namespace {

constexpr double kStep = 0.02;

// Allocations while the plug-in loaded and the vessels registered: at least
// one per vessel (its name), which shows that the counter sees inside the
// loaded modules.
uint64_t settlingallocs = 0;

// The host's own terrain of a later host, its terrain on: 1 m everywhere.
double hostterrain(void*, OBJHANDLE, double, double) { return 1.0; }

bool makeworld(int n, qxhost::ContactModel model = qxhost::ContactModel::Square, bool withhostterrain = false) {
    qxhost::unloadAllPlugins();
    qxhost::reset();
    qxhost::setContactModel(model);
    if (withhostterrain) qxhost::setHostTerrain(&hostterrain, nullptr);
    qxhost::BodyDesc bd = qxhost::makeBodyDesc("Earth-Benchmark-World", 6371000.0, 5.972e24);
    bd.gpos = kBenchBodyPosition;
    OBJHANDLE body = qxhost::addBody(bd);
    if (body == nullptr) return false;
    if (!addbenchlanders(body, n)) return false;
    const uint64_t a0 = heapallocations();
    if (qxhost::loadPlugin("modules\\plugin\\Quarrix-core.dll") < 0) return false;
    // Registration, the one host update per vessel as it settles on the
    // terrain, then the steady state.
    qxhost::runSteps(5, kStep);
    settlingallocs = heapallocations() - a0;
    // Points still where the vessel description put them mean the terrain
    // was not applied (provider or module missing).
    qxhost::VesselDesc now;
    if (!qxhost::getVessel(qxhost::vesselAt(0), &now)) return false;
    const qxhost::VesselDesc initial = qxhost::makeVesselDesc("x", body);
    const double dy = now.touchdown[0].y - initial.touchdown[0].y;
    return std::fabs(dy) > 10.0;
}

void report(benchmark::State& state, int n, uint64_t allocs0) {
    const double iterations = static_cast<double>(state.iterations());
    const double units = iterations * n;
    const double allocs = static_cast<double>(heapallocations() - allocs0);
    state.counters["per_vessel"] = benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["host_calls_per_unit"] = static_cast<double>(qxhost::hostCallTotal()) / units;
    state.counters["allocs_per_step"] = allocs / iterations;
    state.counters["allocs_settling_per_vessel"] = static_cast<double>(settlingallocs) / n;
    if (std::getenv("QX_BENCH_SLOTS") != nullptr) {
        for (int i = 0; i < qxhost::hostCallNameCount(); ++i) {
            const char* name = qxhost::hostCallNameAt(i);
            const long long calls = qxhost::hostCallCount(name);
            if (calls != 0) state.counters[name] = static_cast<double>(calls) / units;
        }
    }
}

// The add-on's share of a step: every plug-in's opcPostStep over a world
// that stands still, so that every step does the same work.
void poststeps(benchmark::State& state, bool withhostterrain) {
    const int n = static_cast<int>(state.range(0));
    if (!makeworld(n, qxhost::ContactModel::Square, withhostterrain)) {
        state.SkipWithError("the world, the plug-in or the terrain did not load");
        return;
    }
    double simt = 1.0;
    qxhost::clearHostCallCounts();
    const uint64_t a0 = heapallocations();
    for (auto _ : state) {
        simt += kStep;
        qxhost::postStepPlugins(simt, kStep, 51544.5 + simt / 86400.0);
    }
    report(state, n, a0);
    qxhost::unloadAllPlugins();
}

void BM_host_poststep(benchmark::State& state) { poststeps(state, false); }
BENCHMARK(BM_host_poststep)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The same on a host with terrain of its own: its elevation asked under
// every point and under each vessel's centre.
void BM_host_poststep_hostterrain(benchmark::State& state) { poststeps(state, true); }
BENCHMARK(BM_host_poststep_hostterrain)->Arg(10)->Arg(10000);

// A whole host step: the stand-in's world step, then the plug-ins.
void hoststeps(benchmark::State& state, qxhost::ContactModel model) {
    const int n = static_cast<int>(state.range(0));
    if (!makeworld(n, model)) {
        state.SkipWithError("the world, the plug-in or the terrain did not load");
        return;
    }
    qxhost::clearHostCallCounts();
    const uint64_t a0 = heapallocations();
    for (auto _ : state) qxhost::runStep(kStep);
    report(state, n, a0);
    qxhost::unloadAllPlugins();
}

void BM_host_step(benchmark::State& state) { hoststeps(state, qxhost::ContactModel::Square); }
BENCHMARK(BM_host_step)->Arg(10)->Arg(10000);

// The same with the host's own contact: vessels on the springs of their
// touchdown vertices until they land, then carried with the body.
void BM_host_step_dynamic(benchmark::State& state) { hoststeps(state, qxhost::ContactModel::Dynamic); }
BENCHMARK(BM_host_step_dynamic)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
