// The registries' records: a body entry (pstyp), a vessel entry (vstyp), the
// index tables beside them, and the registries themselves, which the
// module's state holds (qxvar) and every stage that looks up an entry is
// handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quarrix/host_types.h"

// One body entry, keyed by name.
struct pstyp {
    std::string name;
    double radius;   // mean radius, metres
    MATRIX3 vaxes;   // solver scratch: body axes in the last vessel's frame, transposed
    MATRIX3 gaxes;   // rows: body axes (lng 0, lng 90 deg, pole) in the global frame
    uint32_t axesstep;  // the step (presencestep) whose solver set gaxes; 0 before one did

    // Kept for the terrain API, which may register a body the solver has
    // not met (by name, through the host) and asks the host about it.
    OBJHANDLE handle;   // the host's handle of the body, from the registration
    bool solverseen;    // the solver has met the body: the first set knows it
    bool spinwanted;    // the surface velocity was asked for: each step samples the axes
    bool spinsampled;   // spinx, spinz and spint hold a sample
    bool spinknown;     // spinrate is measured
    VECTOR3 spinx, spiny;  // the body's axes toward lng 0 and lng 90 deg, global frame, at spint
    double spint;       // simulation time of that sample
    double spinrate;    // rad/s about the pole, positive eastward
};

// One vessel entry, keyed by handle.
struct vstyp {
    std::string name;
    OBJHANDLE handle;
    double cogelev;
    double size;         // size when registered; base of every size handed to the host
    VECTOR3 basetd[3];   // the vessel's own touchdown points, vessel frame
    VECTOR3 lasttd[3];   // the snapped points last handed to the host
    VECTOR3 hosttd[3];   // the points the host was last handed (its own until the first update)
    double lasth[3];     // the terrain heights those points were made for; 0 for the own points
    VECTOR3 planen;      // the ground plane those points were made for (body frame): n . X = planed
    double planed;
    uint8_t madefor;     // what lasttd was made for: a ContactTarget (solver.h)
    // How far the vessel rests above where its own points rest it on the
    // sphere, on the points last handed to the host (how tall the stilts
    // are that it stands on; the altitude a held plane target holds it at).
    double lastlift;
    // Where the latest step found the vessel (latitude, longitude, altitude,
    // simulation time): its speed over the ground at the next.
    double tracklat, tracklng, trackalt, tracksimt;
    bool tracked;
    int32_t body;        // BodyRegistry index; 0 until the solver first processes the vessel
    double atl;          // altitude above the terrain
    double restalt;      // altitude at which the vessel rests on the terrain
    bool valid;          // terrain values computed in the latest step
    bool collide;        // terrain contact on
    bool tilt;           // per-point heights on
    uint8_t spare;       // set to 0 at creation, read by nothing

    // Contact bookkeeping for the terrain API's contact state; the solver
    // keeps it beside the values above and hands none of it to the host.
    double rawh[3];      // terrain under each point before the lift-off rule, as the step asked it
    double ptclear[3];   // each own point's height above that terrain
    double stepsimt;     // simulation time of the step that computed these
    double lasttouchdown;  // simulation time of the last touchdown, 0 before one
    uint32_t updates;    // touchdown-point changes handed to the host
    uint32_t pushouts;   // push-outs handed to the host
    uint32_t touchdowns; // steps in which a point came into contact after none was
    uint8_t ptcontact;   // bit k: point k touches the terrain
    bool onground;       // from a touchdown until every point is well clear
    bool hasstate;       // a step has filled the contact bookkeeping
    bool planned;        // the plan's place below stands (solver: keepplan)
    // Where the step found each own point (latitude, longitude, altitude
    // above the mean radius) and the vessel's altitude: the contact state
    // asks the terrain under them when it is read, from the mean radius.
    double ptlat[3], ptlng[3], ptalt[3];
    double stepalt;
    // The step count (presencestep) of the latest step whose host listed
    // the vessel; an entry made between steps counts as listed.
    uint32_t seenstep;
    // The place the points last applied were planned at, while they stand
    // for the terrain under a vessel there (planned): its position and axes
    // (body frame), and the terrain under its own points as they lay then.
    // A vessel that stays there on the same own points keeps that plan,
    // whatever pose it has been turned to since.
    VECTOR3 plannedat;
    MATRIX3 plannedaxes;  // rows: the vessel's axes
    double plannedh[3];
};

// An open-addressing table of registry indexes beside a registry
// (registry.cpp keeps it). The keys live in the entries themselves (a
// vessel's handle, a body's name), so nothing in the table moves when the
// registry reallocates. Plain memory: freed by releasestate alone.
struct IndexTable {
    int32_t* slots;     // registry index, or -1 for an empty slot
    uint32_t capacity;  // zero or a power of two
    uint32_t used;
    bool unusable;      // growth failed: lookups scan the registry instead
};

// The body and vessel registries with their indexes. Entries 0 to count - 1
// are valid (bodyat, vesselat).
struct Registries {
    std::vector<pstyp> BodyRegistry;
    int32_t BodyCount = 0;
    std::vector<vstyp> VesselRegistry;
    int32_t VesselCount = 0;
    IndexTable bodiesbyname{nullptr, 0, 0, false};
    IndexTable vesselsbyhandle{nullptr, 0, 0, false};
};

// Entry i of a registry when it is valid (below the count and held by the
// array), else null: the one check of a registry index. Everything outside
// the registry's own append reaches an entry through these (or through the
// lookups built on them, vesselentry and findvesselentry) and tests for null.
inline pstyp* bodyat(Registries& r, int32_t i) {
    return i >= 0 && i < r.BodyCount && static_cast<size_t>(i) < r.BodyRegistry.size()
               ? &r.BodyRegistry[static_cast<size_t>(i)]
               : nullptr;
}
inline const pstyp* bodyat(const Registries& r, int32_t i) { return bodyat(const_cast<Registries&>(r), i); }
inline vstyp* vesselat(Registries& r, int32_t i) {
    return i >= 0 && i < r.VesselCount && static_cast<size_t>(i) < r.VesselRegistry.size()
               ? &r.VesselRegistry[static_cast<size_t>(i)]
               : nullptr;
}
inline const vstyp* vesselat(const Registries& r, int32_t i) { return vesselat(const_cast<Registries&>(r), i); }

// An index table's slots all empty, its memory kept.
void clearindex(IndexTable& t);
