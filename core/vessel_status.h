// Readers and writers of single parts of the host's version-2 state record.
// Every record asked for or handed back has version 2 and flag 0, so no
// fuel, thruster or docking lists travel.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "held_state.h"
#include "quarrix/callconv.h"

// The record's status of a vessel resting on the surface (0 is free flight).
const int kStatusLanded = 1;

VECTOR3 QX_CDECL vesselGetArot(VESSEL* vessel);                                   // 82
VECTOR3 QX_CDECL vesselGetVrot(VESSEL* vessel);                                   // 83
int QX_CDECL vesselGetFlightStatus(VESSEL* vessel);                               // 90

// The vessel's record as the host gives it (version 2, flag 0).
VESSELSTATUS2 readStatus(VESSEL* vessel);
VECTOR3& stateField(VESSELSTATUS2& vs, StateField f);

// Inside a step the changes below are held for the host's next pre-step
// (held_state.h); outside they are made at once. A record set to free
// flight from landed is turned into the meaning the host reads there; one
// set to landed (from flight, or again) puts the vessel down on its points
// where it is, as the host lands a scenario's vessel (landed_record.h).

// Writes the record back whatever the old status was.
void QX_CDECL vesselSetFlightStatus(VESSEL* vessel, int status);                  // 71

// Nudges: add an offset to one vector of the record and write it back; a
// zero offset writes nothing. A landed vessel is moved by the offset's part
// along its radial (its altitude, vrot.x there), its attitude in its body's
// frame nudged; its velocity and spin are the ground's and stay.
void QX_CDECL vesselShiftRpos(VESSEL* vessel, double dx, double dy, double dz);   // 91
void QX_CDECL vesselShiftArot(VESSEL* vessel, double dx, double dy, double dz);   // 92
void QX_CDECL vesselShiftRvel(VESSEL* vessel, double dx, double dy, double dz);   // 93
void QX_CDECL vesselShiftVrot(VESSEL* vessel, double dx, double dy, double dz);   // 94
