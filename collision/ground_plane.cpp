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
    // The heading the host keeps: +z seen from above.
    VECTOR3 f = minus(z, scaled(up, vecdot(z, up)));
    const double flen = norm(f);
    if (!(flen > 1e-9)) return false;
    f = scaled(f, 1.0 / flen);
    // At rest +z lies in the vertical plane of f and up, at its own angle
    // to the own plane: w = a f + b up, unit, with w . ground = z . own.
    const double c = vecdot(z, own);
    const double fa = vecdot(f, ground), ga = vecdot(up, ground);
    const double rho = std::hypot(fa, ga);
    if (!(rho > 0.0) || !(std::fabs(c) <= rho)) return false;
    const double psi = std::atan2(ga, fa), spread = std::acos(c / rho);
    // Of the two turns, the one that keeps +z facing the same way and turns
    // it least from where it is.
    const double a0 = vecdot(z, f), b0 = vecdot(z, up);
    bool found = false;
    double best = 0.0, a = 0.0, b = 0.0;
    for (double phi : {psi + spread, psi - spread}) {
        const double ca = std::cos(phi), sb = std::sin(phi);
        if (!(ca > 0.0)) continue;
        const double gap = (ca - a0) * (ca - a0) + (sb - b0) * (sb - b0);
        if (!found || gap < best) {
            found = true;
            best = gap;
            a = ca;
            b = sb;
        }
    }
    if (!found) return false;
    const VECTOR3 w = plus(scaled(f, a), scaled(up, b));
    // The turn takes (own, e, own x e) of the vessel to (ground, e', ground x e').
    VECTOR3 e = minus(z, scaled(own, c));
    VECTOR3 e2 = minus(w, scaled(ground, c));
    const double el = norm(e), e2l = norm(e2);
    if (!(el > 1e-9) || !(e2l > 1e-9)) return false;
    e = scaled(e, 1.0 / el);
    e2 = scaled(e2, 1.0 / e2l);
    const VECTOR3 s = veccross(own, e), s2 = veccross(ground, e2);
    out = plus(plus(scaled(own, vecdot(ground, up)), scaled(e, vecdot(e2, up))), scaled(s, vecdot(s2, up)));
    const double ol = norm(out);
    if (!(ol > 0.5)) return false;
    out = scaled(out, 1.0 / ol);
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
