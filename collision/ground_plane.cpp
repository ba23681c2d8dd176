#include "ground_plane.h"

#include <cmath>
#include <initializer_list>

#include "maths.h"
#include "quarrix/vec3.h"

namespace {

// In double, as the plane and the turn are formed (quarrix/vec3.h).
double norm(const VECTOR3& v) { return vec3::length(v); }
VECTOR3 scaled(const VECTOR3& v, double s) { return vec3::scale(v, s); }
VECTOR3 plus(const VECTOR3& a, const VECTOR3& b) { return vec3::add(a, b); }
VECTOR3 minus(const VECTOR3& a, const VECTOR3& b) { return vec3::sub(a, b); }

}  // namespace

bool planethrough(const VECTOR3 (&g)[3], const VECTOR3& up, GroundPlane& out) {
    const VECTOR3 e1 = minus(g[1], g[0]), e2 = minus(g[2], g[0]);
    VECTOR3 n = veccross(e1, e2);
    const double len = norm(n);
    // A triangle whose area vanishes against its sides lies on a line.
    if (!(len > 1e-9 * norm(e1) * norm(e2)) || !allfinite(n)) return false;
    n = scaled(n, 1.0 / len);
    if (vecdot(n, up) < 0.0) n = scaled(n, -1.0);
    // Through the points' centroid, so that none of them counts more.
    const VECTOR3 c = scaled(plus(plus(g[0], g[1]), g[2]), 1.0 / 3.0);
    out = {n, vecdot(n, c)};
    return allfinite(out.n) && allfinite(out.d);
}

GroundPlane levelplane(const VECTOR3 (&g)[3], const double (&h)[3], const VECTOR3& up) {
    int top = 0;
    for (int k = 1; k < 3; ++k) {
        if (h[k] > h[top]) top = k;
    }
    return {up, vecdot(up, g[top])};
}

double planeseparation(const GroundPlane& a, const GroundPlane& b, const VECTOR3 (&g)[3]) {
    double most = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double len = norm(g[k]);
        if (!(len > 0.0)) return INFINITY;
        const VECTOR3 u = scaled(g[k], 1.0 / len);
        // Each plane's distance from the centre along the radial through g.
        const double ca = vecdot(a.n, u), cb = vecdot(b.n, u);
        const double off = std::fabs((a.d - len * ca) / ca - (b.d - len * cb) / cb);
        // Not a number (a plane square to the radial) compares as far apart.
        if (!(off <= most)) most = off;
    }
    return most;
}

bool ownnormal(const VECTOR3 (&base)[3], VECTOR3& out) {
    const VECTOR3 e1 = minus(base[1], base[0]), e2 = minus(base[2], base[0]);
    VECTOR3 n = veccross(e1, e2);
    const double len = norm(n);
    if (!(len > 1e-9 * norm(e1) * norm(e2))) return false;
    n = scaled(n, 1.0 / len);
    // As the host takes it: the +y side, and for a plane standing on edge in
    // the vessel frame the side away from the origin.
    if (n.y < 0.0 || (n.y == 0.0 && vecdot(n, base[0]) > 0.0)) n = scaled(n, -1.0);
    out = n;
    return allfinite(out);
}

bool restingup(const VECTOR3& own, const VECTOR3& ground, const VECTOR3& up, VECTOR3& out) {
    const VECTOR3 z{0.0, 0.0, 1.0};
    // The heading the host lands it on: +z seen from above.
    VECTOR3 f = minus(z, scaled(up, vecdot(z, up)));
    const double flen = norm(f);
    if (!(flen > 1e-9)) return false;
    f = scaled(f, 1.0 / flen);
    // Set upright on it, the vessel's axes are the horizon's (x, up, f): own
    // keeps its components there, and the ground's normal has g.
    const VECTOR3 x = veccross(up, f);
    const VECTOR3 g{vecdot(ground, x), vecdot(ground, up), vecdot(ground, f)};
    // The smallest rotation taking the rest normal to up turns about a level
    // axis k and keeps what lies along it: own . k = g . k, so k is square to
    // the level part of own - g, and the turn, in the vertical plane through
    // h = the level direction square to k, takes own's part there to g's.
    VECTOR3 h{own.x - g.x, 0.0, own.z - g.z};
    if (!(norm(h) > 1e-12)) h = {g.x, 0.0, g.z};
    if (!(norm(h) > 1e-12)) h = {1.0, 0.0, 0.0};
    h = scaled(h, 1.0 / norm(h));
    const double turn = std::atan2(vecdot(own, h), own.y) - std::atan2(vecdot(g, h), g.y);
    out = {std::sin(turn) * h.x, std::cos(turn), std::sin(turn) * h.z};
    return allfinite(out);
}

double restaltitude(const GroundPlane& p, const VECTOR3& radial, double radius, double above) {
    const double cosine = vecdot(p.n, radial);
    if (!(cosine > 0.0)) return NAN;
    // n . ((radius + alt) radial) = d + above, formed from the small
    // difference d - radius cos so that the radius does not swamp it.
    return ((p.d - radius * cosine) + above) / cosine;
}

void restpoints(const VECTOR3 (&base)[3], const VECTOR3& rest, double alt, VECTOR3 (&p)[3]) {
    for (int k = 0; k < 3; ++k) p[k] = minus(base[k], scaled(rest, vecdot(rest, base[k]) + alt));
}

void glidepoints(const VECTOR3 (&base)[3], const double (&h)[3], const VECTOR3& rest, const VECTOR3& now,
                 double reach, VECTOR3 (&p)[3]) {
    // Within the plane, deeper along now fastest along now's part in it.
    VECTOR3 glide = minus(now, scaled(rest, vecdot(now, rest)));
    const double off = norm(glide);
    if (!(off > 1e-6)) return;
    glide = scaled(glide, 1.0 / off);
    for (int k = 0; k < 3; ++k) {
        const double rise = (vecdot(now, base[k]) + h[k]) - vecdot(now, p[k]);
        const double along = rise / off;
        if (!(std::fabs(along) <= reach)) continue;
        p[k] = plus(p[k], scaled(glide, along));
    }
}
