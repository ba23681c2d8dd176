/*
 * Getters fetch a whole fresh record from the host and pick one part of it. Setters take one of
 * two routes: while state is being held they queue the change, otherwise they pass changeState
 * four offset vectors plus a status choice. Getters do not look at queued changes, so a nudge held
 * during a step is missing from what they return until it is applied.
 */
#include "vessel_status.h"

#include <cstring>

#include "held_state.h"
#include "quarrix/vec3.h"

VESSELSTATUS2 readStatus(VESSEL* vessel) {
    VESSELSTATUS2 vs;
    std::memset(&vs, 0, sizeof vs);
    // The version goes in before the call because the host reads it to learn which record layout
    // it is filling.
    vs.version = 2;
    vs.flag = 0;
    vessel->GetStatusEx(&vs);
    return vs;
}

// The reference points into the caller's record, so writing through it changes that record, and it
// must not outlive it.
VECTOR3& stateField(VESSELSTATUS2& vs, StateField f) {
    switch (f) {
        case StateField::Rpos: return vs.rpos;
        case StateField::Arot: return vs.arot;
        case StateField::Rvel: return vs.rvel;
        case StateField::Vrot: break;
    }
    return vs.vrot;
}

namespace {

void shift(VESSEL* vessel, StateField f, double dx, double dy, double dz) {
    if (holdingState()) {
        holdShift(vessel, f, dx, dy, dz);
        return;
    }
    VECTOR3 offsets[4] = {vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0)};
    // The enum value is the array index, so the enumerators must stay within 0 to 3. A
    // vesselShiftRvel of (0, 0, 5) fills only the Rvel slot and leaves the other three zero.
    offsets[static_cast<int>(f)] = vec3::make(dx, dy, dz);
    changeState(vessel, offsets, false, 0);
}

}  // namespace

VECTOR3 QX_CDECL vesselGetArot(VESSEL* vessel) {
    return readStatus(vessel).arot;
}

VECTOR3 QX_CDECL vesselGetVrot(VESSEL* vessel) {
    return readStatus(vessel).vrot;
}

int QX_CDECL vesselGetFlightStatus(VESSEL* vessel) {
    return readStatus(vessel).status;
}

void QX_CDECL vesselSetFlightStatus(VESSEL* vessel, int status) {
    if (holdingState()) {
        holdStatus(vessel, status);
        return;
    }
    const VECTOR3 none[4] = {vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0)};
    changeState(vessel, none, true, status);
}

void QX_CDECL vesselShiftRpos(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, StateField::Rpos, dx, dy, dz);
}

void QX_CDECL vesselShiftArot(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, StateField::Arot, dx, dy, dz);
}

void QX_CDECL vesselShiftRvel(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, StateField::Rvel, dx, dy, dz);
}

void QX_CDECL vesselShiftVrot(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, StateField::Vrot, dx, dy, dz);
}
