/*
 * Builds a static world in memory and the host functions that read it, so a benchmark can time the
 * module without a real host. buildfakeworld() fills the global world first; fakebridge() then
 * hands out a table of function pointers, which cast each handle back to its object, bump a
 * counter for their slot and answer from stored fields. Touchdown points, sizes and the camera
 * distance are the state the fakes write, and it lasts until the next build. The terrain provider
 * stands apart, reading faketerrain and leaving the counters alone.
 */
#include "fake_world.h"

#include <cmath>
#include <cstdio>
#include <cstring>

FakeWorld fakeworld;
double faketerrain = kFakeTerrain;

namespace {

// A handle and a VESSEL pointer are both the plain address of a FakeObject, so these casts lose
// nothing, but no member of a VESSEL may be used through one.
FakeObject* obj(OBJHANDLE h) { return static_cast<FakeObject*>(h); }
FakeObject* obj(VESSEL* v) { return reinterpret_cast<FakeObject*>(v); }
VESSEL* iface(FakeObject* o) { return reinterpret_cast<VESSEL*>(o); }

// The slot indexes calls directly, so it must be below kBridgeSlotCount, and each fake needs a
// number of its own to keep the counts apart.
inline void count(int slot) { ++fakeworld.calls[slot]; }

double fakeGetSize(OBJHANDLE h) {
    count(1);
    return obj(h)->size;
}

void fakeGetObjectName(OBJHANDLE h, char* buffer, int length) {
    count(3);
    // No room even for the terminator, so the buffer is left untouched.
    if (length <= 0) return;
    const char* name = obj(h)->name;
    std::size_t n = std::strlen(name);
    // Cuts the name to leave one byte for the terminator: with length 10, "Earth-Benchmark-World"
    // gives "Earth-Ben" and a zero.
    if (n > static_cast<std::size_t>(length - 1)) n = static_cast<std::size_t>(length - 1);
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}

int fakeGetAltitude(OBJHANDLE h, double* alt) {
    count(6);
    *alt = obj(h)->alt;
    return 1;
}

int fakeGetEquPos(OBJHANDLE h, double* lng, double* lat, double* rad) {
    count(9);
    FakeObject* o = obj(h);
    *lng = o->lng;
    *lat = o->lat;
    *rad = kFakeBodyRadius + o->alt;
    return 1;
}

void fakeGetGlobalPos(OBJHANDLE h, VECTOR3* pos) {
    count(17);
    *pos = obj(h)->gpos;
}

VESSEL* fakeGetVesselInterface(OBJHANDLE h) {
    count(35);
    return iface(obj(h));
}

VESSEL* fakeGetFocusInterface() {
    count(36);
    // The first vessel always has the focus, so the world must hold at least one.
    return iface(&fakeworld.vessels[0]);
}

unsigned fakeGetVesselCount() {
    count(52);
    return static_cast<unsigned>(fakeworld.vessels.size());
}

OBJHANDLE fakeGetVesselByIndex(int index) {
    count(53);
    // The index is used as given: callers keep it between 0 and the vessel count less one.
    return &fakeworld.vessels[static_cast<std::size_t>(index)];
}

// Body axes: the global frame is the body frame.
void unitaxes(VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    *a = VECTOR3{1, 0, 0};
    *b = VECTOR3{0, 1, 0};
    *c = VECTOR3{0, 0, 1};
}

void fakeGetBodyAxes(VESSEL*, VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    count(63);
    unitaxes(a, b, c);
}

// Vessels fly unrotated: local is global less the vessel's position.
VECTOR3 fakeGlobal2Local(VESSEL* v, VECTOR3 glob) {
    count(65);
    const VECTOR3& p = obj(v)->gpos;
    return VECTOR3{glob.x - p.x, glob.y - p.y, glob.z - p.z};
}

OBJHANDLE fakeGetSurfaceRef(VESSEL* v) {
    count(67);
    return obj(v)->surfaceref;
}

void fakeGetTouchdownPoints(VESSEL* v, VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    count(84);
    FakeObject* o = obj(v);
    *a = o->td[0];
    *b = o->td[1];
    *c = o->td[2];
}

void fakeSetTouchdownPoints(VESSEL* v, const VECTOR3* a, const VECTOR3* b, const VECTOR3* c) {
    count(85);
    FakeObject* o = obj(v);
    // Only the points change; altitude and position stay as built, and the next read returns what
    // was stored here.
    o->td[0] = *a;
    o->td[1] = *b;
    o->td[2] = *c;
}

// The world stays put, so that every step of a benchmark does the same work.
void fakeShiftRpos(VESSEL*, double, double, double) { count(91); }

void fakeSetSize(VESSEL* v, double size) {
    count(95);
    obj(v)->size = size;
}

double fakeCameraTargetDist() {
    count(107);
    return fakeworld.cameradist;
}

void fakeCameraScaleDist(double factor) {
    count(108);
    // The factor accumulates over calls: 50 scaled by 2 and again by 2 gives 200.
    fakeworld.cameradist *= factor;
}

double fakeGetCOG_elev(VESSEL* v) {
    count(112);
    return obj(v)->cogelev;
}

void fakeBodyGetAxes(OBJHANDLE, VECTOR3* a, VECTOR3* b, VECTOR3* c) {
    count(113);
    unitaxes(a, b, c);
}

}  // namespace

