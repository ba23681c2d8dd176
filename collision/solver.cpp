// The per-step terrain contact solver: rests every vessel on the focus
// vessel's body on the terrain by moving its touchdown points down by the
// terrain height, enlarging its size to match, pushing a sunken vessel back
// out, and recording its altitude above the terrain.
//
// Nothing that is not finite is handed to the host: a vessel whose inputs or
// results are not finite keeps its last good values for that step (its entry
// is then not valid), and an update that would carry such a value is left
// out whole, to be tried again at the next step.
//
// On sloped ground the host rests the vessel tilted, on the plane of its
// points: the points are put where that plane holds the vessel's own
// points on the terrain, and a vessel at rest keeps them while the heights
// under it stay within a grid step.
#include "solver.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contact_state.h"
#include "elevation.h"
#include "maths.h"
#include "oapi.h"
#include "qxvar.h"
#include "registry.h"

namespace {

// The heights are ignored where the vessel's underside is this far above them.
constexpr double kLiftoffMargin = 5.0;

// How far from square to the plane of the points last applied the host's
// down direction may be for the vessel to count as resting on them: well
// above rounding, well below any tilt that a grid step gives.
constexpr double kRestingTolerance = 1e-6;

MATRIX3 rows(const VECTOR3 (&r)[3]) {
    return {r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z};
}

// The push-out offset: d metres along the direction from the body centre to
// the vessel.
VECTOR3 pushoffset(OBJHANDLE vessel, OBJHANDLE body, double d) {
    VECTOR3 gV{0, 0, 0}, gB{0, 0, 0};
    oapi.oapiGetGlobalPos(vessel, &gV);
    oapi.oapiGetGlobalPos(body, &gB);
    return vecscale(vecnorm(vecsub(gV, gB)), d);
}

// Moves the vessel by w through the interface the host gives for its handle
// at that moment; a handle without one is not moved.
void shiftvessel(OBJHANDLE vessel, const VECTOR3& w) {
    VESSEL* iface = oapi.oapiGetVesselInterface(vessel);
    if (iface) oapi.vesselShiftRpos(iface, w.x, w.y, w.z);
}

// Clamps a height to the centre of gravity's depth when asked to.
double clampheight(double h, double cog) {
    if (cogclamp && -cog > h) h = -cog;
    return h;
}

// Every entry's terrain values stop being current when a step starts; the
// step marks the ones it computes.
void clearvalid() {
    for (int32_t i = 0; i < VesselCount; ++i) VesselRegistry[static_cast<std::size_t>(i)].valid = false;
}

// The working values of one vessel in one step.
struct Contact {
    OBJHANDLE hV = nullptr;
    OBJHANDLE body = nullptr;
    VESSEL* iface = nullptr;
    vstyp* e = nullptr;
    pstyp* b = nullptr;
    int32_t bodyIdx = -1;
    double lng = 0.0, lat = 0.0, alt = 0.0;
    VECTOR3 down{0, 0, 0};   // toward the body centre, vessel frame, as the host has the vessel now
    double h[3] = {0, 0, 0};  // terrain under the points, then the heights they move by
    double rawh[3] = {0, 0, 0};      // terrain under the points as asked, for the contact state
    PointPlace points[3] = {};       // where each own point lies, for the contact state
    double hmax = 0.0;
    double push = 0.0;
    VECTOR3 p[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double size = 0.0;
};

// On the focus vessel's body, and not the vessel standing for the planet. The
// host's vessel functions take the interface as given, so a null one never
// goes back to them: without a focus vessel there is no focus body, and a
// handle without an interface is no vessel the host can move.
bool onfocusbody(Contact& c, NameBuffer& bodybuf, std::string_view& bodyname) {
    NameBuffer focusbuf, vesselbuf;
    VESSEL* focus = oapi.oapiGetFocusInterface();
    if (!focus) return false;
    OBJHANDLE fb = oapi.vesselGetSurfaceRef(focus);
    std::string_view focusname = readname(fb, focusbuf);

    c.iface = oapi.oapiGetVesselInterface(c.hV);
    if (!c.iface) return false;
    c.body = oapi.vesselGetSurfaceRef(c.iface);
    bodyname = readname(c.body, bodybuf);
    if (bodyname != focusname) return false;
    return readname(c.hV, vesselbuf) != kPlanetName;
}

// The vessel and its body get entries on first sight; a vessel with terrain
// contact off goes no further.
bool registered(Contact& c, std::string_view bodyname) {
    registervessel(c.hV, false);
    c.bodyIdx = bodyindex(bodyname);
    const int32_t vesIdx = vesselindex(c.hV);
    if (c.bodyIdx < 0 || vesIdx < 0) return false;
    // No registration happens past this point, so the entries stay in place.
    c.e = &VesselRegistry[static_cast<std::size_t>(vesIdx)];
    c.b = &BodyRegistry[static_cast<std::size_t>(c.bodyIdx)];
    return c.e->collide;
}

// Where the vessel is, which way is down, and the body's axes; nothing of it
// is kept unless all of it is finite.
bool readhost(Contact& c) {
    double rad = 0.0;
    oapi.oapiGetEquPos(c.hV, &c.lng, &c.lat, &rad);
    oapi.oapiGetAltitude(c.hV, &c.alt);

    VECTOR3 gV{0, 0, 0}, gB{0, 0, 0};
    oapi.oapiGetGlobalPos(c.hV, &gV);
    oapi.oapiGetGlobalPos(c.body, &gB);
    const VECTOR3 u = vecnorm(vecsub(gB, gV));
    c.down = oapi.vesselGlobal2Local(c.iface, vecadd(u, gV));

    VECTOR3 ga[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.bodyGetAxes(c.body, &ga[0], &ga[1], &ga[2]);
    VECTOR3 va[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.vesselGetBodyAxes(c.iface, &va[0], &va[1], &va[2]);

    const vstyp& e = *c.e;
    const bool inputsfinite = allfinite(c.lng) && allfinite(c.lat) && allfinite(c.alt) && allfinite(e.cogelev) &&
                              allfinite(gV) && allfinite(gB) && allfinite(c.down) && allfinite(ga) &&
                              allfinite(va) && allfinite(e.basetd);
    if (!inputsfinite) return false;
    c.b->gaxes = rows(ga);
    c.b->vaxes = mattrans(rows(va));
    return true;
}

// The terrain under each of the vessel's own points, asked at the vessel's
// altitude.
bool heightsunder(Contact& c) {
    const VECTOR3 P = sph2cart(c.lat, c.lng, c.b->radius + c.alt);
    if (!allfinite(P)) return false;
    c.e->body = c.bodyIdx;
    for (int k = 0; k < 3; ++k) {
        VECTOR3 s = vecadd(matvec(c.e->basetd[k], c.b->vaxes), P);
        if (!allfinite(s)) return false;
        cart2sph(s, 1.0);
        c.h[k] = getelevation(c.bodyIdx, false, s.y, s.x, c.alt);
        if (!allfinite(c.h[k])) return false;
        c.rawh[k] = c.h[k];
        // cart2sph left the distance from the centre less 1 in s.z.
        c.points[k] = {s.x, s.y, (s.z + 1.0) - c.b->radius};
    }
    return true;
}

// The heights the points move by, the push-out, and the altitudes recorded.
// The vessel is clear of the terrain only when its underside is more than
// the margin above the highest terrain under it: judged point by point, a
// vessel on a slope had its downhill point taken as clear and left unmoved
// while the others moved, and sank by the hill's height under that point.
bool settle(Contact& c) {
    vstyp& e = *c.e;
    const double cog = e.cogelev;
    double hmax = max3(c.h[2], c.h[1], c.h[0]);
    if (!tiltenable || !e.tilt) c.h[0] = c.h[1] = c.h[2] = hmax;
    const bool clear = hmax + cog + kLiftoffMargin < c.alt;
    if (clear && hmax >= 0.0) hmax = 0.0;
    hmax = clampheight(hmax, cog);
    for (double& hk : c.h) {
        if (clear && hk >= 0.0) hk = 0.0;
        hk = clampheight(hk, cog);
    }

    double push = 0.0;
    if (c.alt - cog + epsilon < hmax) push = hmax - (c.alt - cog) + epsilon;
    if (hmax < 0.0) push = 0.0;

    const double restalt = hmax + cog;
    const double atl = c.alt - (hmax + cog);
    if (!allfinite(restalt) || !allfinite(atl) || !allfinite(push)) return false;
    e.restalt = restalt;
    e.atl = atl;
    e.valid = stepvalid != 0;
    c.hmax = hmax;
    c.push = push;
    return true;
}

// The direction that is down once the host has turned the vessel to the
// plane of points moved along it by their heights: the one square to that
// plane, so that each of the vessel's own points then lies its height above
// the plane, on the terrain. False where there is none (points in a line,
// or heights differing by more than the points lie apart).
bool restingdown(const VECTOR3 (&base)[3], const double (&h)[3], const VECTOR3& down, VECTOR3& out) {
    const VECTOR3 e1 = vecsub(base[1], base[0]);
    const VECTOR3 e2 = vecsub(base[2], base[0]);
    const VECTOR3 m = veccross(e1, e2);
    const double mm = vecdot(m, m);
    const double side = vecdot(m, down);
    if (!(mm > 0.0) || side == 0.0) return false;
    // The part in the points' plane meets d.e1 = h1 - h2 and d.e2 = h1 - h3.
    const double r1 = h[0] - h[1], r2 = h[0] - h[2];
    const double g11 = vecdot(e1, e1), g12 = vecdot(e1, e2), g22 = vecdot(e2, e2);
    const double c1 = (r1 * g22 - r2 * g12) / mm;
    const double c2 = (r2 * g11 - r1 * g12) / mm;
    const VECTOR3 inplane = vecadd(vecscale(e1, c1), vecscale(e2, c2));
    const double rest = 1.0 - vecdot(inplane, inplane);
    if (!(rest > 0.0)) return false;
    const double k = (side > 0.0 ? 1.0 : -1.0) * std::sqrt(rest / mm);
    out = vecadd(inplane, vecscale(m, k));
    return allfinite(out);
}

// Whether the host holds the vessel square to the plane of the points last
// applied, other than its own: it rests on them, tilted to them.
bool restsonlast(const vstyp& e, const VECTOR3& down) {
    bool own = true;
    for (int k = 0; k < 3; ++k) {
        VECTOR3 q = e.basetd[k];
        vecquant(q, tdgrid);
        if (!vecequal(q, e.lasttd[k])) own = false;
    }
    if (own) return false;
    const double dd = vecdot(down, down);
    for (int k = 1; k < 3; ++k) {
        const VECTOR3 edge = vecsub(e.lasttd[k], e.lasttd[0]);
        const double d = vecdot(down, edge);
        if (!(d * d <= kRestingTolerance * kRestingTolerance * dd * vecdot(edge, edge))) return false;
    }
    return true;
}

VECTOR3 unit(const VECTOR3& v) { return vecscale(v, 1.0 / std::sqrt(vecdot(v, v))); }

// Where a vessel meets sloped ground, the points go into the plane it will
// rest on. The terrain under its three points gives the ground's slope; the
// host will turn the vessel so that the plane of its own points lies along
// it, and rest it there. Each point goes into the plane the host is handed
// for that, and within it to where it lies as deep along the down of the
// moment as its height: the vessel touches down when points moved straight
// down would. False where the points or the ground give no plane.
bool groundplane(const Contact& c, VECTOR3 (&p)[3]) {
    const VECTOR3 (&b)[3] = c.e->basetd;
    const VECTOR3 now = unit(c.down);
    VECTOR3 own = veccross(vecsub(b[1], b[0]), vecsub(b[2], b[0]));
    VECTOR3 ground[3];
    for (int k = 0; k < 3; ++k) ground[k] = vecadd(b[k], vecscale(now, c.alt - vecdot(now, b[k]) - c.h[k]));
    VECTOR3 slope = veccross(vecsub(ground[1], ground[0]), vecsub(ground[2], ground[0]));
    if (!(vecdot(own, own) > 0.0) || !(vecdot(slope, slope) > 0.0)) return false;
    own = unit(own);
    slope = unit(slope);
    // Both normals on the vessel's up side.
    if (vecdot(own, now) > 0.0) own = vecscale(own, -1.0);
    if (vecdot(slope, now) > 0.0) slope = vecscale(slope, -1.0);
    const double upness = vecdot(slope, now);
    if (!(upness < 0.0)) return false;

    // Down once the vessel is turned the shortest way from its own plane to
    // the ground's (Rodrigues, by minus the angle between the two normals).
    const VECTOR3 axis = veccross(own, slope);
    const double sine = std::sqrt(vecdot(axis, axis));
    const double cosine = vecdot(own, slope);
    VECTOR3 down = now;
    if (sine > 0.0) {
        const VECTOR3 k = vecscale(axis, 1.0 / sine);
        down = vecadd(vecsub(vecscale(now, cosine), vecscale(veccross(k, now), sine)),
                      vecscale(k, vecdot(k, now) * (1.0 - cosine)));
    }
    // The origin then lies its own plane's distance off the ground, measured
    // square to the ground: that is the plane's distance from it.
    const double depth = c.alt - (vecdot(slope, ground[0]) - vecdot(own, b[0])) / upness;

    const double along = vecdot(down, now);
    const double off = std::sqrt(std::fmax(0.0, 1.0 - along * along));
    const VECTOR3 glide = off > 0.0 ? vecscale(vecsub(now, vecscale(down, along)), 1.0 / off) : VECTOR3{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        p[k] = vecadd(b[k], vecscale(down, depth - vecdot(down, b[k])));
        if (off > 0.0) {
            const double rise = vecdot(now, b[k]) + c.h[k] - vecdot(now, p[k]);
            p[k] = vecadd(p[k], vecscale(glide, rise / off));
        }
    }
    return allfinite(p);
}

// Whether resting along the down of the moment would leave the points off
// the terrain by half a grid step or more: then the difference shows.
bool showsongrid(const Contact& c, const VECTOR3& rest) {
    const double hmag = max3(std::fabs(c.h[0]), std::fabs(c.h[1]), std::fabs(c.h[2]));
    return hmag * (1.0 - vecdot(rest, unit(c.down))) >= 0.5 * tdgrid;
}

// Resting on sloped ground, the heights under the points turn with the
// vessel: a tilt that one grid step of height gives can move a point over
// the next step of the terrain and back, or turn the vessel between two
// sets of heights, one giving the other. Heights within a step of the ones
// applied, or those of the update before, keep the points where they are.
bool within(const double (&h)[3], const double (&ref)[3], double band) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(h[k] - ref[k]) <= band)) return false;
    }
    return true;
}

