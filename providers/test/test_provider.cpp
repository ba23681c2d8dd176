// A terrain-height provider for tests, built as relivex.dll. It answers
// rlvgetaltbyvec with
//     base + slope.x * d.x + slope.y * d.y + slope.z * d.z
// where d is the unit direction of the vector asked about (the answer is
// base alone while the slope is zero, and any answer can be not a number;
// no answer, not a number, on the side of a plane through the centre that a
// test sets),
// answers rlvgetmaxalt with a settable altitude, and records the vectors it
// was asked about. Tests reach the controls by name with GetProcAddress.
//
// Built three ways: complete, and lacking rlvgetaltbyvec or rlvgetmaxalt.
#include <cmath>
#include <cstdint>
#include <limits>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

#if defined(_WIN32)
#define QX_PROVIDER_EXPORT  // listed in the variant's .def file
#else
#define QX_PROVIDER_EXPORT QX_DLLEXPORT
#endif

namespace {

constexpr int kRecorded = 256;

struct ProviderState {
    double base;
    VECTOR3 slope;
    VECTOR3 nodata;      // no data where d . nodata > nodatafrom (never while zero)
    double nodatafrom;
    double maxalt;
    int32_t altcalls;
    int32_t maxaltcalls;
    VECTOR3 asked[kRecorded];  // the first kRecorded vectors since the last reset
};

ProviderState state;

void resetstate() {
    state = ProviderState{};
    state.maxalt = 1e9;
}

struct Start {
    Start() { resetstate(); }
} start;

}  // namespace

extern "C" {

#if !defined(QX_PROVIDER_NO_ALTBYVEC)
QX_PROVIDER_EXPORT double QX_CDECL rlvgetaltbyvec(VECTOR3 v) {
    if (state.altcalls < kRecorded) state.asked[state.altcalls] = v;
    ++state.altcalls;
    if (state.nodata.x != 0.0 || state.nodata.y != 0.0 || state.nodata.z != 0.0) {
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const double side = state.nodata.x * v.x + state.nodata.y * v.y + state.nodata.z * v.z;
        if (len > 0.0 && side > state.nodatafrom * len) return std::numeric_limits<double>::quiet_NaN();
    }
    double answer = state.base;
    if (state.slope.x != 0.0 || state.slope.y != 0.0 || state.slope.z != 0.0) {
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (len > 0.0) answer += (state.slope.x * v.x + state.slope.y * v.y + state.slope.z * v.z) / len;
    }
    return answer;
}
#endif

QX_PROVIDER_EXPORT int QX_CDECL rlvchk() { return 1; }

#if !defined(QX_PROVIDER_NO_MAXALT)
QX_PROVIDER_EXPORT double QX_CDECL rlvgetmaxalt() {
    ++state.maxaltcalls;
    return state.maxalt;
}
#endif

// Controls for tests.
QX_PROVIDER_EXPORT void QX_CDECL rlvtestreset() { resetstate(); }
QX_PROVIDER_EXPORT void QX_CDECL rlvtestsetanswer(double base, double sx, double sy, double sz) {
    state.base = base;
    state.slope = {sx, sy, sz};
}
QX_PROVIDER_EXPORT void QX_CDECL rlvtestsetmaxalt(double maxalt) { state.maxalt = maxalt; }
// No answer where the unit direction d has d . (nx, ny, nz) > from; a zero
// vector gives answers everywhere again.
QX_PROVIDER_EXPORT void QX_CDECL rlvtestsetnodata(double nx, double ny, double nz, double from) {
    state.nodata = {nx, ny, nz};
    state.nodatafrom = from;
}
QX_PROVIDER_EXPORT int QX_CDECL rlvtestaltcalls() { return state.altcalls; }
QX_PROVIDER_EXPORT int QX_CDECL rlvtestmaxaltcalls() { return state.maxaltcalls; }
// Copies the index-th vector asked about into out; 0 when there is none.
QX_PROVIDER_EXPORT int QX_CDECL rlvtestasked(int index, VECTOR3* out) {
    if (index < 0 || index >= state.altcalls || index >= kRecorded || !out) return 0;
    *out = state.asked[index];
    return 1;
}

}  // extern "C"
