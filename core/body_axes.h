// Axes of a body, or of the global frame, as vectors in the global frame or
// in a vessel's own frame.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "quarrix/callconv.h"

// The direction (lat, lng) of length rad on body, turned into the global
// frame by the body's obliquity, theta and current rotation.
void bodyEquToGlobal(OBJHANDLE body, double lat, double lng, double rad, VECTOR3* out);
// The same on the vessel's surface-reference body.
void vesselEquToGlobal(VESSEL* vessel, double lat, double lng, double rad, VECTOR3* out);

// Longitude-0 equator, longitude-90 equator and pole directions of the
// vessel's reference body, in the vessel's frame.
void QX_CDECL vesselGetBodyAxes(VESSEL* vessel, VECTOR3* lng0, VECTOR3* lng90, VECTOR3* pole);    // 63
// Global x, y and z axes in the vessel's frame.
void QX_CDECL vesselGetGlobalAxes(VESSEL* vessel, VECTOR3* x, VECTOR3* y, VECTOR3* z);            // 64
// Longitude-0 equator, longitude-90 equator and pole directions of body, in
// the global frame.
void QX_CDECL bodyGetAxes(OBJHANDLE body, VECTOR3* lng0, VECTOR3* lng90, VECTOR3* pole);          // 113
// The same, each axis a double's rounding at any distance from the origin
// (through points far out, as the body's axes in the vessel's frame).
void vesselGetGlobalAxesExact(VESSEL* vessel, VECTOR3* x, VECTOR3* y, VECTOR3* z);
