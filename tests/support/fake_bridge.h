// A small fake host for driving the collision module without Orbiter: a
// world of bodies and vessels behind a BridgeTable of plain functions, a
// record of every call that changes host state, per-slot call counters, and
// a fake terrain-height provider.
//
// One FakeBridge is active at a time (the table's functions have no context
// argument); constructing one makes it active. Object storage is sized at
// construction and no call made through the table allocates, so the same
// fake serves the unit tests and the benchmarks' per-step cost measurements
// (bench/bench_world.h builds their world on it). The fuzz targets have a
// host of their own whose answers come from the fuzz input.
//
// Typical use:
//   FakeBridge fb;
//   int moon = fb.addbody("Moon", 1737400.0);
//   int v = fb.addvessel("Lander", moon);
//   fb.place(v, 0.1, 0.2, 3.0);
//   fb.focus = v;
//   fb.runinitint();            // the module's initint over fb.table
//   fb.setheights({12.3, 12.5, 12.4});
//   maincall(0, 0, 0);
//   fb.calls / fb.called(kSlotVesselSetTouchdownPoints) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "quarrix/bridge_table.h"
#include "quarrix/host_types.h"

namespace qxfake {

// Where addbody puts a body's centre in the global frame (each further body
// 1e10 m further along x): as far out as the host has planets.
constexpr double kBodyDistance[3] = {1e9, 1e11, 1.1e11};

// Names longer than the host's 255-character buffer fit, for overrun tests.
constexpr int kNameCapacity = 600;

enum class Kind : int32_t { Body, Vessel };

// One object of the fake world. Handles are the addresses of these records;
// a vessel's VESSEL* is the address of its ifacetag member. What a steady
// step reads of a vessel lies in the first three cache lines, what its
// registration reads besides in the fourth, the name in the fake's name store
// and the rest after: a step over many vessels so touches few lines of each,
// and the benchmarks measure the module rather than this record.
struct alignas(128) FakeObject {
    Kind kind;
    // Deleted from the simulation: its handle yields no interface, and its
    // old interface counts as foreign.
    bool deleted;
    bool landed;  // vesselShiftRpos changes nothing while landed
    // When true the name is written without a terminator even when it is
    // shorter than the buffer length the caller gives (a misbehaving host).
    bool nameunterminated;
    // vesselGetBodyAxes answers rot * body axes unless overridden below.
    bool bodyaxesoverride;
    char ifacetag;
    int16_t namelen;
    int32_t body;  // vessels: object index of the surface-reference body, -1 for none
    // namelen characters with room for kNameCapacity, in the name store.
    char* name;

    // Vessel fields.
    double alt;
    double lng, lat;

    VECTOR3 gpos;  // global position

    // Global2Local(g) = rot * (g - gpos) + g2loffset: rot's rows are the
    // vessel's local axes in the global frame.
    MATRIX3 rot;
    VECTOR3 g2loffset;
    VECTOR3 td[3];  // touchdown points, vessel frame
    double size;
    double cogelev;
    // Set in vesselGetFlightStatus's answer besides landed's lowest bit.
    int32_t statusbits;

    VECTOR3 bodyaxes[3];
    VECTOR3 airspeed;  // over the surface, horizon frame (east, up, north)

    // Body fields.
    double radius;
    VECTOR3 axes[3];  // lng 0, lng 90 deg, pole: unit vectors in the global frame
};

// One call the module made to a slot that changes host state.
struct FakeCall {
    // kSlotVesselSetTouchdownPoints, kSlotVesselSetSize, kSlotVesselShiftRpos,
    // kSlotVesselSetFlightStatus or kSlotOapiCameraScaleDist.
    BridgeSlot slot;
    int32_t object;  // object index of the vessel, -1 for the camera or an unknown vessel
    VECTOR3 p[3];    // touchdown points: the three; position shift: p[0] is the offset
    double value;    // vessel size: the size; camera distance: the factor; flight status: the status
};

// Calls of one slot, printed with the slot's name: a failed check reads
// "vesselSetTouchdownPoints called 2 times", not a slot number and a count.
// Compares with plain counts (EXPECT_EQ(fb.called(kSlotOapiGetSize), 2u)).
struct SlotCalls {
    BridgeSlot slot;
    uint64_t n;
    const char* verb;  // "called", or "recorded" for calls in the record

