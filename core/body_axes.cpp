#include "body_axes.h"

#if !defined(QX_HOST_ABI)
#include "quarrix/exact_trig.h"
#endif
#include "quarrix/fpu_scope.h"
#include "vessel_out_params.h"

#if defined(QX_HOST_ABI)
// The host's compiler has no extended long double: the same computation,
// built by the compiler that has one (hostabi/ext_trig.cpp).
extern "C" void QX_CDECL qxhostabicossin(double a, double* c, double* s);
#endif

namespace {

// The collision module's frames are built on this short value of pi, and
// pi/2 is formed from it at each use; cos(pi/2) therefore stays a small
// non-zero term that the module's results carry.
const double kModulePi = 3.14159265358979;

struct CosSin {
    double c, s;
};

// The doubles nearest our extended-precision cosine and sine, the same bits
// on every target.
CosSin cossin(double a) {
#if defined(QX_HOST_ABI)
    CosSin r;
    qxhostabicossin(a, &r.c, &r.s);
    return r;
#else
    long double s, c;
    qxsincos(a, s, c);
    return {static_cast<double>(c), static_cast<double>(s)};
#endif
}

VECTOR3 sum(const VECTOR3& a, const VECTOR3& b) {
    VECTOR3 s;
    s.x = a.x + b.x;
    s.y = a.y + b.y;
    s.z = a.z + b.z;
    return s;
}

double magnitude(double v) { return v < 0.0 ? -v : v; }

// The power of two at or above the largest component of g, and at least 1:
// formed by doubling, which is exact on every target and in any precision.
// A position that is not finite gives 1 (the axes then come out not finite
// too, and the collision module takes no value of them).
double reach(const VECTOR3& g) {
    double m = magnitude(g.x);
    if (magnitude(g.y) > m) m = magnitude(g.y);
    if (magnitude(g.z) > m) m = magnitude(g.z);
    if (!(m <= 1e300)) return 1.0;
    double l = 1.0;
    while (l < m) l *= 2.0;
    return l;
}

VECTOR3 scaled(const VECTOR3& v, double s) {
    VECTOR3 r;
    r.x = v.x * s;
    r.y = v.y * s;
    r.z = v.z * s;
    return r;
}

// The global direction d in the vessel's frame, taken through the point
// g + l d and the vessel's own position's image origin, then divided by l.
VECTOR3 axisthrough(VESSEL* vessel, const VECTOR3& g, const VECTOR3& d, double l, const VECTOR3& origin) {
    const VECTOR3 beyond = vesselGlobal2Local(vessel, sum(g, scaled(d, l)));
    VECTOR3 r;
    r.x = (beyond.x - origin.x) / l;
    r.y = (beyond.y - origin.y) / l;
    r.z = (beyond.z - origin.z) / l;
    return r;
}

VECTOR3 globalPos(VESSEL* vessel) {
    VECTOR3 g;
    g.x = 0.0;
    g.y = 0.0;
    g.z = 0.0;
    vessel->GetGlobalPos(g);
    return g;
}

}  // namespace

void bodyEquToGlobal(OBJHANDLE body, double lat, double lng, double rad, VECTOR3* out) {
    const double obliquity = oapiGetPlanetObliquity(body);
    const double theta = oapiGetPlanetTheta(body);
    const double rotation = oapiGetPlanetCurrentRotation(body);
    // The trigonometry runs in long double: a host may call with the x87
    // unit at 53-bit precision. Its own functions above run as it set them.
    const ExtendedPrecisionScope fpu;

    // Body frame with the rotation axis second.
    const CosSin Lng = cossin(lng), Lat = cossin(lat);
    const double X = (Lng.c * Lat.c) * rad;
    const double Y = Lat.s * rad;
    const double Z = (Lng.s * Lat.c) * rad;

    const CosSin O = cossin(obliquity), T = cossin(theta), R = cossin(rotation);
    const double cO = O.c, sO = O.s;
    const double cT = T.c, sT = T.s;
    const double cR = R.c, sR = R.s;

    // Ry(theta) * Rx(obliquity) * Ry(rotation), multiplied out; each line is
    // evaluated in exactly this order, which fixes the rounding the
    // collision module sees.
    out->x = ((cT * cR) - cO * (sT * sR)) * X - (sO * sT) * Y - ((sT * cR) * cO + sR * cT) * Z;
    out->y = -(sO * sR) * X + cO * Y - (sO * cR) * Z;
    out->z = ((sR * cT) * cO + sT * cR) * X + (cO * (cT * cR) - sT * sR) * Z + (sO * cT) * Y;
}

