// Plain vector arithmetic in double, for every part that works with the
// host's vectors outside the collision module's extended-precision maths:
// the host stand-in, the runner, the display, the tests. Each operation is
// written out once, so that all of them round alike.
#pragma once

#include <cmath>

#include "quarrix/host_types.h"

namespace vec3 {

inline VECTOR3 make(double x, double y, double z) {
    VECTOR3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

inline VECTOR3 add(const VECTOR3& a, const VECTOR3& b) { return VECTOR3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 sub(const VECTOR3& a, const VECTOR3& b) { return VECTOR3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 scale(const VECTOR3& a, double s) { return VECTOR3{a.x * s, a.y * s, a.z * s}; }
inline double dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VECTOR3 cross(const VECTOR3& a, const VECTOR3& b) {
    return VECTOR3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const VECTOR3& a) { return std::sqrt(dot(a, a)); }
// a scaled to length 1; fallback where a has no length (zero, or not finite).
inline VECTOR3 unit(const VECTOR3& a, const VECTOR3& fallback) {
    const double l = vec3::length(a);
    return l > 0 ? scale(a, 1.0 / l) : fallback;
}

}  // namespace vec3
