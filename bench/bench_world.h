// The benchmarks' world, built on the unit tests' fake host: one body and n
// vessels resting on flat terrain 12.3 m above its mean radius, spread over
// the body so that the elevation queries vary, and a provider answering that
// terrain. The fake counts its calls per slot, so a benchmark can report host
// calls per vessel beside its time; no call through its table allocates.
#pragma once

#include "fake_bridge.h"

constexpr double kBenchBodyRadius = 6371000.0;
constexpr double kBenchCogElev = 2.0;
constexpr double kBenchTerrain = 12.3;
constexpr double kBenchMaxAlt = 100000.0;
// Longer than a short-string buffer, so that a name copied into a new string
// shows up as a heap allocation.
constexpr const char* kBenchBodyName = "Earth-Benchmark-World";

// The touchdown points every vessel starts with; after its first step the
// module has moved them by the terrain's height.
constexpr VECTOR3 kBenchTouchdown[3] = {{0.0, -2.04, 5.0}, {-1.5, -2.04, -3.0}, {1.5, -2.04, -3.0}};

struct BenchWorld {
    // n vessels at altitude kBenchTerrain + kBenchCogElev, the first of them
    // the focus; the fake is the active one. Holds no record of calls: the
    // counters are all a benchmark reads.
    explicit BenchWorld(int n);
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    // Binds the flat-terrain provider into the module (after its initint,
    // which finds no provider library where the benchmarks run).
    void bindprovider();

    OBJHANDLE vessel(int i) const { return fb.handle(firstvessel + i); }
    const qxfake::FakeObject& vesselobj(int i) { return fb.obj(firstvessel + i); }

    qxfake::FakeBridge fb;
    int body = -1;
    int firstvessel = -1;
    int count = 0;
    // Height above the mean radius the provider answers; a benchmark may
    // change it between steps.
    double terrain = kBenchTerrain;
};
