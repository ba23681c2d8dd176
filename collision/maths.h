// Vector, spherical and matrix operations shared by the registries, the
// elevation query, the solver and the terrain API. Pure functions: each
// reads all of its inputs before it writes its result, so a result may be
// stored over an input. Intermediates are carried in extended precision
// (long double, x87) and each stored component is rounded to double once.
#pragma once

#include <cmath>

#include "quarrix/host_types.h"
#include "quarrix/vec3.h"

// Vectors shorter than this are no direction: vecnorm leaves them as they are.
constexpr double kShortestNormed = 1e-05;
// Stored values closer than this are the same: vecequal's tolerance per
// component, and the slack on the grid's bands and on touching.
constexpr double kSameValue = 1e-05;
// How far a push-out lifts a sunken vessel beyond the terrain, so that the
// next step finds it resting, not sunk.
constexpr double kPushOutMargin = 1e-05;

// Nothing that is not finite may reach the host: the solver and the terrain
// API test every value they would hand on.
inline bool allfinite(double v) { return std::isfinite(v); }
inline bool allfinite(const VECTOR3& v) { return allfinite(v.x) && allfinite(v.y) && allfinite(v.z); }
inline bool allfinite(const VECTOR3 (&v)[3]) { return allfinite(v[0]) && allfinite(v[1]) && allfinite(v[2]); }

double max3(double a, double b, double c);
double veclen(const VECTOR3& v);
VECTOR3 vecnorm(const VECTOR3& v);
bool vecequal(const VECTOR3& a, const VECTOR3& b);
VECTOR3 vecscale(const VECTOR3& v, double s);
VECTOR3 vecadd(const VECTOR3& a, const VECTOR3& b);
VECTOR3 vecsub(const VECTOR3& a, const VECTOR3& b);
// In double, as the slope of the ground and the probe's normal are formed.
inline double vecdot(const VECTOR3& a, const VECTOR3& b) { return vec3::dot(a, b); }
inline VECTOR3 veccross(const VECTOR3& a, const VECTOR3& b) { return vec3::cross(a, b); }
// v becomes (latitude, longitude, |v| - r0), body-fixed frame.
void cart2sph(VECTOR3& v, double r0);
VECTOR3 sph2cart(double lat, double lng, double r);
// Snaps each component to the nearest multiple of g, ties to even.
void vecquant(VECTOR3& v, double g);
// The grid point among the eight corners of v's grid cell that lies nearest
// the plane n . X = d (n unit), the nearest to v among equally near ones: a
// point snapped so stays on the plane it was made on within a fraction of
// the grid, where each component rounded on its own may leave it a grid
// step's worth off along n. Left as it is where vecquant would leave it.
void vecquantonplane(VECTOR3& v, double g, const VECTOR3& n, double d);
// A grid point within tol of the plane n . X = d (n unit) where one lies
// within reach grid steps of v along the two axes the plane is least steep
// across (the third follows the plane): the first ring of steps around v
// that has one gives it, the nearest the plane there; else the nearest the
// plane within reach. The corners of a point's grid cell lie up to a grid
// step's worth apart along n; over a few steps some lie far nearer it.
void vecgridonplane(VECTOR3& v, double g, const VECTOR3& n, double d, int reach, double tol);
// v.x * row 0 + v.y * row 1 + v.z * row 2.
VECTOR3 matvec(const VECTOR3& v, const MATRIX3& m);
MATRIX3 mattrans(const MATRIX3& m);

// Rounds p to the nearest integer, ties to even, into n (a whole number held
// as a long double). False, leaving n as it was, when p is not finite or the
// integer does not fit a signed 64-bit integer.
bool roundtosteps(long double p, long double& n);
