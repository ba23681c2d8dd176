// A vessel's contact with the terrain as the solver saw it: the bookkeeping
// the solver keeps in the vessel's entry, read by the terrain API's contact
// state. None of it is handed to the host.
#pragma once

#include <cstdint>

#include "quarrix/bridge_table.h"
#include "quarrix/host_types.h"

struct vstyp;
struct Registries;
struct ModuleSettings;
struct StepClock;

// Whether the host's flight status (slot 90) says landed: its lowest bit,
// whatever else it has set.
bool landedstatus(int status);

// A point touches the terrain within one grid step (tdgrid) of it, the most
// the snapping of the points leaves between a resting point and the terrain.
// A vessel on the ground has lifted off once every point is this far above
// the terrain; below it a point leaving the terrain for a step or two (as
// the snapping of the points on a slope does) is no new landing.
constexpr double kLiftoffClearance = 1.0;

// Whether a point at this clearance above the terrain touches it: within
// tdgrid (and the comparison tolerance kSameValue).
bool touches(double clearance, double tdgrid);

// Where one of a vessel's own touchdown points lies: latitude, longitude and
// altitude above the mean radius.
struct PointPlace {
    double lat, lng, alt;
};

// For a vessel the solver processes: where its own points lie, the terrain
// heights under them as the step asked them (before the lift-off rule) and
// the vessel's own altitude. Counts a touchdown when a point comes into
// contact while the vessel was not on the ground; a vessel in contact at
// its first step was put there, and lands no touchdown. simt is the step's
// simulation time; the host is asked whether the vessel is landed at its
// first step.
void notecontact(const BridgeTable& oapi, const ModuleSettings& settings, double simt, vstyp& e,
                 const PointPlace (&points)[3], const double (&rawh)[3], double alt);
// For each set of touchdown points handed to the host, and its push-out.
void noteupdate(vstyp& e, bool pushed);

// The host's list of vessels in a step: begun at the step's start, then each
// vessel it lists noted. A vessel the latest step's list left out is gone.
void beginpresence(StepClock& clock);
void notepresent(Registries& reg, uint32_t step, OBJHANDLE vessel);
// Whether the entry's vessel was in the list of step, the latest (or the
// entry was made since).
bool ispresent(const vstyp& e, uint32_t step);