void buildfakeworld(int n) {
    FakeObject& body = fakeworld.body;
    body = FakeObject{};
    // Names longer than a short-string buffer, so that a name copied into a
    // new string shows up as a heap allocation.
    std::snprintf(body.name, sizeof body.name, "%s", "Earth-Benchmark-World");
    body.size = kFakeBodyRadius;

    // Vessels spread over the body (golden-angle longitudes, latitudes
    // between -60 and +60 degrees), so the elevation queries vary.
    fakeworld.vessels.assign(static_cast<std::size_t>(n), FakeObject{});
    for (int i = 0; i < n; ++i) {
        FakeObject& v = fakeworld.vessels[static_cast<std::size_t>(i)];
        std::snprintf(v.name, sizeof v.name, "Benchmark-Lander-%05d", i);
        v.size = 10.0;
        // Radians, evenly stepped: n = 3 gives -1.05, 0 and 1.05. A single vessel takes 0.3, as n
        // - 1 would divide by zero.
        v.lat = (n > 1) ? -1.05 + 2.1 * i / (n - 1) : 0.3;
        // remainder() folds the angle into -pi to pi: for i = 2, 4.800 becomes -1.483.
        v.lng = std::remainder(i * 2.39996322972865332, 2 * M_PI);
        v.alt = kFakeTerrain + kFakeCogElev;
        v.cogelev = kFakeCogElev;
        const double r = kFakeBodyRadius + v.alt;
        v.gpos = VECTOR3{r * std::cos(v.lat) * std::cos(v.lng), r * std::cos(v.lat) * std::sin(v.lng),
                         r * std::sin(v.lat)};
        v.td[0] = VECTOR3{0.0, -2.04, 5.0};
        v.td[1] = VECTOR3{-1.5, -2.04, -3.0};
        v.td[2] = VECTOR3{1.5, -2.04, -3.0};
        v.surfaceref = &body;
    }
    fakeworld.cameradist = 50.0;
    faketerrain = kFakeTerrain;
    resetfakecalls();
}

OBJHANDLE fakevessel(int index) { return &fakeworld.vessels[static_cast<std::size_t>(index)]; }

BridgeTable fakebridge() {
    BridgeTable t{};
    t.oapiGetSize = fakeGetSize;
    t.oapiGetObjectName = fakeGetObjectName;
    t.oapiGetAltitude = fakeGetAltitude;
    t.oapiGetEquPos = fakeGetEquPos;
    t.oapiGetGlobalPos = fakeGetGlobalPos;
    t.oapiGetVesselInterface = fakeGetVesselInterface;
    t.oapiGetFocusInterface = fakeGetFocusInterface;
    t.oapiGetVesselCount = fakeGetVesselCount;
    t.oapiGetVesselByIndex = fakeGetVesselByIndex;
    t.vesselGetBodyAxes = fakeGetBodyAxes;
    t.vesselGlobal2Local = fakeGlobal2Local;
    t.vesselGetSurfaceRef = fakeGetSurfaceRef;
    t.vesselGetTouchdownPoints = fakeGetTouchdownPoints;
    t.vesselSetTouchdownPoints = fakeSetTouchdownPoints;
    t.vesselShiftRpos = fakeShiftRpos;
    t.vesselSetSize = fakeSetSize;
    t.oapiCameraTargetDist = fakeCameraTargetDist;
    t.oapiCameraScaleDist = fakeCameraScaleDist;
    t.vesselGetCOG_elev = fakeGetCOG_elev;
    t.bodyGetAxes = fakeBodyGetAxes;
    return t;
}

void resetfakecalls() {
    for (uint64_t& c : fakeworld.calls) c = 0;
}

uint64_t fakecallcount() {
    uint64_t total = 0;
    for (uint64_t c : fakeworld.calls) total += c;
    return total;
}

// A radius, not a height: terrain of 12.3 answers 6371012.3, the same in every direction.
double fakeprovideraltbyvec(VECTOR3) { return kFakeBodyRadius + faketerrain; }
double fakeprovidermaxalt() { return 100000.0; }
