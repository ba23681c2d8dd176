/*
 * Fills the fake host with one body and its vessels, then clears the call counters so that set-up
 * does not show in a measurement.
 */
#include "bench_world.h"

#include <cmath>
#include <cstdio>

namespace {

double flatterrain(const VECTOR3&, void* user) { return kBenchBodyRadius + *static_cast<const double*>(user); }

}  // namespace

BenchWorld::BenchWorld(int n) : fb(n + 1, 0), count(n) {
    body = fb.addbody(kBenchBodyName, kBenchBodyRadius);
    firstvessel = body + 1;
    // Golden-angle longitudes, latitudes between -60 and +60 degrees.
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Benchmark-Lander-%05d", i);
        const int v = fb.addvessel(name, body);
        // Radians: n = 3 gives -1.05, 0 and 1.05; a single vessel avoids the division by zero.
        const double lat = (n > 1) ? -1.05 + 2.1 * i / (n - 1) : 0.3;
        const double lng = std::remainder(i * 2.39996322972865332, 2 * M_PI);
        fb.place(v, lat, lng, kBenchTerrain + kBenchCogElev);
        qxfake::FakeObject& o = fb.obj(v);
        o.cogelev = kBenchCogElev;
        for (int k = 0; k < 3; ++k) o.td[k] = kBenchTouchdown[k];
    }
    fb.focus = n > 0 ? firstvessel : -1;
    fb.clearcalls();
}

// Passes the address of terrain, so a changed height shows at the next query.
void BenchWorld::bindprovider() { fb.setprovider(flatterrain, &terrain, kBenchMaxAlt); }
