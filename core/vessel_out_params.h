// Value-returning forms of VESSEL methods that deliver through an
// out-parameter. A success flag or body handle the host returns is dropped.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "quarrix/callconv.h"

// Fills a caller buffer of at least 255 bytes: bytes 1 to 254 are cleared,
// then at most 254 characters of the class name are copied from byte 0, so
// byte 254 stays zero. Without a class name byte 0 is cleared too.
void QX_CDECL vesselGetClassName(VESSEL* vessel, char* buffer);                   // 62
VECTOR3 QX_CDECL vesselGlobal2Local(VESSEL* vessel, VECTOR3 glob);                // 65
VECTOR3 QX_CDECL vesselLocal2Global(VESSEL* vessel, VECTOR3 loc);                 // 66
double QX_CDECL vesselGetPeDist(VESSEL* vessel);                                  // 68
double QX_CDECL vesselGetApDist(VESSEL* vessel);                                  // 69
VECTOR3 QX_CDECL vesselGetHorizonAirspeedVector(VESSEL* vessel);                  // 72
// The doubles of the version-1 record counted from vrot.x (0) to eng_hovr
// (8); any other index gives 0.0.
double QX_CDECL vesselGetStatusValue(VESSEL* vessel, int index);                  // 76
VECTOR3 QX_CDECL vesselGetShipAirspeedVector(VESSEL* vessel);                     // 87
VECTOR3 QX_CDECL vesselGetAngularVel(VESSEL* vessel);                             // 88
VECTOR3 QX_CDECL vesselGetPMI(VESSEL* vessel);                                    // 89
