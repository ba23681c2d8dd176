// A terrain-height provider for tests, built as relivex.dll. It answers
// rlvgetaltbyvec with
//     base + slope.x * d.x + slope.y * d.y + slope.z * d.z
// where d is the unit direction of the vector asked about (the answer is
// base alone while the slope is zero, and any answer can be not a number),
// answers rlvgetmaxalt with a settable altitude, and records the vectors it
// was asked about. Tests reach the controls by name with GetProcAddress.
//
// Built three ways: complete, and lacking rlvgetaltbyvec or rlvgetmaxalt.
// With QX_PROVIDER_BODY it also has the body-aware entries rlvbodyalt and
// rlvbodymaxalt (each alone with QX_PROVIDER_BODY_NO_MAXALT or _NO_ALT): they
// answer the same terrain for the body-frame point and record the body's
// name, and the classic calls go on counting, so a test sees which pair the
// collision module asks.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

#if defined(_WIN32)
#define QX_PROVIDER_EXPORT  // listed in the variant's .def file
#else
#define QX_PROVIDER_EXPORT QX_DLLEXPORT
#endif

namespace {

constexpr int kRecorded = 256;
constexpr int kBodyName = 64;  // the recorded names are cut to this, terminator included

struct ProviderState {
    double base;
    VECTOR3 slope;
    double maxalt;
    int32_t altcalls;
    int32_t maxaltcalls;
    VECTOR3 asked[kRecorded];  // the first kRecorded vectors since the last reset
    int32_t bodycalls;
    int32_t bodymaxaltcalls;
    VECTOR3 bodyasked[kRecorded];           // the body-frame points, likewise
    char bodynames[kRecorded][kBodyName];   // the names rlvbodyalt was given
    char maxaltbody[kBodyName];             // the last name rlvbodymaxalt was given
};

void copyname(char* to, const char* from) {
    // A null name is recorded as "(null)".
    if (!from) from = "(null)";
    std::strncpy(to, from, kBodyName - 1);
    to[kBodyName - 1] = '\0';
}


ProviderState state;

double terrainalong(double x, double y, double z) {
    double answer = state.base;
    if (state.slope.x != 0.0 || state.slope.y != 0.0 || state.slope.z != 0.0) {
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len > 0.0) answer += (state.slope.x * x + state.slope.y * y + state.slope.z * z) / len;
    }
    return answer;
}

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
    return terrainalong(v.x, v.y, v.z);
}
#endif

#if defined(QX_PROVIDER_BODY) && !defined(QX_PROVIDER_BODY_NO_ALT)
QX_PROVIDER_EXPORT double QX_CDECL rlvbodyalt(const char* body, double x, double y, double z) {
    if (state.bodycalls < kRecorded) {
        state.bodyasked[state.bodycalls] = VECTOR3{x, y, z};
        copyname(state.bodynames[state.bodycalls], body);
    }
    ++state.bodycalls;
    return terrainalong(x, y, z);
}
#endif

#if defined(QX_PROVIDER_BODY) && !defined(QX_PROVIDER_BODY_NO_MAXALT)
QX_PROVIDER_EXPORT double QX_CDECL rlvbodymaxalt(const char* body) {
    ++state.bodymaxaltcalls;
    copyname(state.maxaltbody, body);
    return state.maxalt;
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
QX_PROVIDER_EXPORT int QX_CDECL rlvtestaltcalls() { return state.altcalls; }
QX_PROVIDER_EXPORT int QX_CDECL rlvtestmaxaltcalls() { return state.maxaltcalls; }
// Copies the index-th vector asked about into out; 0 when there is none.
QX_PROVIDER_EXPORT int QX_CDECL rlvtestasked(int index, VECTOR3* out) {
    if (index < 0 || index >= state.altcalls || index >= kRecorded || !out) return 0;
    *out = state.asked[index];
    return 1;
}

#if defined(QX_PROVIDER_BODY)
QX_PROVIDER_EXPORT int QX_CDECL rlvtestbodycalls() { return state.bodycalls; }
QX_PROVIDER_EXPORT int QX_CDECL rlvtestbodymaxaltcalls() { return state.bodymaxaltcalls; }
// Copies the index-th body-frame point and the body's name (into a buffer of
// at least 64 chars) that rlvbodyalt was given; 0 when there is none.
QX_PROVIDER_EXPORT int QX_CDECL rlvtestbodyasked(int index, VECTOR3* out, char* name) {
    if (index < 0 || index >= state.bodycalls || index >= kRecorded || !out || !name) return 0;
    *out = state.bodyasked[index];
    std::memcpy(name, state.bodynames[index], kBodyName);
    return 1;
}
// The last name rlvbodymaxalt was given, into a buffer of at least 64 chars.
QX_PROVIDER_EXPORT void QX_CDECL rlvtestmaxaltbody(char* name) {
    if (name) std::memcpy(name, state.maxaltbody, kBodyName);
}
#endif

}  // extern "C"
