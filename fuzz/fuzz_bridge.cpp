#include "fuzz_bridge.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzzbridge {
namespace {

FuzzInput* input = nullptr;

FuzzInput& in() {
    static FuzzInput none(nullptr, 0);
    return input ? *input : none;
}

// Handles and interfaces are opaque to the collision module; any distinct
// addresses will do, and the module must never look behind them.
OBJHANDLE handleat(uintptr_t base, int k) { return reinterpret_cast<OBJHANDLE>(base + 16 * static_cast<uintptr_t>(k)); }

OBJHANDLE bodyhandle() {
    const uint8_t k = in().byte();
    return (k & 7) == 7 ? nullptr : handleat(0x90000, k & 7);
}

VESSEL* iface() {
    const uint8_t k = in().byte();
    return (k & 15) == 15 ? nullptr : reinterpret_cast<VESSEL*>(handleat(0x50000, k & 15));
}

const char* const kNames[] = {"Earth", "Moon", "ThePlanet", "earth", "", "Mars", "ThePlanet ", "Moon\0hidden"};

// What the host writes into the module's 256-character name buffer, told
// "length": a known name, raw bytes with a terminator, a full buffer with
// none at all, or nothing (an unknown handle).
void QX_CDECL getobjectname(OBJHANDLE, char* buffer, int length) {
    const uint8_t sel = in().byte();
    const int room = length + 1;  // the buffer the module passes: one more than it says
    switch (sel & 3) {
    case 0: {
        const char* name = kNames[(sel >> 2) % (sizeof kNames / sizeof kNames[0])];
        std::strncpy(buffer, name, static_cast<size_t>(room));
        break;
    }
    case 1: {
        int n = in().byte() + ((sel & 0x80) ? 128 : 0);
        if (n > room - 1) n = room - 1;
        in().bytes(buffer, static_cast<size_t>(n));
        buffer[n] = '\0';
        break;
    }
    case 2:
        std::memset(buffer, 'A' + (sel >> 2) % 26, static_cast<size_t>(room));
        break;
    default:
        break;
    }
}

double QX_CDECL getsize(OBJHANDLE) { return in().number(); }

int QX_CDECL getaltitude(OBJHANDLE, double* alt) {
    *alt = in().number();
    return in().byte() & 1;
}

int QX_CDECL getequpos(OBJHANDLE, double* lng, double* lat, double* rad) {
    *lng = in().number();
    *lat = in().number();
    *rad = in().number();
    return in().byte() & 1;
}

void vector(VECTOR3* v) {
    v->x = in().number();
    v->y = in().number();
    v->z = in().number();
}

void QX_CDECL getglobalpos(OBJHANDLE, VECTOR3* pos) { vector(pos); }
VESSEL* QX_CDECL getvesselinterface(OBJHANDLE) { return iface(); }
VESSEL* QX_CDECL getfocusinterface() { return iface(); }

// Up to six vessels. Counts no host gives (2^31 and more) are a regular
// test of their own (tests/faults): here they would only make a run slow.
DWORD QX_CDECL getvesselcount() { return in().byte() % 7; }

OBJHANDLE QX_CDECL getvesselbyindex(int) { return vesselhandle(in()); }

// Axes: usually a rotation (so that the rest of the step does real work),
// otherwise nine answers of any kind.
void axes(VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    if (in().flag()) {
        const double t = in().number();
        const double ct = std::cos(t), st = std::sin(t);
        *a = {ct, st, 0.0};
        *b = {-st, ct, 0.0};
        *c = {0.0, 0.0, 1.0};
        return;
    }
    vector(a);
    vector(b);
    vector(c);
}

void QX_CDECL vesselgetbodyaxes(VESSEL*, VECTOR3* a, VECTOR3* b, VECTOR3* c) { axes(a, b, c); }
void QX_CDECL bodygetaxes(OBJHANDLE, VECTOR3* a, VECTOR3* b, VECTOR3* c) { axes(a, b, c); }

VECTOR3 QX_CDECL global2local(VESSEL*, VECTOR3) {
    VECTOR3 v;
    vector(&v);
    return v;
}

OBJHANDLE QX_CDECL getsurfaceref(VESSEL*) { return bodyhandle(); }
double QX_CDECL getcogelev(VESSEL*) { return in().number(); }

void QX_CDECL gettouchdownpoints(VESSEL*, VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    vector(a);
    vector(b);
    vector(c);
}

void requirepoint(const VECTOR3* p, const char* what) {
    requirefinite(p->x, what);
    requirefinite(p->y, what);
    requirefinite(p->z, what);
}

void QX_CDECL settouchdownpoints(VESSEL*, const VECTOR3* a, const VECTOR3* b, const VECTOR3* c) {
    requirepoint(a, "touchdown point 1");
    requirepoint(b, "touchdown point 2");
    requirepoint(c, "touchdown point 3");
}

void QX_CDECL setsize(VESSEL*, double size) { requirefinite(size, "vessel size"); }

void QX_CDECL shiftrpos(VESSEL*, double dx, double dy, double dz) {
    requirefinite(dx, "position offset x");
    requirefinite(dy, "position offset y");
    requirefinite(dz, "position offset z");
}

double QX_CDECL cameratargetdist() { return in().number(); }
void QX_CDECL camerascaledist(double factor) { requirefinite(factor, "camera scale factor"); }

BridgeTable make() {
    // Slots the collision module has no business calling stay null: a call
    // through one crashes and shows up as a finding.
    BridgeTable t{};
    t.oapiGetSize = getsize;
    t.oapiGetObjectName = getobjectname;
    t.oapiGetAltitude = getaltitude;
    t.oapiGetEquPos = getequpos;
    t.oapiGetGlobalPos = getglobalpos;
    t.oapiGetVesselInterface = getvesselinterface;
    t.oapiGetFocusInterface = getfocusinterface;
    t.oapiGetVesselCount = getvesselcount;
    t.oapiGetVesselByIndex = getvesselbyindex;
    t.vesselGetBodyAxes = vesselgetbodyaxes;
    t.vesselGlobal2Local = global2local;
    t.vesselGetSurfaceRef = getsurfaceref;
    t.vesselGetTouchdownPoints = gettouchdownpoints;
    t.vesselSetTouchdownPoints = settouchdownpoints;
    t.vesselShiftRpos = shiftrpos;
    t.vesselSetSize = setsize;
    t.oapiCameraTargetDist = cameratargetdist;
    t.oapiCameraScaleDist = camerascaledist;
    t.vesselGetCOG_elev = getcogelev;
    t.bodyGetAxes = bodygetaxes;
    return t;
}

}  // namespace