bool heightsheld(const vstyp& e, const double (&h)[3]) {
    return within(h, e.lasth, tdgrid + epsilon) || within(h, e.priorh, epsilon);
}

// The points moved by their heights and snapped to the grid, and the size
// grown by the largest height; false when they are the ones applied last.
// The host turns the vessel to the plane of its points, so moving them
// along the down direction of the moment leaves them, once turned, off the
// terrain by a part of their heights, and rounding them to the grid turns
// the vessel a little differently every step: on sloped ground the points
// then never settle. Where the heights differ and the difference shows on
// the grid, a vessel meeting the ground gets points in the plane it will
// rest on; one that rests on points moved before moves them along the
// direction that is down once it is turned to them, which the host's own
// turn does not feed back into. Equal heights leave the plane as it was.
bool snap(Contact& c) {
    const vstyp& e = *c.e;
    VECTOR3 dir = c.down;
    bool placed = false;
    if (c.h[0] != c.h[1] || c.h[1] != c.h[2]) {
        const bool resting = restsonlast(e, c.down);
        if (resting && heightsheld(e, c.h)) return false;
        VECTOR3 rest{0, 0, 0};
        if (restingdown(e.basetd, c.h, c.down, rest)) {
            if (resting) {
                dir = rest;
            } else if (showsongrid(c, rest)) {
                placed = groundplane(c, c.p);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!placed) c.p[k] = vecadd(e.basetd[k], vecscale(dir, c.h[k]));
        vecquant(c.p[k], tdgrid);
    }
    c.size = c.hmax >= 0.0 ? e.size + c.hmax : e.size - c.hmax;
    if (vecequal(e.lasttd[0], c.p[0]) && vecequal(e.lasttd[1], c.p[1]) && vecequal(e.lasttd[2], c.p[2])) return false;
    return allfinite(c.p) && allfinite(c.size);
}

// The new points and size to the host, after the push-out. The offset is
// formed before anything is changed, so an update that cannot be made whole
// is not begun.
void apply(Contact& c) {
    VECTOR3 w{0, 0, 0};
    if (c.push != 0.0) {
        w = pushoffset(c.hV, c.body, c.push);
        if (!allfinite(w)) return;
    }
    vstyp& e = *c.e;
    e.lasttd[0] = c.p[0];
    e.lasttd[1] = c.p[1];
    e.lasttd[2] = c.p[2];
    for (int k = 0; k < 3; ++k) {
        e.priorh[k] = e.lasth[k];
        e.lasth[k] = c.h[k];
    }
    if (c.push != 0.0) shiftvessel(c.hV, w);
    applytouchdown(c.iface, c.p[0], c.p[1], c.p[2], c.size);
    noteupdate(e, c.push != 0.0);
}

void solvevessel(OBJHANDLE hV) {
    Contact c;
    c.hV = hV;
    NameBuffer bodybuf;
    std::string_view bodyname;
    if (!onfocusbody(c, bodybuf, bodyname)) return;
    if (!registered(c, bodyname)) return;
    if (!readhost(c)) return;
    if (!heightsunder(c)) return;
    if (!settle(c)) return;
    notecontact(*c.e, c.points, c.rawh, c.alt);
    if (!snap(c)) return;
    apply(c);
}

}  // namespace