void vesselEquToGlobal(VESSEL* vessel, double lat, double lng, double rad, VECTOR3* out) {
    bodyEquToGlobal(vessel->GetSurfaceRef(), lat, lng, rad, out);
}

void QX_CDECL bodyGetAxes(OBJHANDLE body, VECTOR3* lng0, VECTOR3* lng90, VECTOR3* pole) {
    VECTOR3 e90, e0, p;
    bodyEquToGlobal(body, 0.0, kModulePi * 0.5, 1.0, &e90);
    bodyEquToGlobal(body, 0.0, 0.0, 1.0, &e0);
    bodyEquToGlobal(body, kModulePi * 0.5, 0.0, 1.0, &p);
    *lng0 = e0;
    *lng90 = e90;
    *pole = p;
}

void QX_CDECL vesselGetBodyAxes(VESSEL* vessel, VECTOR3* lng0, VECTOR3* lng90, VECTOR3* pole) {
    const VECTOR3 g = globalPos(vessel);
    VECTOR3 d1, d0, dp;
    vesselEquToGlobal(vessel, 0.0, kModulePi * 0.5, 1.0, &d1);
    vesselEquToGlobal(vessel, 0.0, 0.0, 1.0, &d0);
    vesselEquToGlobal(vessel, kModulePi * 0.5, 0.0, 1.0, &dp);
    // The host turns only points into the vessel's frame, and subtracts the
    // vessel's position from them: a unit direction added to a position some
    // 1.5e11 m out (where the host has planets) would be rounded to 1.5e-5.
    // Each axis goes through the point g + L d instead, L the power of two
    // at or above the position's largest component, and comes back divided
    // by L: every sum then rounds to the same relative 1e-16 at any
    // distance, and scaling by a power of two rounds nothing.
    const double scale = reach(g);
    const VECTOR3 origin = vesselGlobal2Local(vessel, g);
    *lng0 = axisthrough(vessel, g, d0, scale, origin);
    *lng90 = axisthrough(vessel, g, d1, scale, origin);
    *pole = axisthrough(vessel, g, dp, scale, origin);
}

void QX_CDECL vesselGetGlobalAxes(VESSEL* vessel, VECTOR3* x, VECTOR3* y, VECTOR3* z) {
    const VECTOR3 g = globalPos(vessel);
    VECTOR3 gx = g, gy = g, gz = g;
    gx.x = g.x + 1.0;
    gy.y = g.y + 1.0;
    gz.z = g.z + 1.0;
    *x = vesselGlobal2Local(vessel, gx);
    *y = vesselGlobal2Local(vessel, gy);
    *z = vesselGlobal2Local(vessel, gz);
}

void vesselGetGlobalAxesExact(VESSEL* vessel, VECTOR3* x, VECTOR3* y, VECTOR3* z) {
    const VECTOR3 g = globalPos(vessel);
    VECTOR3 ex, ey, ez;
    ex.x = 1.0; ex.y = 0.0; ex.z = 0.0;
    ey.x = 0.0; ey.y = 1.0; ey.z = 0.0;
    ez.x = 0.0; ez.y = 0.0; ez.z = 1.0;
    // As the body's axes above: through points L out, L a power of two.
    const double scale = reach(g);
    const VECTOR3 origin = vesselGlobal2Local(vessel, g);
    *x = axisthrough(vessel, g, ex, scale, origin);
    *y = axisthrough(vessel, g, ey, scale, origin);
    *z = axisthrough(vessel, g, ez, scale, origin);
}