    // -1, 0 or 1 as n is below, at or above a count of any integer type.
    template <typename N>
    int compare(N count) const {
        static_assert(std::is_integral<N>::value, "a slot's calls compare with a count");
        if constexpr (std::is_signed<N>::value) {
            if (count < 0) return 1;
        }
        const uint64_t c = static_cast<uint64_t>(count);
        return n < c ? -1 : (n > c ? 1 : 0);
    }
};

template <typename N> bool operator==(const SlotCalls& a, N b) { return a.compare(b) == 0; }
template <typename N> bool operator!=(const SlotCalls& a, N b) { return a.compare(b) != 0; }
template <typename N> bool operator<(const SlotCalls& a, N b) { return a.compare(b) < 0; }
template <typename N> bool operator<=(const SlotCalls& a, N b) { return a.compare(b) <= 0; }
template <typename N> bool operator>(const SlotCalls& a, N b) { return a.compare(b) > 0; }
template <typename N> bool operator>=(const SlotCalls& a, N b) { return a.compare(b) >= 0; }
template <typename N> bool operator==(N a, const SlotCalls& b) { return b.compare(a) == 0; }
template <typename N> bool operator!=(N a, const SlotCalls& b) { return b.compare(a) != 0; }
template <typename N> bool operator<(N a, const SlotCalls& b) { return b.compare(a) > 0; }
template <typename N> bool operator<=(N a, const SlotCalls& b) { return b.compare(a) >= 0; }
template <typename N> bool operator>(N a, const SlotCalls& b) { return b.compare(a) < 0; }
template <typename N> bool operator>=(N a, const SlotCalls& b) { return b.compare(a) <= 0; }
std::ostream& operator<<(std::ostream& os, const SlotCalls& c);

// Answer of the fake provider's rlvgetaltbyvec for a query vector (global
// orientation, origin at the body's centre): distance from the centre.
typedef double (*FakeHeightFn)(const VECTOR3& v, void* user);
// Answer of the fake body-aware provider's rlvbodyalt for a body's name and a
// point in that body's own frame.
typedef double (*FakeBodyHeightFn)(const char* body, const VECTOR3& p, void* user);

struct FakeBridge {
    explicit FakeBridge(int maxobjects = 64, int maxcalls = 4096);
    ~FakeBridge();
    FakeBridge(const FakeBridge&) = delete;
    FakeBridge& operator=(const FakeBridge&) = delete;

    // Makes this the fake whose world the table's functions serve.
    void activate();

    // World building; each returns the object index. Bodies start at the
    // origin with the global axes; vessels start at lat 0, lng 0, alt 0 of
    // their body, upright (see place), with size 10, cogelev 2 and touchdown
    // points (0, -2, 5), (-1.5, -2, -3), (1.5, -2, -3).
    int addbody(const char* name, double radius);
    int addvessel(const char* name, int body);
    void setname(int object, const char* name);
    // Places a vessel at lat, lng and alt over its body, consistently: global
    // position, lat/lng/alt answers, and an upright frame (local +y radially
    // outward, +x east, +z north).
    void place(int vessel, double lat, double lng, double alt);
    // Moves a vessel to another body (or -1), keeping lat, lng and alt.
    void movetobody(int vessel, int body);

    OBJHANDLE handle(int object) const;
    VESSEL* iface(int object) const;
    FakeObject& obj(int object) { return objects[static_cast<std::size_t>(object)]; }
    // Object index of a handle or interface from this world, -1 otherwise.
    int indexof(OBJHANDLE h) const;
    int indexofiface(const VESSEL* v) const;

    // The host's answers that are not per object.
    int focus = -1;                 // object index of the focus vessel, -1 for none
    int64_t vesselcountoverride = -1;  // when >= 0, oapiGetVesselCount answers this
    double cameradist = 50.0;
    int cameratarget = -1;          // vessel the camera looks at, -1 for none
    bool camerascaleswithsize = true;  // a size change of the target scales the distance

    // The table handed to initint.
    BridgeTable table{};

    // Record of state-changing calls (touchdown points, size, position shift,
    // camera distance), in call order.
    // Holds at most maxcalls entries; later calls are only counted.
    std::vector<FakeCall> calls;
    uint64_t callsdropped = 0;
    uint64_t slotcalls[kBridgeSlotCount]{};  // index by constant: slotcalls[kSlotOapiGetSize]
    // Calls of a VESSEL* slot with a pointer that is no vessel of this world
    // (null included): the host's adapters would dereference it.
    uint64_t foreignifacecalls = 0;
    void clearcalls();  // empties the record and zeroes the counters (foreignifacecalls included)
    // Calls of one slot since the last clearcalls, printed with its name.
    SlotCalls called(BridgeSlot slot) const { return SlotCalls{slot, slotcalls[slot], "called"}; }
    // Calls of one slot in the record, and the first for an object or -1.
    SlotCalls countcalls(BridgeSlot slot) const;
    const FakeCall* findcall(BridgeSlot slot, int object) const;
    // The slots of the record's calls by name, in call order.
    std::vector<std::string> callnames() const;
    // Calls of all slots together since the last clearcalls, and the slots
    // called by name with their counts, for a failed check's message.
    uint64_t totalslotcalls() const;
    std::string callsummary() const;

