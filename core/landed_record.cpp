#include "landed_record.h"

#include <cmath>

#include "body_axes.h"
#include "quarrix/vec3.h"
#include "vessel_status.h"

namespace {

MATRIX3 rowsOf(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
    MATRIX3 m;
    m.m11 = a.x; m.m12 = a.y; m.m13 = a.z;
    m.m21 = b.x; m.m22 = b.y; m.m23 = b.z;
    m.m31 = c.x; m.m32 = c.y; m.m33 = c.z;
    return m;
}

// Euler angles (x, y, z) of the rotation r = Rz(z) Ry(y) Rx(x); at y = +-90
// degrees z is taken as 0.
VECTOR3 eulerAngles(const MATRIX3& r) {
    // r.m31 = -sin y; asin through atan2, which every build has.
    double s = -r.m31;
    if (s > 1.0) s = 1.0;
    if (s < -1.0) s = -1.0;
    const double y = std::atan2(s, std::sqrt((1.0 - s) * (1.0 + s)));
    if (1.0 - (s < 0 ? -s : s) < 1e-12) {
        // cos y = 0: only x - z (or x + z) shows, in m12 and m22.
        return vec3::make(std::atan2(-r.m23, r.m22), y, 0.0);
    }
    return vec3::make(std::atan2(r.m32, r.m33), y, std::atan2(r.m21, r.m11));
}

// The host's attitude angles of a rotation matrix as the host gives them
// (GetRotationMatrix): its matrix is Rz(z) Ry(y) Rx(x) transposed.
VECTOR3 hostAttitude(const MATRIX3& rotation) {
    MATRIX3 t;
    t.m11 = rotation.m11; t.m12 = rotation.m21; t.m13 = rotation.m31;
    t.m21 = rotation.m12; t.m22 = rotation.m22; t.m23 = rotation.m32;
    t.m31 = rotation.m13; t.m32 = rotation.m23; t.m33 = rotation.m33;
    return eulerAngles(t);
}

// Rows: the global frame's axes in the vessel's frame (the vessel's
// rotation into the global frame), each a double's rounding at any distance.
MATRIX3 vesselGlobalRotation(VESSEL* vessel) {
    VECTOR3 x, y, z;
    vesselGetGlobalAxesExact(vessel, &x, &y, &z);
    return rowsOf(x, y, z);
}

}  // namespace

void landedToFlight(VESSEL* vessel, VESSELSTATUS2& vs) {
    vs.arot = hostAttitude(vesselGlobalRotation(vessel));
    vs.vrot = vec3::make(0.0, 0.0, 0.0);
}

void putDownOnPoints(VESSEL* vessel, VESSELSTATUS2& vs, bool landed) {
    vs.arot = vec3::make(kNoLandedAttitude, 0.0, 0.0);
    vs.vrot = vec3::make(0.0, 0.0, 0.0);
    // A landed record has its place and heading already.
    if (landed) return;
    const OBJHANDLE self = vessel->GetHandle();
    double lng = 0.0, lat = 0.0, rad = 0.0, hdg = 0.0;
    oapiGetEquPos(self, &lng, &lat, &rad);
    oapiGetHeading(self, &hdg);
    vs.rbody = vessel->GetSurfaceRef();
    vs.surf_lng = lng;
    vs.surf_lat = lat;
    vs.surf_hdg = hdg;
}

