// The contact state of the terrain API's second set, and the bookkeeping
// behind it.
#include "contact_state.h"

#include <cstddef>
#include <cstdint>

#include "exports.h"
#include "fpu_scope.h"
#include "maths.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"

void notecontact(vstyp& e, const double (&pointalt)[3], const double (&rawh)[3], double alt) {
    const double touch = tdgrid + epsilon;
    uint8_t touching = 0;
    bool allclear = true;
    for (int k = 0; k < 3; ++k) {
        e.rawh[k] = rawh[k];
        e.ptclear[k] = pointalt[k] - rawh[k];
        if (e.ptclear[k] <= touch) touching = static_cast<uint8_t>(touching | (1u << k));
        if (!(e.ptclear[k] > kLiftoffClearance)) allclear = false;
    }
    e.ptcontact = touching;
    e.clearance = alt - e.cogelev - max3(rawh[2], rawh[1], rawh[0]);
    // A time the host gives that is not finite is no time: 0, as before any.
    e.stepsimt = allfinite(stepsimt) ? stepsimt : 0.0;
    if (!e.onground && touching != 0) {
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

namespace {

int32_t contactstate(OBJHANDLE vessel, VSContactState& r) {
    r = VSContactState{};
    if (!isready()) return VS_NOT_STARTED;
    // Read only: a vessel Quarrix has no entry for is not registered here.
    const int32_t i = vessel ? vesselindex(vessel) : -1;
    if (i < 0) return VS_UNKNOWN_VESSEL;
    const vstyp& e = VesselRegistry[static_cast<std::size_t>(i)];
    r.current = e.valid ? 1 : 0;
    r.collide = e.collide ? 1 : 0;
    r.clearance = e.clearance;
    r.atl = e.atl;
    r.simt = e.stepsimt;
    for (int k = 0; k < 3; ++k) {
        VSContactPoint& p = r.points[k];
        p.terrain = e.rawh[k];
        p.clearance = e.ptclear[k];
        p.contact = (e.ptcontact >> k) & 1u;
        r.contacts += p.contact;
    }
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
    const int32_t check = checkrecord(out);
    if (check != VS_OK) return check;
    VSContactState r;
    const int32_t result = contactstate(vessel, r);
    writerecord(out, r);
    return result;
}

}  // extern "C"