void use(FuzzInput* i) { input = i; }

const BridgeTable& table() {
    static const BridgeTable t = make();
    return t;
}

OBJHANDLE vesselhandle(FuzzInput& i) {
    const uint8_t k = i.byte() % (kVesselHandles + 1);
    return k == kVesselHandles ? nullptr : handleat(0x10000, k);
}

const char* bodyname(FuzzInput& i, char (&buf)[401]) {
    const uint8_t sel = i.byte();
    if ((sel & 3) == 0) return kNames[(sel >> 2) % (sizeof kNames / sizeof kNames[0])];
    if ((sel & 3) == 1) return nullptr;
    // Long names: past the host's 255 characters, and exactly at them.
    size_t n = (sel & 3) == 2 ? 255 + (sel >> 2) % 3 : 200 + (sel >> 2) * 3;
    if (n > 400) n = 400;
    std::memset(buf, 'A' + (sel >> 2) % 26, n);
    buf[n] = '\0';
    return buf;
}

double QX_CDECL provider_altbyvec(VECTOR3) { return in().number(); }
double QX_CDECL provider_maxalt() { return in().number(); }

void requirefinite(double v, const char* what) {
    if (std::isfinite(v)) return;
    std::fprintf(stderr, "host handed a non-finite %s: %g\n", what, v);
    std::abort();
}

}  // namespace fuzzbridge
