// The collision module's state: the registry records and registries, the
// settings that initint fixes, the provider binding and the readiness mark.
#pragma once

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
    // Where the step found each own point (latitude, longitude, altitude
    // above the mean radius) and the vessel's altitude: the contact state
    // asks the terrain under them when it is read, from the mean radius.
    double ptlat[3], ptlng[3], ptalt[3];
    double stepalt;
    // The step count (presencestep) of the latest step whose host listed
    // the vessel; an entry made between steps counts as listed.
    uint32_t seenstep;
};

extern std::vector<pstyp> BodyRegistry;
extern int32_t BodyCount;
extern std::vector<vstyp> VesselRegistry;
extern int32_t VesselCount;

extern double tdgrid;
extern double probeofs;
extern bool cogclamp;
extern bool tiltenable;
extern int32_t stepvalid;
extern std::string readymark;
// The simulation time maincall was handed for the step under way.
extern double stepsimt;
// Steps begun since the module was loaded: a vessel entry whose seenstep is
// older was not in the host's list of the latest step.
extern uint32_t presencestep;

constexpr const char* kReadyMark = "TheStratoid";
bool isready();

// Attaching the library: not ready until initint.
void attachstate();
// Unloading: readymark emptied, then the vessel and body registries freed
// with every string in their entries. Idempotent.
void releasestate();
