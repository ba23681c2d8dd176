// The terrain API for other add-ons: their own touchdown points for a
// vessel, its altitude above the terrain, terrain elevations, and terrain
// contact off and on per vessel. Every export answers with a fixed fallback
// until the module is ready; a terrain value it gives is always finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api_body.h"
#include "elevation.h"
#include "collision_exports.h"
#include "extended_precision.h"
#include "maths.h"
#include "qxvar.h"
#include "registry.h"

namespace {

// The vessel's entry when it has one and terrain contact is on; registers
// the vessel when it is not yet known.
vstyp* collidingentry(const Registration& r, OBJHANDLE vessel) {
    vstyp* e = findvesselentry(r, vessel);
    return e && e->collide ? e : nullptr;
}

double definite(double r) { return std::isfinite(r) ? r : 0.0; }

double bodyelevation(const Registration& r, const TerrainSource& src, const char* bodyName, bool mode, double lat,
                     double lng, double alt) {
    if (!std::isfinite(lat) || !std::isfinite(lng) || !std::isfinite(alt)) return 0.0;
    // A body only the second set's calls have registered is not one the
    // solver met: these calls know the solver's bodies alone.
    pstyp* b = bodyat(r.registries, bodyindex(r.registries, callername(bodyName)));
    if (!b || !b->solverseen) return 0.0;
    currentaxes(r.oapi, r.step, *b);
    return definite(getelevation(src, *b, mode, lat, lng, alt));
}

void setcollide(const Registration& r, OBJHANDLE vessel, bool on) {
    if (vstyp* e = findvesselentry(r, vessel)) e->collide = on;
}

void setownpoints(const Registration& r, OBJHANDLE vessel, const VECTOR3& pt1, const VECTOR3& pt2,
                  const VECTOR3& pt3) {
    // Points that are not finite could never be handed to the host; the
    // vessel keeps the points it has.
    if (!allfinite(pt1) || !allfinite(pt2) || !allfinite(pt3)) return;
    vstyp* entry = findvesselentry(r, vessel);
    if (!entry) return;
    // An entry outlives its vessel; a vessel the host no longer knows keeps
    // the points it has.
    VESSEL* iface = r.oapi.oapiGetVesselInterface(vessel);
    if (!iface) return;
    const double cog = r.oapi.vesselGetCOG_elev(iface);
    vstyp& e = *entry;
    e.cogelev = cog;
    e.basetd[0] = pt1;
    e.basetd[1] = pt2;
    e.basetd[2] = pt3;
    applyownpoints(e, r.tdgrid);
}

// ready: the module is (isready); before it only the host is asked.
double terrainaltitude(bool ready, const Registration& r, OBJHANDLE vessel) {
    // Before initint there is no host to ask.
    if (!r.oapi.oapiGetAltitude) return 0.0;
    double a = 0.0;
    r.oapi.oapiGetAltitude(vessel, &a);
    if (ready) {
        if (const vstyp* e = collidingentry(r, vessel)) {
            a = e->atl;
            if (!e->valid) r.oapi.oapiGetAltitude(vessel, &a);
        }
    }
    return a;
}

double vesselelevation(const Registration& r, const TerrainSource& src, OBJHANDLE vessel, double lat, double lng,
                       double alt) {
    const vstyp* e = collidingentry(r, vessel);
    // An entry made outside the solver's path has no body yet.
    const pstyp* b = e ? bodyat(r.registries, e->body) : nullptr;
    if (!b) return 0.0;
    if (!std::isfinite(lat) || !std::isfinite(lng) || !std::isfinite(alt)) return 0.0;
    const double h = getelevation(src, *b, false, lat, lng, alt);
    return e->valid ? definite(h) : 0.0;
}

}  // namespace

// Each export holds the floating-point scope and hands the module's state
// to the call behind it; only a ready module is asked more than the host.
extern "C" {

void QX_STDCALL VSSetTouchdownPoints(OBJHANDLE vessel, VECTOR3 pt1, VECTOR3 pt2, VECTOR3 pt3) {
    ExtendedPrecisionScope precision;
    if (isready()) setownpoints(registration(), vessel, pt1, pt2, pt3);
}

double QX_STDCALL VSGetATL(OBJHANDLE vessel) {
    ExtendedPrecisionScope precision;
    return terrainaltitude(isready(), registration(), vessel);
}

double QX_STDCALL VSGetElvLoc(OBJHANDLE vessel, double lat, double lng, double alt) {
    ExtendedPrecisionScope precision;
    return isready() ? vesselelevation(registration(), terrainsource(), vessel, lat, lng, alt) : 0.0;
}

double QX_STDCALL VSGetAbsElvLoc(const char* bodyName, double lat, double lng, double alt) {
    ExtendedPrecisionScope precision;
    return isready() ? bodyelevation(registration(), terrainsource(), bodyName, false, lat, lng, alt) : 0.0;
}

double QX_STDCALL VSGetAbsMaxElvLoc(const char* bodyName, double lat, double lng) {
    ExtendedPrecisionScope precision;
    return isready() ? bodyelevation(registration(), terrainsource(), bodyName, true, lat, lng, 0.0) : 0.0;
}

void QX_STDCALL VSDisableCollisions(OBJHANDLE vessel) {
    ExtendedPrecisionScope precision;
    if (isready()) setcollide(registration(), vessel, false);
}

void QX_STDCALL VSEnableCollisions(OBJHANDLE vessel) {
    ExtendedPrecisionScope precision;
    if (isready()) setcollide(registration(), vessel, true);
}

}  // extern "C"
