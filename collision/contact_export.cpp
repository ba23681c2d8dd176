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
#include "entries.h"
#include "maths.h"
#include "module_settings.h"
#include "provider.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"

namespace {

// The terrain under each point where the latest step found it, from the
// mean radius, what follows from it, and which terrain the points are on
// (ours, from src, or the host's own, through extras).
void terrainunder(const Registries& reg, const TerrainSource& src, const HostExtras& extras, const vstyp& e,
                  VSContactState& r) {
    const pstyp* b = bodyat(reg, e.body);
    const double limit = b && src.provider.hasprovider ? providermaxalt(src.provider, *b) : 0.0;
    const double tdgrid = src.settings.tdgrid;
    double highest = 0.0;
    for (int k = 0; k < 3; ++k) {
        VSContactPoint& p = r.points[k];
        double raw = 0.0;
        const bool data = b && allfinite(e.ptlat[k]) && allfinite(e.ptlng[k]) &&
                          heightfrommean(src, *b, limit, e.ptlat[k], e.ptlng[k], raw);
        // Without data the terrain counts as the mean radius, as everywhere.
        p.terrain = data ? gridround(raw, tdgrid) : 0.0;
        p.hasdata = data ? 1 : 0;
        p.clearance = e.ptalt[k] - p.terrain;
        p.contact = touches(p.clearance, tdgrid) ? 1 : 0;
        r.contacts += p.contact;
        if (k == 0 || p.clearance < r.clearance) r.clearance = p.clearance;
        if (k == 0 || p.terrain > highest) highest = p.terrain;
        if (data) {
            r.restson |= VS_RESTS_OURS;
        } else if (b && hostelevation(extras, b->handle, e.ptlat[k], e.ptlng[k]) != 0.0) {
            r.restson |= VS_RESTS_HOST;
        }
    }
    r.abovehighest = e.stepalt - e.cogelev - highest;
    if (!allfinite(r.clearance) || !allfinite(r.abovehighest)) {
        r.clearance = 0.0;
        r.abovehighest = 0.0;
    }
}

// ready: the module is (isready); step: the latest (presencestep).
int32_t contactstate(bool ready, const Registries& reg, uint32_t step, const TerrainSource& src,
                     const HostExtras& extras, OBJHANDLE vessel, VSContactState& r) {
    r = VSContactState{};
    if (!ready) return VS_NOT_STARTED;
    // Read only: a vessel Quarrix has no entry for is not registered here.
    const vstyp* entry = vessel ? vesselentry(reg, vessel) : nullptr;
    if (!entry) return VS_UNKNOWN_VESSEL;
    const vstyp& e = *entry;
    // The entry stays; the vessel is no longer the host's.
    if (!ispresent(e, step)) return VS_UNKNOWN_VESSEL;
    r.current = e.valid ? 1 : 0;
    r.collide = e.collide ? 1 : 0;
    r.atl = e.atl;
    r.simt = e.stepsimt;
    if (e.hasstate) terrainunder(reg, src, extras, e, r);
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
    return answerinto(out, [&](VSContactState& r) {
        return contactstate(isready(), qxvar, qxvar.presencestep, terrainsource(), qxvar.extras, vessel, r);
    });
}

}  // extern "C"
