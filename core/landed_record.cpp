#include "landed_record.h"

#include <cmath>

#include "body_axes.h"
#include "host_elevation.h"
#include "vessel_status.h"

namespace {

MATRIX3 rowsOf(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
    MATRIX3 m;
    m.m11 = a.x; m.m12 = a.y; m.m13 = a.z;
    m.m21 = b.x; m.m22 = b.y; m.m23 = b.z;
    m.m31 = c.x; m.m32 = c.y; m.m33 = c.z;
    return m;
}

// a^T b: the rotation into a's frame of what b turns into the global one.
MATRIX3 transposeTimes(const MATRIX3& a, const MATRIX3& b) {
    const double A[3][3] = {{a.m11, a.m12, a.m13}, {a.m21, a.m22, a.m23}, {a.m31, a.m32, a.m33}};
    const double B[3][3] = {{b.m11, b.m12, b.m13}, {b.m21, b.m22, b.m23}, {b.m31, b.m32, b.m33}};
    double C[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) C[i][j] = A[0][i] * B[0][j] + A[1][i] * B[1][j] + A[2][i] * B[2][j];
    }
    MATRIX3 m;
    m.m11 = C[0][0]; m.m12 = C[0][1]; m.m13 = C[0][2];
    m.m21 = C[1][0]; m.m22 = C[1][1]; m.m23 = C[1][2];
    m.m31 = C[2][0]; m.m32 = C[2][1]; m.m33 = C[2][2];
    return m;
}

VECTOR3 vec(double x, double y, double z) {
    VECTOR3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

}  // namespace

VECTOR3 eulerAngles(const MATRIX3& r) {
    // r.m31 = -sin y; asin through atan2, which every build has.
    double s = -r.m31;
    if (s > 1.0) s = 1.0;
    if (s < -1.0) s = -1.0;
    const double y = std::atan2(s, std::sqrt((1.0 - s) * (1.0 + s)));
    if (1.0 - (s < 0 ? -s : s) < 1e-12) {
        // cos y = 0: only x - z (or x + z) shows, in m12 and m22.
        return vec(std::atan2(-r.m23, r.m22), y, 0.0);
    }
    return vec(std::atan2(r.m32, r.m33), y, std::atan2(r.m21, r.m11));
}

VECTOR3 hostAttitude(const MATRIX3& rotation) {
    MATRIX3 t;
    t.m11 = rotation.m11; t.m12 = rotation.m21; t.m13 = rotation.m31;
    t.m21 = rotation.m12; t.m22 = rotation.m22; t.m23 = rotation.m32;
    t.m31 = rotation.m13; t.m32 = rotation.m23; t.m33 = rotation.m33;
    return eulerAngles(t);
}

MATRIX3 vesselGlobalRotation(VESSEL* vessel) {
    VECTOR3 x, y, z;
    vesselGetGlobalAxesExact(vessel, &x, &y, &z);
    return rowsOf(x, y, z);
}

void landedToFlight(VESSEL* vessel, VESSELSTATUS2& vs) {
    vs.arot = hostAttitude(vesselGlobalRotation(vessel));
    vs.vrot = vec(0.0, 0.0, 0.0);
}

void flightToLanded(VESSEL* vessel, VESSELSTATUS2& vs) {
    const OBJHANDLE self = vessel->GetHandle();
    const OBJHANDLE body = vessel->GetSurfaceRef();
    MATRIX3 bodyRot;
    oapiGetRotationMatrix(body, &bodyRot);
    // The vessel's rotation into the body's frame: bodyRot^T times its global one.
    vs.arot = hostAttitude(transposeTimes(bodyRot, vesselGlobalRotation(vessel)));
    double alt = 0.0, lng = 0.0, lat = 0.0, rad = 0.0, hdg = 0.0;
    oapiGetAltitude(self, &alt);
    oapiGetEquPos(self, &lng, &lat, &rad);
    oapiGetHeading(self, &hdg);
    // Over the host's surface: its own terrain there on the later hosts.
    const HostSurfaceElevation elevation = hostElevation();
    if (elevation != nullptr) {
        const double e = elevation(body, lng, lat);
        if (std::isfinite(e) && e != 0.0) alt -= e;
    }
    vs.vrot = vec(alt, 0.0, 0.0);
    vs.rbody = body;
    vs.surf_lng = lng;
    vs.surf_lat = lat;
    vs.surf_hdg = hdg;
}