void solvestep() {
    stepvalid = 0;
    clearvalid();
    beginpresence();
    // The host indexes vessels with an int: a count beyond its range is no
    // count of vessels it could hand out, and would stall the step.
    const int32_t n = static_cast<int32_t>(oapi.oapiGetVesselCount());
    if (n < 1) return;
    // From here on the terrain values this step computes are current.
    stepvalid = 1;
    for (int32_t i = 0; i < n; ++i) {
        OBJHANDLE hV = oapi.oapiGetVesselByIndex(i);
        // An index that yields no vessel has nothing to rest on the terrain.
        if (!hV) continue;
        notepresent(hV);
        solvevessel(hV);
    }
}

void pushout(OBJHANDLE vessel, OBJHANDLE body, double distance) {
    VECTOR3 w = pushoffset(vessel, body, distance);
    if (allfinite(w)) shiftvessel(vessel, w);
}

void applytouchdown(VESSEL* iface, VECTOR3 p1, VECTOR3 p2, VECTOR3 p3, double size) {
    if (!iface) return;
    if (!allfinite(p1) || !allfinite(p2) || !allfinite(p3) || !allfinite(size)) return;
    const double d0 = oapi.oapiCameraTargetDist();
    oapi.vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    oapi.vesselSetSize(iface, size);
    const double d1 = oapi.oapiCameraTargetDist();
    // A camera at its target (d1 zero), or a distance that is not a number,
    // gives no factor to scale back by: the camera is then left where it is.
    const double factor = d0 / d1;
    if (!allfinite(factor)) return;
    oapi.oapiCameraScaleDist(factor);
}
