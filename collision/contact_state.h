// A vessel's contact with the terrain as the solver saw it: the bookkeeping
// the solver keeps in the vessel's entry, read by the terrain API's contact
// state. None of it is handed to the host.
#pragma once

struct vstyp;

// A point touches the terrain within one grid step (tdgrid) of it, the most
// the snapping of the points leaves between a resting point and the terrain.
// A vessel on the ground has lifted off once every point is this far above
// the terrain; below it a point leaving the terrain for a step or two (as
// the snapping of the points on a slope does) is no new landing.
constexpr double kLiftoffClearance = 1.0;

// For a vessel the solver processes: the terrain heights under its own
// points before the lift-off rule, each point's altitude above the mean
// radius and the vessel's own altitude. Counts a touchdown when a point
// comes into contact while the vessel was not on the ground.
void notecontact(vstyp& e, const double (&pointalt)[3], const double (&rawh)[3], double alt);
// For each set of touchdown points handed to the host, and its push-out.
void noteupdate(vstyp& e, bool pushed);
