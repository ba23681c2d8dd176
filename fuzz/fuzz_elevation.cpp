// The elevation query over provider answers from the input: any maximum
// altitude and any distance (not-a-number, infinities, huge values), on
// bodies whose radius and axes come from the input too. The result is always
// a finite multiple of the grid, or 0.0; the provider is not asked without a
// binding or at or above its maximum altitude; a height above the mean
// radius never comes back negative, nor one below it positive.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "elevation.h"
#include "collision_exports.h"
#include "fuzz_bridge.h"
#include "grid_check.h"
#include "qxvar.h"
#include "registry.h"

namespace {

FuzzInput* input = nullptr;
int altbyveccalls = 0;
double lastmaxalt = 0.0;
double lastanswer = 0.0;

double QX_CDECL altbyvec(VECTOR3) {
    ++altbyveccalls;
    lastanswer = input->number();
    return lastanswer;
}

double QX_CDECL maxalt() {
    lastmaxalt = input->number();
    return lastmaxalt;
}

void require(bool ok, const char* what, double r) {
    if (ok) return;
    std::fprintf(stderr, "%s (result %.17g)\n", what, r);
    std::abort();
}

void setaxes(pstyp& b, FuzzInput& in) {
    double* m = &b.gaxes.m11;
    if (in.flag()) {
        const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) m[i] = ident[i];
        return;
    }
    for (int i = 0; i < 9; ++i) m[i] = in.number();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    input = &in;
    fuzzbridge::use(&in);
    initint(&fuzzbridge::table());

    // Up to three bodies, registered as the solver registers them, with the
    // radius the host gives; their axes as the solver would have stored them.
    const int bodies = 1 + in.byte() % 3;
    for (int i = 0; i < bodies; ++i) registervessel(fuzzbridge::vesselhandle(in), false);
    for (pstyp& b : qxvar.BodyRegistry) setaxes(b, in);
    if (qxvar.BodyCount < 1) return 0;

    qxvar.provider.rlvgetaltbyvec = altbyvec;
    qxvar.provider.rlvgetmaxalt = maxalt;
    for (int q = 0; q < 32 && !in.empty(); ++q) {
        qxvar.provider.hasprovider = (in.byte() & 7) != 0;
        const int32_t body = in.byte() % qxvar.BodyCount;
        const bool mode = in.flag();
        const double lng = in.number(), lat = in.number(), alt = in.number();
        altbyveccalls = 0;
        lastmaxalt = std::nan("");
        const double r = getelevation(terrainsource(), qxvar.BodyRegistry[body], mode, lat, lng, alt);

        requireongrid(r, qxvar.tdgrid, "elevation");
        require(qxvar.provider.hasprovider || altbyveccalls == 0, "provider asked without a binding", r);
        require(altbyveccalls <= 1, "provider asked more than once", r);
        if (!(lastmaxalt > alt)) {
            require(altbyveccalls == 0, "provider asked at or above its maximum altitude", r);
            require(r == 0.0, "height without terrain data", r);
        }
        if (altbyveccalls == 1) {
            const double t = lastanswer - qxvar.BodyRegistry[body].radius;
            require(!(t > 0.0) || r >= 0.0, "terrain above the mean radius came back below it", r);
            require(!(t < 0.0) || r <= 0.0, "terrain below the mean radius came back above it", r);
        }
    }
    input = nullptr;
    fuzzbridge::use(nullptr);
    return 0;
}
