#include "maths.h"

#include <cmath>
#include <cstdlib>

#include "quarrix/exact_trig.h"

// Every operation works in long double (the x87 80-bit format on our targets)
// and rounds each result component to double once, where it is stored.
namespace {

typedef long double ext;

inline double stored(ext v) { return static_cast<double>(v); }

}  // namespace

bool roundtosteps(long double p, long double& n) {
    // rint follows the current rounding mode: to nearest, ties to even, as
    // every entry of the module sets it. The whole number stays a long double:
    // every signed 64-bit integer is exact in it, and converting to an integer
    // type would cost two x87 control-word changes per call.
    if (!std::isfinite(p)) return false;
    const ext r = std::rint(p);
    if (!(r >= -0x1p63L && r < 0x1p63L)) return false;
    // Adding zero turns a rounded -0 into +0, as an integer would come back.
    n = r + 0.0L;
    return true;
}

double max3(double a, double b, double c) {
    const double t = c > b ? c : b;
    return a > t ? a : t;
}

double veclen(const VECTOR3& v) {
    const ext x = v.x, y = v.y, z = v.z;
    return stored(std::sqrt((x * x + y * y) + z * z));
}

VECTOR3 vecnorm(const VECTOR3& v) {
    // Divides by the length as veclen rounds it, not by the extended one.
    const double len = veclen(v);
    if (!(std::fabs(len) >= kShortestNormed)) return v;
    const ext l = len;
    return {stored(v.x / l), stored(v.y / l), stored(v.z / l)};
}

bool vecequal(const VECTOR3& a, const VECTOR3& b) {
    const ext e = kSameValue;
    if (!(std::fabs(static_cast<ext>(a.x) - b.x) < e)) return false;
    if (!(std::fabs(static_cast<ext>(a.y) - b.y) < e)) return false;
    return std::fabs(static_cast<ext>(a.z) - b.z) < e;
}

VECTOR3 vecscale(const VECTOR3& v, double s) {
    const ext k = s;
    return {stored(v.x * k), stored(v.y * k), stored(v.z * k)};
}

VECTOR3 vecadd(const VECTOR3& a, const VECTOR3& b) {
    return {stored(static_cast<ext>(a.x) + b.x), stored(static_cast<ext>(a.y) + b.y),
            stored(static_cast<ext>(a.z) + b.z)};
}

VECTOR3 vecsub(const VECTOR3& a, const VECTOR3& b) {
    return {stored(static_cast<ext>(a.x) - b.x), stored(static_cast<ext>(a.y) - b.y),
            stored(static_cast<ext>(a.z) - b.z)};
}

void cart2sph(VECTOR3& v, double r0) {
    const ext x = v.x, y = v.y, z = v.z;
    const ext planar = x * x + y * y;
    const ext lat = qxatan2(z, std::sqrt(planar));
    const ext lng = qxatan2(y, x);
    const ext rad = std::sqrt(planar + z * z) - r0;
    v = {stored(lat), stored(lng), stored(rad)};
}

VECTOR3 sph2cart(double lat, double lng, double r) {
    // cos(lat) * r stays extended until it meets cos(lng) and sin(lng).
    ext slat, clat, slng, clng;
    qxsincos(lat, slat, clat);
    qxsincos(lng, slng, clng);
    const ext ring = clat * r;
    return {stored(ring * clng), stored(ring * slng), stored(slat * r)};
}

void vecquant(VECTOR3& v, double g) {
    // k is rounded to double first (exactly 10 for the grid 0.1), so a double
    // just below a half-step, such as the one nearest 0.35, stays below it.
    const double k = stored(1.0L / g);
    const ext kk = k;
    double* c[3] = {&v.x, &v.y, &v.z};
    for (double* comp : c) {
        ext n;
        // A component too large for the grid, or not finite, is left as it is.
        if (roundtosteps(*comp * kk, n)) *comp = stored(n / kk);
    }
}

