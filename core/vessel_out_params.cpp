/*
 * Each wrapper starts with a local value already set to zero, lets the host method write into it,
 * and returns it by value. What the host reports about success is not looked at, so a zero result
 * can mean either a true zero or no answer. The vessel pointer is used without a null check.
 */
#include "vessel_out_params.h"

#include <cstring>

namespace {

const std::size_t kClassNameCopy = 254;

// Where the host leaves an output unwritten (no reference body, no
// atmosphere) the caller gets zeros rather than stack garbage.
VECTOR3 zeroVector() {
    VECTOR3 v;
    v.x = 0.0;
    v.y = 0.0;
    v.z = 0.0;
    return v;
}

}  // namespace

void QX_CDECL vesselGetClassName(VESSEL* vessel, char* buffer) {
    // This has to come before the copy, because strncpy adds no terminator when the name fills its
    // limit. A 300-character name puts 254 characters in bytes 0 to 253, and byte 254 ends the
    // string.
    std::memset(buffer + 1, 0, kClassNameCopy);
    const char* name = vessel->GetClassNameA();
    if (name != nullptr) {
        std::strncpy(buffer, name, kClassNameCopy);
    } else {
        buffer[0] = '\0';
    }
}

VECTOR3 QX_CDECL vesselGlobal2Local(VESSEL* vessel, VECTOR3 glob) {
    VECTOR3 loc = zeroVector();
    vessel->Global2Local(glob, loc);
    return loc;
}

VECTOR3 QX_CDECL vesselLocal2Global(VESSEL* vessel, VECTOR3 loc) {
    VECTOR3 glob = zeroVector();
    vessel->Local2Global(loc, glob);
    return glob;
}

double QX_CDECL vesselGetPeDist(VESSEL* vessel) {
    double d = 0.0;
    vessel->GetPeDist(d);
    return d;
}

double QX_CDECL vesselGetApDist(VESSEL* vessel) {
    double d = 0.0;
    vessel->GetApDist(d);
    return d;
}

VECTOR3 QX_CDECL vesselGetHorizonAirspeedVector(VESSEL* vessel) {
    VECTOR3 v = zeroVector();
    vessel->GetHorizonAirspeedVector(v);
    return v;
}

double QX_CDECL vesselGetStatusValue(VESSEL* vessel, int index) {
    VESSELSTATUS vs;
    // Fields the host leaves unwritten then read as 0.0.
    std::memset(&vs, 0, sizeof vs);
    vessel->GetStatus(vs);
    // Position and velocity have no index here; index 4, for example, gives arot.y.
    switch (index) {
        case 0: return vs.vrot.x;
        case 1: return vs.vrot.y;
        case 2: return vs.vrot.z;
        case 3: return vs.arot.x;
        case 4: return vs.arot.y;
        case 5: return vs.arot.z;
        case 6: return vs.fuel;
        case 7: return vs.eng_main;
        case 8: return vs.eng_hovr;
        default: return 0.0;
    }
}

VECTOR3 QX_CDECL vesselGetShipAirspeedVector(VESSEL* vessel) {
    VECTOR3 v = zeroVector();
    vessel->GetShipAirspeedVector(v);
    return v;
}

VECTOR3 QX_CDECL vesselGetAngularVel(VESSEL* vessel) {
    VECTOR3 v = zeroVector();
    vessel->GetAngularVel(v);
    return v;
}

VECTOR3 QX_CDECL vesselGetPMI(VESSEL* vessel) {
    VECTOR3 v = zeroVector();
    vessel->GetPMI(v);
    return v;
}
