/*
 * Reads the host's state record afresh for each call and returns one part of it, or changes one
 * part and writes the whole record back. Nothing is cached between calls, and the fields that are
 * not changed go back with the values just read.
 */
#include "vessel_status.h"

#include <cstring>

namespace {

VESSELSTATUS2 readStatus(VESSEL* vessel) {
    VESSELSTATUS2 vs;
    // The record is zeroed and given its version before the call, because the host reads version
    // and flag to know what to fill in.
    std::memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.flag = 0;
    vessel->GetStatusEx(&vs);
    return vs;
}

enum class Field { Rpos, Arot, Rvel, Vrot };

// Returns a reference into the caller's record, so that shift() changes the record it then writes
// back.
VECTOR3& field(VESSELSTATUS2& vs, Field f) {
    switch (f) {
        case Field::Rpos: return vs.rpos;
        case Field::Arot: return vs.arot;
        case Field::Rvel: return vs.rvel;
        case Field::Vrot: break;
    }
    return vs.vrot;
}

// Adds to the current value rather than replacing it: with rvel.x at 5.0, a dx of 2.0 writes 7.0.
void shift(VESSEL* vessel, Field f, double dx, double dy, double dz) {
    VESSELSTATUS2 vs = readStatus(vessel);
    if (dx == 0.0 && dy == 0.0 && dz == 0.0) return;
    // The host holds a landed vessel on the surface itself.
    if (f == Field::Rpos && vs.status == kStatusLanded) return;
    VECTOR3& v = field(vs, f);
    v.x += dx;
    v.y += dy;
    v.z += dz;
    vessel->DefSetStateEx(&vs);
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
    VESSELSTATUS2 vs = readStatus(vessel);
    vs.status = status;
    vessel->DefSetStateEx(&vs);
}

void QX_CDECL vesselShiftRpos(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, Field::Rpos, dx, dy, dz);
}

void QX_CDECL vesselShiftArot(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, Field::Arot, dx, dy, dz);
}

void QX_CDECL vesselShiftRvel(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, Field::Rvel, dx, dy, dz);
}

void QX_CDECL vesselShiftVrot(VESSEL* vessel, double dx, double dy, double dz) {
    shift(vessel, Field::Vrot, dx, dy, dz);
}