void vecquantonplane(VECTOR3& v, double g, const VECTOR3& n, double d) {
    const double k = stored(1.0L / g);
    const ext kk = k;
    const double c[3] = {v.x, v.y, v.z};
    ext lo[3];
    for (int i = 0; i < 3; ++i) {
        ext r;
        if (!roundtosteps(c[i] * kk, r)) return;
        // The lower corner of the cell: the rounded step, or the one below.
        lo[i] = (static_cast<ext>(c[i]) * kk < r) ? r - 1.0L : r;
    }
    const ext nn[3] = {n.x, n.y, n.z};
    double best[3] = {v.x, v.y, v.z};
    ext bestoff = 0.0L, bestdist = 0.0L;
    bool found = false;
    for (int corner = 0; corner < 8; ++corner) {
        double q[3];
        ext off = -static_cast<ext>(d), dist = 0.0L;
        for (int i = 0; i < 3; ++i) {
            q[i] = stored((lo[i] + ((corner >> i) & 1)) / kk);
            off += nn[i] * q[i];
            dist += (static_cast<ext>(q[i]) - c[i]) * (static_cast<ext>(q[i]) - c[i]);
        }
        off = off < 0 ? -off : off;
        if (!found || off < bestoff || (off == bestoff && dist < bestdist)) {
            found = true;
            bestoff = off;
            bestdist = dist;
            for (int i = 0; i < 3; ++i) best[i] = q[i];
        }
    }
    v = {best[0], best[1], best[2]};
}

void vecgridonplane(VECTOR3& v, double g, const VECTOR3& n, double d, int reach, double tol) {
    const double k = stored(1.0L / g);
    const ext kk = k;
    const double c[3] = {v.x, v.y, v.z};
    const ext nn[3] = {n.x, n.y, n.z};
    // The axis the plane is steepest across takes what the plane gives
    // there; the other two step through the grid around v.
    int a = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(static_cast<double>(nn[i])) > std::fabs(static_cast<double>(nn[a]))) a = i;
    }
    if (!(std::fabs(static_cast<double>(nn[a])) > 0.0)) return;
    const int b = (a + 1) % 3, e = (a + 2) % 3;
    ext mb, me;
    if (!roundtosteps(c[b] * kk, mb) || !roundtosteps(c[e] * kk, me)) return;
    double best[3] = {v.x, v.y, v.z};
    ext bestoff = 0.0L, bestdist = 0.0L;
    bool found = false;
    for (int r = 0; r <= reach && !(found && bestoff <= tol); ++r) {
        for (int i = -r; i <= r; ++i) {
            for (int j = -r; j <= r; ++j) {
                if (std::abs(i) != r && std::abs(j) != r) continue;
                double q[3];
                q[b] = stored((mb + i) / kk);
                q[e] = stored((me + j) / kk);
                ext ma;
                if (!roundtosteps((static_cast<ext>(d) - nn[b] * q[b] - nn[e] * q[e]) / nn[a] * kk, ma)) continue;
                q[a] = stored(ma / kk);
                ext off = nn[0] * q[0] + nn[1] * q[1] + nn[2] * q[2] - d, dist = 0.0L;
                off = off < 0 ? -off : off;
                for (int m = 0; m < 3; ++m) dist += (static_cast<ext>(q[m]) - c[m]) * (static_cast<ext>(q[m]) - c[m]);
                if (!found || off < bestoff || (off == bestoff && dist < bestdist)) {
                    found = true;
                    bestoff = off;
                    bestdist = dist;
                    for (int m = 0; m < 3; ++m) best[m] = q[m];
                }
            }
        }
    }
    v = {best[0], best[1], best[2]};
}

VECTOR3 matvec(const VECTOR3& v, const MATRIX3& m) {
    const ext x = v.x, y = v.y, z = v.z;
    return {stored((m.m11 * x + m.m21 * y) + m.m31 * z),
            stored((m.m12 * x + m.m22 * y) + m.m32 * z),
            stored((m.m13 * x + m.m23 * y) + m.m33 * z)};
}

MATRIX3 mattrans(const MATRIX3& m) {
    return {m.m11, m.m21, m.m31,
            m.m12, m.m22, m.m32,
            m.m13, m.m23, m.m33};
}
