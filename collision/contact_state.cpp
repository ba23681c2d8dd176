// The bookkeeping behind a vessel's contact state, kept by the solver in the
// vessel's entry: where its points lie, touchdowns, updates and push-outs,
// and whether the host still lists the vessel. The terrain API's contact
// state reads it (contact_export.cpp).
#include "contact_state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "entries.h"
#include "maths.h"
#include "module_settings.h"
#include "registry.h"
#include "step_clock.h"

bool landedstatus(int status) { return (status & 1) != 0; }

bool touches(double clearance, double tdgrid) { return clearance <= tdgrid + kSameValue; }

namespace {

// The host's flight status says landed; asked once per vessel, at its first
// step.
bool hostlanded(const BridgeTable& oapi, OBJHANDLE vessel) {
    if (!oapi.oapiGetVesselInterface || !oapi.vesselGetFlightStatus) return false;
    VESSEL* iface = oapi.oapiGetVesselInterface(vessel);
    return iface && landedstatus(oapi.vesselGetFlightStatus(iface));
}

}  // namespace

void notecontact(const BridgeTable& oapi, const ModuleSettings& settings, double simt, vstyp& e,
                 const PointPlace (&points)[3], const double (&rawh)[3], double alt) {
    uint8_t touching = 0;
    bool allclear = true;
    for (int k = 0; k < 3; ++k) {
        e.rawh[k] = rawh[k];
        e.ptlat[k] = points[k].lat;
        e.ptlng[k] = points[k].lng;
        e.ptalt[k] = points[k].alt;
        e.ptclear[k] = points[k].alt - rawh[k];
        if (touches(e.ptclear[k], settings.tdgrid)) touching = static_cast<uint8_t>(touching | (1u << k));
        if (!(e.ptclear[k] > kLiftoffClearance)) allclear = false;
    }
    e.ptcontact = touching;
    e.stepalt = alt;
    // A time the host gives that is not finite is no time: 0, as before any.
    e.stepsimt = allfinite(simt) ? simt : 0.0;
    if (!e.hasstate) {
        // Where the vessel starts, in contact or put down landed by the host
        // (over a hollow it meets the terrain a step later): on the ground,
        // but no landing.
        e.hasstate = true;
        e.onground = touching != 0 || hostlanded(oapi, e.handle);
    } else if (!e.onground && touching != 0) {
        e.onground = true;
        ++e.touchdowns;
        e.lasttouchdown = e.stepsimt;
    } else if (e.onground && allclear) {
        e.onground = false;
    }
}

void noteupdate(vstyp& e, bool pushed) {
    ++e.updates;
    if (pushed) ++e.pushouts;
}

void beginpresence(StepClock& clock) { ++clock.presencestep; }

void notepresent(Registries& reg, uint32_t step, OBJHANDLE vessel) {
    if (vstyp* e = vesselentry(reg, vessel)) e->seenstep = step;
}

bool ispresent(const vstyp& e, uint32_t step) { return e.seenstep == step; }
