// Small vector and matrix helpers of the stand-in, all in double: the
// vector operations are the shared ones (quarrix/vec3.h).
#pragma once

#include <cmath>

#include "quarrix/host_types.h"
#include "quarrix/vec3.h"

namespace qxhost {
namespace detail {

inline VECTOR3 vec(double x, double y, double z) { return VECTOR3{x, y, z}; }
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) { return vec3::add(a, b); }
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) { return vec3::sub(a, b); }
// The scalar stands on the right only; there is no overload for a scalar on the left.
inline VECTOR3 operator*(const VECTOR3& a, double s) { return vec3::scale(a, s); }
using vec3::cross;
using vec3::dot;
using vec3::length;
// A vector without length stays as it is.
inline VECTOR3 unit(const VECTOR3& a) { return vec3::unit(a, a); }
// One NaN or infinite component is enough to make the result false.
inline bool finite(const VECTOR3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Takes the elements row by row: a, b, c form the first row.
inline MATRIX3 mat(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return MATRIX3{a, b, c, d, e, f, g, h, i};
}
inline MATRIX3 identity() { return mat(1, 0, 0, 0, 1, 0, 0, 0, 1); }

// Each component is one row of m times v, so multiplying by (1, 0, 0) picks out the first column.
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
    return vec(m.m11 * v.x + m.m12 * v.y + m.m13 * v.z,
               m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
               m.m31 * v.x + m.m32 * v.y + m.m33 * v.z);
}
// m^T v
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
    // For a rotation matrix the transpose is the inverse, so this undoes mul. With rows (0, -1,
    // 0), (1, 0, 0), (0, 0, 1), mul turns (1, 0, 0) into (0, 1, 0), and this turns it back.
    return vec(m.m11 * v.x + m.m21 * v.y + m.m31 * v.z,
               m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
               m.m13 * v.x + m.m23 * v.y + m.m33 * v.z);
}
// The order matters: applied to a vector, the product acts as b first and then a.
inline MATRIX3 mul(const MATRIX3& a, const MATRIX3& b) {
    return mat(a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31,
               a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
               a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33,
               a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
               a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32,
               a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
               a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31,
               a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
               a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33);
}
inline MATRIX3 transpose(const MATRIX3& m) {
    return mat(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}
// The matrix whose columns are a, b, c.
inline MATRIX3 columns(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
    // The arguments are interleaved because mat expects rows, so the first row collects the three
    // x components.
    return mat(a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z);
}

}  // namespace detail
}  // namespace qxhost
