// The fake host's world and the table functions that serve it.
#include "fake_bridge.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qxfake {
namespace {

// Answers the host's table functions from a world of bodies and vessels held in memory. Those
// functions get no context argument, so they find their world through this pointer, which the
// constructor and activate set. A call is counted, its handle or interface is resolved to a
// record, and the answer comes from that record or is a neutral value; calls that change state are
// recorded before they take effect. Handles are addresses inside the objects vector, so its
// storage must not move while any handle is in use.
FakeBridge* g_active = nullptr;

// Does not look at deleted: the handle of a deleted vessel still answers for its size, name and
// position, and only the interface is withheld.
FakeObject* objectof(OBJHANDLE h) {
    if (!g_active) return nullptr;
    int i = g_active->indexof(h);
    return i < 0 ? nullptr : &g_active->objects[static_cast<std::size_t>(i)];
}

// Each table call with a pointer that is no living vessel's, null included, raises
// foreignifacecalls once. Callers that need the index afterwards use indexofiface, which does not
// count again.
FakeObject* vesselof(VESSEL* v) {
    if (!g_active) return nullptr;
    int i = g_active->indexofiface(v);
    if (i < 0) {
        ++g_active->foreignifacecalls;
        return nullptr;
    }
    return &g_active->objects[static_cast<std::size_t>(i)];
}

// Takes null, so the result of a failed lookup can be passed straight in.
FakeObject* bodyof(const FakeObject* v) {
    if (!v || v->body < 0 || !g_active) return nullptr;
    return &g_active->objects[static_cast<std::size_t>(v->body)];
}

// Comes first in each table function, ahead of the argument checks, so refused calls are counted
// too.
void count(BridgeSlot slot) {
    if (g_active) ++g_active->slotcalls[slot];
}

void record(const FakeCall& c) {
    if (!g_active) return;
    // The reserved capacity is the limit: push_back then never allocates during a step, and
    // pointers from findcall are not moved by later calls. A dropped call still takes effect and
    // still counts in slotcalls.
    if (g_active->calls.size() < g_active->calls.capacity()) {
        g_active->calls.push_back(c);
    } else {
        ++g_active->callsdropped;
    }
}

// Dots each row with v. With a vessel's rot, whose rows are its axes in the global frame, this
// gives the components along those axes.
VECTOR3 rotate(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z,
            m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}

VECTOR3 global2local(const FakeObject& v, const VECTOR3& g) {
    // The difference is taken before the rotation, so the large global coordinates cancel first
    // and the products work on small numbers near the vessel.
    VECTOR3 d{g.x - v.gpos.x, g.y - v.gpos.y, g.z - v.gpos.z};
    VECTOR3 l = rotate(v.rot, d);
    return {l.x + v.g2loffset.x, l.y + v.g2loffset.y, l.z + v.g2loffset.z};
}

// Body-frame coordinates to the global frame (direction only).
VECTOR3 bodytoglobal(const FakeObject& b, double x, double y, double z) {
    // The reverse of rotate: the axes act as columns here, weighted by x (lng 0), y (lng 90) and z
    // (pole).
    return {x * b.axes[0].x + y * b.axes[1].x + z * b.axes[2].x,
            x * b.axes[0].y + y * b.axes[1].y + z * b.axes[2].y,
            x * b.axes[0].z + y * b.axes[1].z + z * b.axes[2].z};
}

// ---- table functions -------------------------------------------------------

double QX_CDECL fGetSize(OBJHANDLE h) {
    count(kSlotOapiGetSize);
    FakeObject* o = objectof(h);
    if (!o) return 0.0;
    return o->kind == Kind::Body ? o->radius : o->size;
}

void QX_CDECL fGetObjectName(OBJHANDLE h, char* buffer, int length) {
    count(kSlotOapiGetObjectName);
    if (!buffer || length <= 0) return;
    FakeObject* o = objectof(h);
    if (!o) {
        buffer[0] = '\0';
        return;
    }
    // Like strncpy with the told length: a name of that length or more is
    // left without a terminator, and the byte after it is not touched.
    int n = o->namelen < length ? o->namelen : length;
    std::memcpy(buffer, o->name, static_cast<std::size_t>(n));
    // With length 10 a name of 5 characters gets its terminator at index 5; with length 5 it gets
    // none. If nameunterminated is set, buffer[n] keeps what the caller had there.
    if (n < length && !o->nameunterminated) buffer[n] = '\0';
}

int QX_CDECL fGetAltitude(OBJHANDLE h, double* altitude) {
    count(kSlotOapiGetAltitude);
    FakeObject* o = objectof(h);
    if (!altitude) return 0;
    if (!o || o->kind != Kind::Vessel) {
        *altitude = 0.0;
        return 0;
    }
    *altitude = o->alt;
    return 1;
}

int QX_CDECL fGetEquPos(OBJHANDLE h, double* lng, double* lat, double* rad) {
    count(kSlotOapiGetEquPos);
    FakeObject* o = objectof(h);
    bool ok = o && o->kind == Kind::Vessel;
    FakeObject* b = ok ? bodyof(o) : nullptr;
    if (lng) *lng = ok ? o->lng : 0.0;
    if (lat) *lat = ok ? o->lat : 0.0;
    // Distance from the body's centre: radius 1737400 and alt 3 give 1737403. A vessel without a
    // body answers its alt alone.
    if (rad) *rad = ok ? (b ? b->radius : 0.0) + o->alt : 0.0;
    return ok ? 1 : 0;
}

void QX_CDECL fGetGlobalPos(OBJHANDLE h, VECTOR3* pos) {
    count(kSlotOapiGetGlobalPos);
    if (!pos) return;
    FakeObject* o = objectof(h);
    *pos = o ? o->gpos : VECTOR3{0, 0, 0};
}

VESSEL* QX_CDECL fGetVesselInterface(OBJHANDLE h) {
    count(kSlotOapiGetVesselInterface);
    FakeObject* o = objectof(h);
    if (!o || o->kind != Kind::Vessel || o->deleted) return nullptr;
    // The address only serves as a token to hand back to the table; no VESSEL object lies there,
    // so it must not be dereferenced.
    return reinterpret_cast<VESSEL*>(&o->ifacetag);
}

VESSEL* QX_CDECL fGetFocusInterface() {
    count(kSlotOapiGetFocusInterface);
    if (!g_active || g_active->focus < 0) return nullptr;
    return g_active->iface(g_active->focus);
}

DWORD QX_CDECL fGetVesselCount() {
    count(kSlotOapiGetVesselCount);
    if (!g_active) return 0;
    // The override may exceed the real number: with 3 vessels and an override of 5, indexes 3 and
    // 4 then answer null in fGetVesselByIndex.
    if (g_active->vesselcountoverride >= 0) return static_cast<unsigned>(g_active->vesselcountoverride);
    return static_cast<unsigned>(g_active->vesselorder.size());
}

OBJHANDLE QX_CDECL fGetVesselByIndex(int i) {
    count(kSlotOapiGetVesselByIndex);
    if (!g_active || i < 0 || static_cast<std::size_t>(i) >= g_active->vesselorder.size()) return nullptr;
    return g_active->handle(g_active->vesselorder[static_cast<std::size_t>(i)]);
}

void QX_CDECL fGetBodyAxes(VESSEL* v, VECTOR3* a0, VECTOR3* a1, VECTOR3* a2) {
    count(kSlotVesselGetBodyAxes);
    FakeObject* o = vesselof(v);
    FakeObject* b = bodyof(o);
    VECTOR3 r[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // The override needs no body, while the computed answer below does; with neither, the axes
    // stay zero.
    if (o && o->bodyaxesoverride) {
        r[0] = o->bodyaxes[0];
        r[1] = o->bodyaxes[1];
        r[2] = o->bodyaxes[2];
    } else if (o && b) {
        // As the core forms them from the host's Global2Local: each axis
        // through the point gpos + L axis, less the image of gpos, divided
        // by L, the power of two at or above gpos's largest component. The
        // answer so carries the rounding the host's sums give it.
        const VECTOR3& g = o->gpos;
        const double m = std::fmax(std::fabs(g.x), std::fmax(std::fabs(g.y), std::fabs(g.z)));
        int e = 0;
        const double f = std::frexp(m, &e);
        // For m = 1.1e11 frexp gives e = 37, so l is 2^37, about 1.37e11. An exact power has f ==
        // 0.5 and is kept: m = 8 gives e = 4 and l = 8. The negated comparison also sends NaN to
        // 1.
        const double l = !(m <= 1e300) || m < 1.0 ? 1.0 : std::ldexp(1.0, f == 0.5 ? e - 1 : e);
        const VECTOR3 at = global2local(*o, g);
        for (int k = 0; k < 3; ++k) {
            const VECTOR3& a = b->axes[k];
            // With a step of 1 at 1.1e11 m, where doubles lie about 1.5e-5 apart, an axis would
            // keep only some five digits. A step as long as the position keeps nearly all of them,
            // and dividing by a power of two adds no rounding.
            const VECTOR3 beyond = global2local(*o, {g.x + a.x * l, g.y + a.y * l, g.z + a.z * l});
            r[k] = {(beyond.x - at.x) / l, (beyond.y - at.y) / l, (beyond.z - at.z) / l};
        }
    }
    if (a0) *a0 = r[0];
    if (a1) *a1 = r[1];
    if (a2) *a2 = r[2];
}

VECTOR3 QX_CDECL fGlobal2Local(VESSEL* v, VECTOR3 glob) {
    count(kSlotVesselGlobal2Local);
    FakeObject* o = vesselof(v);
    if (!o) return {0, 0, 0};
    return global2local(*o, glob);
}

OBJHANDLE QX_CDECL fGetSurfaceRef(VESSEL* v) {
    count(kSlotVesselGetSurfaceRef);
    FakeObject* o = vesselof(v);
    if (!o || o->body < 0) return nullptr;
    return g_active->handle(o->body);
}

void QX_CDECL fGetTouchdownPoints(VESSEL* v, VECTOR3* p1, VECTOR3* p2, VECTOR3* p3) {
    count(kSlotVesselGetTouchdownPoints);
    FakeObject* o = vesselof(v);
    VECTOR3 z{0, 0, 0};
    if (p1) *p1 = o ? o->td[0] : z;
    if (p2) *p2 = o ? o->td[1] : z;
    if (p3) *p3 = o ? o->td[2] : z;
}

int QX_CDECL fGetFlightStatus(VESSEL* v) {
    count(kSlotVesselGetFlightStatus);
    FakeObject* o = vesselof(v);
    // A landed vessel with statusbits 2 answers 3. Bit 0 in statusbits would make the vessel read
    // as landed whatever landed says.
    return o ? (o->landed ? 1 : 0) | o->statusbits : 0;
}

void QX_CDECL fSetTouchdownPoints(VESSEL* v, const VECTOR3* p1, const VECTOR3* p2, const VECTOR3* p3) {
    count(kSlotVesselSetTouchdownPoints);
    FakeObject* o = vesselof(v);
    FakeCall c{};
    c.slot = kSlotVesselSetTouchdownPoints;
    // A foreign pointer is recorded too, as object -1, so a test sees the attempt although no
    // vessel changes.
    c.object = o ? g_active->indexofiface(v) : -1;
    VECTOR3 z{0, 0, 0};
    // A null point is recorded as zero, and zero is also what the vessel gets below.
    c.p[0] = p1 ? *p1 : z;
    c.p[1] = p2 ? *p2 : z;
    c.p[2] = p3 ? *p3 : z;
    record(c);
    if (o) {
        o->td[0] = c.p[0];
        o->td[1] = c.p[1];
        o->td[2] = c.p[2];
    }
}

VECTOR3 QX_CDECL fGetHorizonAirspeedVector(VESSEL* v) {
    count(kSlotVesselGetHorizonAirspeedVector);
    FakeObject* o = vesselof(v);
    return o ? o->airspeed : VECTOR3{0, 0, 0};
}

// Recorded with the status in value; the vessel is landed after it or not.
void QX_CDECL fSetFlightStatus(VESSEL* v, int status) {
    count(kSlotVesselSetFlightStatus);
    FakeObject* o = vesselof(v);
    FakeCall c{};
    c.slot = kSlotVesselSetFlightStatus;
    c.object = o ? g_active->indexofiface(v) : -1;
    c.value = status;
    record(c);
    // Only the lowest bit is taken over: status 3 lands the vessel and 2 lifts it off, while
    // statusbits stays as the test set it.
    if (o) o->landed = (status & 1) != 0;
}

void QX_CDECL fShiftRpos(VESSEL* v, double dx, double dy, double dz) {
    count(kSlotVesselShiftRpos);
    FakeObject* o = vesselof(v);
    FakeCall c{};
    c.slot = kSlotVesselShiftRpos;
    c.object = o ? g_active->indexofiface(v) : -1;
    c.p[0] = {dx, dy, dz};
    record(c);
    // A shift of a landed vessel is in the record but moves nothing. Otherwise gpos alone changes;
    // lat, lng and alt keep answering the values of the last place.
    if (o && !o->landed) {
        o->gpos.x += dx;
        o->gpos.y += dy;
        o->gpos.z += dz;
    }
}

void QX_CDECL fSetSize(VESSEL* v, double size) {
    count(kSlotVesselSetSize);
    FakeObject* o = vesselof(v);
    FakeCall c{};
    c.slot = kSlotVesselSetSize;
    c.object = o ? g_active->indexofiface(v) : -1;
    c.value = size;
    record(c);
    if (!o) return;
    // Must run before the new size is stored, as it needs the old one: growing from 10 to 20 at
    // distance 50 gives 100. An old size of 0 has no ratio and leaves the distance alone.
    if (g_active->camerascaleswithsize && g_active->cameratarget == c.object && o->size != 0.0) {
        g_active->cameradist *= size / o->size;
    }
    o->size = size;
}

double QX_CDECL fCameraTargetDist() {
    count(kSlotOapiCameraTargetDist);
    return g_active ? g_active->cameradist : 0.0;
}

void QX_CDECL fCameraScaleDist(double factor) {
    count(kSlotOapiCameraScaleDist);
    FakeCall c{};
    c.slot = kSlotOapiCameraScaleDist;
    c.object = -1;
    c.value = factor;
    record(c);
    // Multiplies whatever distance stands now, so a factor of 0.5 after a doubling by fSetSize
    // brings 100 back to 50.
    if (g_active) g_active->cameradist *= factor;
}

double QX_CDECL fGetCOGElev(VESSEL* v) {
    count(kSlotVesselGetCOG_elev);
    FakeObject* o = vesselof(v);
    return o ? o->cogelev : 0.0;
}

// Gives the axes in the global frame, where fGetBodyAxes gives them in the vessel's. A vessel's
// handle gets zero vectors.
void QX_CDECL fBodyGetAxes(OBJHANDLE h, VECTOR3* a0, VECTOR3* a1, VECTOR3* a2) {
    count(kSlotBodyGetAxes);
    FakeObject* o = objectof(h);
    bool ok = o && o->kind == Kind::Body;
    VECTOR3 z{0, 0, 0};
    if (a0) *a0 = ok ? o->axes[0] : z;
    if (a1) *a1 = ok ? o->axes[1] : z;
    if (a2) *a2 = ok ? o->axes[2] : z;
}

// The body of exactly that name, as the host looks bodies up; null for none.
OBJHANDLE QX_CDECL fGetGbodyByName(char* name) {
    count(kSlotOapiGetGbodyByName);
    if (!g_active || !name) return nullptr;
    const std::size_t n = std::strlen(name);
    for (std::size_t i = 0; i < g_active->objects.size(); ++i) {
        const FakeObject& o = g_active->objects[i];
        // Compares by stored length, because a name that fills its store has no terminator. Case
        // counts, and of two bodies with the same name the one added first wins.
        if (o.kind == Kind::Body && static_cast<std::size_t>(o.namelen) == n && std::memcmp(o.name, name, n) == 0)
            return g_active->handle(static_cast<int>(i));
    }
    return nullptr;
}

}  // namespace

FakeBridge* activefake() { return g_active; }

FakeBridge::FakeBridge(int maxobjects, int maxcalls) : maxobjects_(maxobjects) {
    objects.reserve(static_cast<std::size_t>(maxobjects));
    vesselorder.reserve(static_cast<std::size_t>(maxobjects));
    calls.reserve(static_cast<std::size_t>(maxcalls));
    const std::size_t slots = static_cast<std::size_t>(maxobjects > 0 ? maxobjects : 0);
    // One slot per possible object in each store, found by object index. The memory starts
    // uninitialised; setname clears a slot before writing to it.
    shortnames.reset(new char[slots * kShortName]);
    longnames.reset(new char[slots * kNameCapacity]);
    table.oapiGetSize = fGetSize;
    table.oapiGetObjectName = fGetObjectName;
    table.oapiGetAltitude = fGetAltitude;
    table.oapiGetEquPos = fGetEquPos;
    table.oapiGetGlobalPos = fGetGlobalPos;
    table.oapiGetVesselInterface = fGetVesselInterface;
    table.oapiGetFocusInterface = fGetFocusInterface;
    table.oapiGetVesselCount = fGetVesselCount;
    table.oapiGetVesselByIndex = fGetVesselByIndex;
    table.vesselGetBodyAxes = fGetBodyAxes;
    table.vesselGlobal2Local = fGlobal2Local;
    table.vesselGetSurfaceRef = fGetSurfaceRef;
    table.vesselGetTouchdownPoints = fGetTouchdownPoints;
    table.vesselGetFlightStatus = fGetFlightStatus;
    table.vesselGetHorizonAirspeedVector = fGetHorizonAirspeedVector;
    table.vesselSetTouchdownPoints = fSetTouchdownPoints;
    table.vesselShiftRpos = fShiftRpos;
    table.vesselSetFlightStatus = fSetFlightStatus;
    table.vesselSetSize = fSetSize;
    table.oapiCameraTargetDist = fCameraTargetDist;
    table.oapiCameraScaleDist = fCameraScaleDist;
    table.vesselGetCOG_elev = fGetCOGElev;
    table.bodyGetAxes = fBodyGetAxes;
    table.oapiGetGbodyByName = fGetGbodyByName;
    activate();
}

FakeBridge::~FakeBridge() {
    // A fake that is no longer active leaves the newer one in place. The one active before this is
    // not brought back; call activate on it for that.
    if (g_active == this) g_active = nullptr;
}

void FakeBridge::activate() { g_active = this; }

static FakeObject& appendobject(FakeBridge& fb) {
    if (static_cast<int>(fb.objects.size()) >= fb.maxobjects_) {
        // Handles are addresses into objects: growing it would move them.
        std::abort();
    }
    fb.objects.emplace_back();
    FakeObject& o = fb.objects.back();
    // Starts each flag off and each number at zero, which requires FakeObject to stay trivially
    // copyable. Two zeros would mislead and are replaced below: body 0 would name the first
    // object, and a zero rot would turn every vector into nothing.
    std::memset(&o, 0, sizeof o);
    o.name = &fb.shortnames[(fb.objects.size() - 1) * FakeBridge::kShortName];
    o.body = -1;
    o.rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return o;
}

int FakeBridge::addbody(const char* name, double radius) {
    FakeObject& o = appendobject(*this);
    o.kind = Kind::Body;
    o.radius = radius;
    o.axes[0] = {1, 0, 0};
    o.axes[1] = {0, 1, 0};
    o.axes[2] = {0, 0, 1};
    // The x position steps by object index, vessels included: a body added as object 2 lies at x =
    // 2.1e10.
    int i = static_cast<int>(objects.size()) - 1;
    // Where the host has planets: its global frame is heliocentric, and a
    // unit vector added to a position 1.5e11 m out loses its last digits.
    o.gpos = {kBodyDistance[0] + 1e10 * i, kBodyDistance[1], kBodyDistance[2]};
    setname(i, name);
    return i;
}

int FakeBridge::addvessel(const char* name, int body) {
    FakeObject& o = appendobject(*this);
    o.kind = Kind::Vessel;
    o.body = body;
    o.size = 10.0;
    o.cogelev = 2.0;
    o.td[0] = {0, -2, 5};
    o.td[1] = {-1.5, -2, -3};
    o.td[2] = {1.5, -2, -3};
    int i = static_cast<int>(objects.size()) - 1;
    setname(i, name);
    vesselorder.push_back(i);
    // Needs body to be set already. With body -1 it stores only the coordinates, leaving gpos zero
    // and rot the identity.
    place(i, 0.0, 0.0, 0.0);
    return i;
}

void FakeBridge::setname(int object, const char* name) {
    FakeObject& o = obj(object);
    std::size_t n = name ? std::strlen(name) : 0;
    if (n > static_cast<std::size_t>(kNameCapacity)) n = kNameCapacity;
    const std::size_t at = static_cast<std::size_t>(object);
    // A name of 31 characters still fits the short slot with its terminator; 32 go to the long
    // store. At 600 the long slot is full and unterminated, so namelen is what tells the end.
    const bool isshort = n < static_cast<std::size_t>(kShortName);
    o.name = isshort ? &shortnames[at * kShortName] : &longnames[at * kNameCapacity];
    std::memset(o.name, 0, isshort ? kShortName : kNameCapacity);
    if (n) std::memcpy(o.name, name, n);
    o.namelen = static_cast<int16_t>(n);
}

void FakeBridge::place(int vessel, double lat, double lng, double alt) {
    FakeObject& o = obj(vessel);
    o.lat = lat;
    o.lng = lng;
    o.alt = alt;
    FakeObject* b = o.body >= 0 ? &obj(o.body) : nullptr;
    // Without a body there is no surface to stand on: the angles and alt are stored, and gpos and
    // rot stay as they were.
    if (!b) return;
    const double cl = std::cos(lat), sl = std::sin(lat), cg = std::cos(lng), sg = std::sin(lng);
    const double r = b->radius + alt;
    // Angles are in radians. At lat 0, lng 0 on a body with the global axes, up is (1, 0, 0), east
    // (0, 1, 0) and north (0, 0, 1).
    VECTOR3 up = bodytoglobal(*b, cl * cg, cl * sg, sl);
    VECTOR3 east = bodytoglobal(*b, -sg, cg, 0.0);
    VECTOR3 north = bodytoglobal(*b, -sl * cg, -sl * sg, cl);
    o.gpos = {b->gpos.x + r * up.x, b->gpos.y + r * up.y, b->gpos.z + r * up.z};
    // The order of the rows makes local x east, y up and z north. East cross up is minus north, so
    // the frame is left-handed, and swapping rows would mirror the vessel.
    o.rot = {east.x, east.y, east.z, up.x, up.y, up.z, north.x, north.y, north.z};
}

void FakeBridge::movetobody(int vessel, int body) {
    FakeObject& o = obj(vessel);
    o.body = body;
    place(vessel, o.lat, o.lng, o.alt);
}

OBJHANDLE FakeBridge::handle(int object) const {
    if (object < 0 || static_cast<std::size_t>(object) >= objects.size()) return nullptr;
    return const_cast<FakeObject*>(&objects[static_cast<std::size_t>(object)]);
}

// Does not check deleted, so a test can still get the stale pointer of a deleted vessel; using it
// in a table call then counts as foreign.
VESSEL* FakeBridge::iface(int object) const {
    if (object < 0 || static_cast<std::size_t>(object) >= objects.size()) return nullptr;
    const FakeObject& o = objects[static_cast<std::size_t>(object)];
    if (o.kind != Kind::Vessel) return nullptr;
    return reinterpret_cast<VESSEL*>(const_cast<char*>(&o.ifacetag));
}

// Handles and interfaces are recognised by address arithmetic alone, so a
// foreign or garbage pointer is answered as "no such object" without being
// dereferenced.
int FakeBridge::indexof(OBJHANDLE h) const {
    if (objects.empty()) return -1;
    auto base = reinterpret_cast<std::uintptr_t>(objects.data());
    auto p = reinterpret_cast<std::uintptr_t>(h);
    if (p < base) return -1;
    std::uintptr_t off = p - base;
    // Only the start of a record is a handle. A pointer into the middle of one, such as a vessel's
    // interface, leaves a remainder and is refused.
    if (off % sizeof(FakeObject) != 0) return -1;
    std::uintptr_t i = off / sizeof(FakeObject);
    return i < objects.size() ? static_cast<int>(i) : -1;
}

int FakeBridge::indexofiface(const VESSEL* v) const {
    if (objects.empty()) return -1;
    // The base is moved to the first record's ifacetag, so the same arithmetic accepts only
    // addresses of that member, and an object handle passed by mistake is refused.
    auto base = reinterpret_cast<std::uintptr_t>(objects.data()) + offsetof(FakeObject, ifacetag);
    auto p = reinterpret_cast<std::uintptr_t>(v);
    if (p < base) return -1;
    std::uintptr_t off = p - base;
    if (off % sizeof(FakeObject) != 0) return -1;
    std::uintptr_t i = off / sizeof(FakeObject);
    // The range test must come first, since the others read the record.
    if (i >= objects.size() || objects[i].kind != Kind::Vessel || objects[i].deleted) return -1;
    return static_cast<int>(i);
}

void FakeBridge::clearcalls() {
    // clear keeps the capacity, on which record relies as its limit.
    calls.clear();
    callsdropped = 0;
    for (auto& c : slotcalls) c = 0;
    foreignifacecalls = 0;
    heightcalls = 0;
    maxaltcalls = 0;
}

// Sees the record only: dropped calls are missing, and slots that merely read state give 0. Use
// called for the full count.
SlotCalls FakeBridge::countcalls(BridgeSlot slot) const {
    uint64_t n = 0;
    for (const auto& c : calls) n += c.slot == slot;
    return SlotCalls{slot, n, "recorded"};
}

std::vector<std::string> FakeBridge::callnames() const {
    std::vector<std::string> names;
    for (const auto& c : calls) names.emplace_back(bridgeslotname(c.slot));
    return names;
}

std::ostream& operator<<(std::ostream& os, const SlotCalls& c) {
    return os << bridgeslotname(c.slot) << ' ' << c.verb << ' ' << c.n << (c.n == 1 ? " time" : " times");
}

uint64_t FakeBridge::totalslotcalls() const {
    uint64_t n = 0;
    for (uint64_t c : slotcalls) n += c;
    return n;
}

std::string FakeBridge::callsummary() const {
    std::string text;
    // Goes by slot number, not call order, and leaves out slots that were not called; callnames
    // keeps the order.
    for (std::size_t s = 0; s < kBridgeSlotCount; ++s) {
        if (slotcalls[s] == 0) continue;
        text += text.empty() ? "host calls: " : ", ";
        text += bridgeslotname(static_cast<int>(s));
        text += ' ';
        text += std::to_string(slotcalls[s]);
    }
    return text.empty() ? "no host calls" : text;
}

// Returns the earliest match, or null if there is none. The pointer leads into calls and is good
// until clearcalls or the end of the fake.
const FakeCall* FakeBridge::findcall(BridgeSlot slot, int object) const {
    for (const auto& c : calls)
        if (c.slot == slot && c.object == object) return &c;
    return nullptr;
}

}  // namespace qxfake
