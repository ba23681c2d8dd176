// The contact state of the terrain API's second set: the bookkeeping the
// solver keeps in a vessel's entry (contact_state.cpp), with the terrain
// under its points.
//
// The terrain values it gives are asked when it is read, under the points
// where the latest step found them, from the mean radius: the step's own
// heights are asked at the vessel's altitude and so end at the provider's
// limit, and asking again in the step would double its cost.
#include <cstddef>
#include <cstdint>

#include "collision_exports.h"
#include "contact_state.h"
#include "elevation.h"
#include "extended_precision.h"
#include "maths.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"

namespace {

// The terrain under each point where the latest step found it, from the
// mean radius, what follows from it, and which terrain the points are on.
void terrainunder(const vstyp& e, VSContactState& r) {
    const pstyp* b = bodyat(e.body);
    const double limit = b && qxvar.provider.hasprovider ? providermaxalt(*b) : 0.0;
    double highest = 0.0;
    for (int k = 0; k < 3; ++k) {
        VSContactPoint& p = r.points[k];
        double raw = 0.0;
        const bool data = b && allfinite(e.ptlat[k]) && allfinite(e.ptlng[k]) &&
                          heightfrommean(*b, limit, e.ptlat[k], e.ptlng[k], raw);
        // Without data the terrain counts as the mean radius, as everywhere.
        p.terrain = data ? gridround(raw) : 0.0;
        p.hasdata = data ? 1 : 0;
        p.clearance = e.ptalt[k] - p.terrain;
        p.contact = touches(p.clearance) ? 1 : 0;
        r.contacts += p.contact;
        if (k == 0 || p.clearance < r.clearance) r.clearance = p.clearance;
        if (k == 0 || p.terrain > highest) highest = p.terrain;
        if (data) {
            r.restson |= VS_RESTS_OURS;
        } else if (b && hostelevation(b->handle, e.ptlng[k], e.ptlat[k]) != 0.0) {
            r.restson |= VS_RESTS_HOST;
        }
    }
    r.abovehighest = e.stepalt - e.cogelev - highest;
    if (!allfinite(r.clearance) || !allfinite(r.abovehighest)) {
        r.clearance = 0.0;
        r.abovehighest = 0.0;
    }
}

int32_t contactstate(OBJHANDLE vessel, VSContactState& r) {
    r = VSContactState{};
    if (!isready()) return VS_NOT_STARTED;
    // Read only: a vessel Quarrix has no entry for is not registered here.
    const vstyp* entry = vessel ? vesselentry(vessel) : nullptr;
    if (!entry) return VS_UNKNOWN_VESSEL;
    const vstyp& e = *entry;
    // The entry stays; the vessel is no longer the host's.
    if (!ispresent(e)) return VS_UNKNOWN_VESSEL;
    r.current = e.valid ? 1 : 0;
    r.collide = e.collide ? 1 : 0;
    r.atl = e.atl;
    r.simt = e.stepsimt;
    if (e.hasstate) terrainunder(e, r);
    r.updates = e.updates;
    r.pushouts = e.pushouts;
    r.touchdowns = e.touchdowns;
    r.onground = e.onground ? 1 : 0;
    r.lasttouchdown = e.lasttouchdown;
    if (!e.collide) return VS_CONTACT_OFF;
    if (!e.valid) return VS_NOT_CURRENT;
    return VS_OK;
}

}  // namespace

extern "C" {

int32_t QX_STDCALL VSGetContactState(OBJHANDLE vessel, VSContactState* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSContactState& r) { return contactstate(vessel, r); });
}

}  // extern "C"
