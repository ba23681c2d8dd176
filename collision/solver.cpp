// The per-step terrain contact solver: rests every vessel on the focus
// vessel's body on the terrain by moving its touchdown points down by the
// terrain height, enlarging its size to match, pushing a sunken vessel back
// out, and recording its altitude above the terrain.
//
// Nothing that is not finite is handed to the host: a vessel whose inputs or
// results are not finite keeps its last good values for that step (its entry
// is then not valid), and an update that would carry such a value is left
// out whole, to be tried again at the next step.
#include "solver.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "elevation.h"
#include "maths.h"
#include "oapi.h"
#include "qxvar.h"
#include "registry.h"

namespace {

// The heights are ignored where the vessel's underside is this far above them.
constexpr double kLiftoffMargin = 5.0;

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

// Ignores a height where the vessel is well clear of it, and clamps it to the
// centre of gravity's depth when asked to.
double settleheight(double h, double cog, double alt) {
    if (h >= 0.0 && h + cog + kLiftoffMargin < alt) h = 0.0;
    if (cogclamp && -cog > h) h = -cog;
    return h;
}

// Every entry's terrain values stop being current when a step starts; the
// step marks the ones it computes.
void clearvalid() {
    for (int32_t i = 0; i < VesselCount; ++i) VesselRegistry[static_cast<std::size_t>(i)].valid = false;
}

void solvevessel(OBJHANDLE hV) {
    // The host's vessel functions take the interface as given, so a null one
    // never goes back to them: without a focus vessel there is no focus body,
    // and a handle without an interface is no vessel the host can move.
    NameBuffer focusbuf, bodybuf, vesselbuf;
    VESSEL* focus = oapi.oapiGetFocusInterface();
    if (!focus) return;
    OBJHANDLE fb = oapi.vesselGetSurfaceRef(focus);
    std::string_view focusname = readname(fb, focusbuf);

    VESSEL* iface = oapi.oapiGetVesselInterface(hV);
    if (!iface) return;
    OBJHANDLE body = oapi.vesselGetSurfaceRef(iface);
    std::string_view bodyname = readname(body, bodybuf);
    if (bodyname != focusname) return;
    if (readname(hV, vesselbuf) == kPlanetName) return;

    registervessel(hV, false);
    int32_t bodyIdx = bodyindex(bodyname);
    int32_t vesIdx = vesselindex(hV);
    if (bodyIdx < 0 || vesIdx < 0) return;
    // No registration happens past this point, so the entries stay in place.
    vstyp& e = VesselRegistry[static_cast<std::size_t>(vesIdx)];
    pstyp& b = BodyRegistry[static_cast<std::size_t>(bodyIdx)];
    if (!e.collide) return;

    double lng = 0.0, lat = 0.0, rad = 0.0, alt = 0.0;
    oapi.oapiGetEquPos(hV, &lng, &lat, &rad);
    oapi.oapiGetAltitude(hV, &alt);

    VECTOR3 gV{0, 0, 0}, gB{0, 0, 0};
    oapi.oapiGetGlobalPos(hV, &gV);
    oapi.oapiGetGlobalPos(body, &gB);
    VECTOR3 u = vecnorm(vecsub(gB, gV));
    VECTOR3 down = oapi.vesselGlobal2Local(iface, vecadd(u, gV));

    VECTOR3 ga[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.bodyGetAxes(body, &ga[0], &ga[1], &ga[2]);
    VECTOR3 va[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.vesselGetBodyAxes(iface, &va[0], &va[1], &va[2]);

    const double cog = e.cogelev;
    const bool inputsfinite = allfinite(lng) && allfinite(lat) && allfinite(alt) && allfinite(cog) &&
                              allfinite(gV) && allfinite(gB) && allfinite(down) && allfinite(ga) &&
                              allfinite(va) && allfinite(e.basetd);
    if (!inputsfinite) return;
    b.gaxes = rows(ga);
    b.vaxes = mattrans(rows(va));

    const VECTOR3 P = sph2cart(lat, lng, b.radius + alt);
    if (!allfinite(P)) return;
    e.body = bodyIdx;

    VECTOR3 p[3] = {e.basetd[0], e.basetd[1], e.basetd[2]};
    double h[3];
    for (int k = 0; k < 3; ++k) {
        VECTOR3 s = vecadd(matvec(p[k], b.vaxes), P);
        if (!allfinite(s)) return;
        cart2sph(s, 1.0);
        h[k] = getelevation(bodyIdx, false, s.y, s.x, alt);
        if (!allfinite(h[k])) return;
    }

    double hmax = max3(h[2], h[1], h[0]);
    if (!tiltenable || !e.tilt) h[0] = h[1] = h[2] = hmax;
    hmax = settleheight(hmax, cog, alt);
    for (double& hk : h) hk = settleheight(hk, cog, alt);

    double push = 0.0;
    if (alt - cog + epsilon < hmax) push = hmax - (alt - cog) + epsilon;
    if (hmax < 0.0) push = 0.0;

    const double restalt = hmax + cog;
    const double atl = alt - (hmax + cog);
    if (!allfinite(restalt) || !allfinite(atl) || !allfinite(push)) return;
    e.restalt = restalt;
    e.atl = atl;
    e.valid = stepvalid != 0;

    for (int k = 0; k < 3; ++k) {
        p[k] = vecadd(p[k], vecscale(down, h[k]));
        vecquant(p[k], tdgrid);
    }
    const double size = hmax >= 0.0 ? e.size + hmax : e.size - hmax;

    if (vecequal(e.lasttd[0], p[0]) && vecequal(e.lasttd[1], p[1]) && vecequal(e.lasttd[2], p[2])) return;
    if (!allfinite(p) || !allfinite(size)) return;

    // The offset is formed before anything is changed, so an update that
    // cannot be made whole is not begun.
    VECTOR3 w{0, 0, 0};
    if (push != 0.0) {
        w = pushoffset(hV, body, push);
        if (!allfinite(w)) return;
    }

    e.lasttd[0] = p[0];
    e.lasttd[1] = p[1];
    e.lasttd[2] = p[2];
    if (push != 0.0) shiftvessel(hV, w);
    applytouchdown(iface, p[0], p[1], p[2], size);
}

}  // namespace

void solvestep() {
    stepvalid = 0;
    clearvalid();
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