    // Runs the module's initint over this table (modules\relivex.dll is looked
    // for relative to the working directory; in the staged tree there is none).
    void runinitint();

    // The fake provider, installed straight into the module's binding.
    // rlvgetmaxalt answers maxalt; rlvgetaltbyvec answers fn(v, user).
    void setprovider(FakeHeightFn fn, void* user, double maxalt = 1e9);
    // rlvgetaltbyvec answers radius + heights[k mod n] for its k-th call since
    // this call: with one vessel per step, the heights under points 1, 2, 3.
    void setheights(std::initializer_list<double> heights, double radius = -1.0, double maxalt = 1e9);
    void setheightsequence(const double* heights, int n, double radius = -1.0, double maxalt = 1e9);
    // Terrain under one vessel's touchdown points: each query answers body
    // radius + the height given for the point whose direction from the body
    // centre (taken now, from the vessel's current points and place) is
    // nearest the query's. Call again after moving the vessel far.
    void setpointterrain(int vessel, double h1, double h2, double h3, double maxalt = 1e9);
    // Flat ground instead: the plane through the terrain given under the
    // vessel's three points (taken now, as above), answered wherever it is
    // asked, so that heights follow the points when the vessel turns.
    void setplaneterrain(int vessel, double h1, double h2, double h3, double maxalt = 1e9);
    // The same plane as the top of a cliff whose edge runs east-west `north`
    // metres north of the upright vessel (along its +z, at its distance from
    // the centre): beyond it the ground lies `drop` metres lower.
    void setcliffterrain(int vessel, double h1, double h2, double h3, double north, double drop,
                         double maxalt = 1e9);
    // A body-aware provider instead, installed the same way: rlvbodymaxalt
    // answers maxalt, rlvbodyalt fn(body, p, user); the classic pair stays
    // bound (to the fake above) but must not be asked.
    void setbodyprovider(FakeBodyHeightFn fn, void* user, double maxalt = 1e9);
    // No provider: hasprovider 0 and every address null.
    void clearprovider();

    // Provider state (read by the fake provider functions).
    FakeHeightFn providerfn = nullptr;
    void* provideruser = nullptr;
    double providermaxalt = 1e9;
    static constexpr int kMaxHeights = 64;
    double heights[kMaxHeights]{};
    int heightcount = 0;
    double heightradius = 0.0;
    uint64_t heightcalls = 0;     // rlvgetaltbyvec calls since the last setheights/setprovider
    uint64_t maxaltcalls = 0;
    VECTOR3 lastquery{};
    // The first kMaxQueries vectors asked about since heightcalls was reset.
    static constexpr int kMaxQueries = 64;
    VECTOR3 queries[kMaxQueries]{};
    // The body-aware provider's record: calls since setbodyprovider, and the
    // name (cut to fit) and point of the last one.
    FakeBodyHeightFn bodyfn = nullptr;
    uint64_t bodycalls = 0;
    uint64_t bodymaxaltcalls = 0;
    char lastbody[kNameCapacity]{};
    char lastmaxaltbody[kNameCapacity]{};
    VECTOR3 lastbodypoint{};

    VECTOR3 pointdirs[3]{};
    double pointheights[3]{};
    // The terrain straight below the vessel's centre: the lowest of the
    // three, so that the ground between the points never bulges above them.
    VECTOR3 centredir{};
    double centreheight = 0.0;
    // setplaneterrain's plane, relative to the body centre, global
    // orientation: planen . X = planed.
    VECTOR3 planen{};
    double planed = 0.0;
    // setcliffterrain's edge: directions d (unit) with d . cliffn >= cliffsin lie beyond it.
    VECTOR3 cliffn{};
    double cliffsin = 0.0;
    double cliffdrop = 0.0;

    std::vector<FakeObject> objects;
    // The names: kShortName bytes per object side by side, and kNameCapacity
    // per object for a longer one (allocated at construction, written only
    // where such a name is set).
    static constexpr int kShortName = 32;
    std::unique_ptr<char[]> shortnames;
    std::unique_ptr<char[]> longnames;
    std::vector<int32_t> vesselorder;  // object indexes of vessels in oapiGetVesselByIndex order
    int maxobjects_;
};

// The active fake, or null.
FakeBridge* activefake();

}  // namespace qxfake
