#include "held_state.h"

#include <cmath>
#include <cstring>
#include <new>

#include "landed_record.h"
#include "quarrix/vec3.h"
#include "vessel_status.h"

namespace {

struct HeldChange {
    OBJHANDLE vessel;
    VECTOR3 offsets[4];  // by StateField
    bool setStatus;
    int status;
};

// A plain growing array: the host-ABI build has no standard containers.
// Its memory is kept from step to step, so a steady step allocates nothing.
HeldChange* g_held = nullptr;
size_t g_count = 0;
size_t g_capacity = 0;
bool g_holding = false;

bool zero(double dx, double dy, double dz) { return dx == 0.0 && dy == 0.0 && dz == 0.0; }

// A new change at the end, or null where no memory is left for one (the
// change is then made at once, displaced or not, rather than lost).
HeldChange* append(OBJHANDLE vessel) {
    if (g_count == g_capacity) {
        const size_t capacity = g_capacity ? g_capacity * 2 : 64;
        HeldChange* grown = new (std::nothrow) HeldChange[capacity];
        if (!grown) return nullptr;
        if (g_count) std::memcpy(grown, g_held, g_count * sizeof(HeldChange));
        delete[] g_held;
        g_held = grown;
        g_capacity = capacity;
    }
    HeldChange& c = g_held[g_count++];
    std::memset(&c, 0, sizeof c);
    c.vessel = vessel;
    return &c;
}

// The vessel's latest change while nothing after it was asked of another
// vessel and it sets no status yet: offsets asked one after another add up.
HeldChange* latestOpen(OBJHANDLE vessel) {
    if (!g_count) return nullptr;
    HeldChange& last = g_held[g_count - 1];
    return last.vessel == vessel && !last.setStatus ? &last : nullptr;
}

// The host's index of the vessel, searched from a hint onward and then from
// the start; -1 for a vessel the host no longer lists (deleted since).
int hostIndex(OBJHANDLE vessel, int hint, int count) {
    for (int i = hint; i < count; ++i) {
        if (oapiGetVesselByIndex(i) == vessel) return i;
    }
    for (int i = 0; i < hint && i < count; ++i) {
        if (oapiGetVesselByIndex(i) == vessel) return i;
    }
    return -1;
}

}  // namespace

void beginHoldingState() { g_holding = true; }
void endHoldingState() { g_holding = false; }
bool holdingState() { return g_holding; }

void holdShift(VESSEL* vessel, StateField field, double dx, double dy, double dz) {
    if (zero(dx, dy, dz)) return;
    const OBJHANDLE h = vessel->GetHandle();
    HeldChange* c = latestOpen(h);
    if (!c) c = append(h);
    if (!c) {
        VECTOR3 offsets[4] = {vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0)};
        offsets[static_cast<int>(field)] = vec3::make(dx, dy, dz);
        changeState(vessel, offsets, false, 0);
        return;
    }
    VECTOR3& o = c->offsets[static_cast<int>(field)];
    o.x += dx;
    o.y += dy;
    o.z += dz;
}

void holdStatus(VESSEL* vessel, int status) {
    const OBJHANDLE h = vessel->GetHandle();
    HeldChange* c = latestOpen(h);
    if (!c) c = append(h);
    if (!c) {
        const VECTOR3 none[4] = {vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0), vec3::make(0, 0, 0)};
        changeState(vessel, none, true, status);
        return;
    }
    c->setStatus = true;
    c->status = status;
}

void applyHeldState() {
    const int count = static_cast<int>(oapiGetVesselCount());
    int hint = 0;
    for (size_t k = 0; k < g_count; ++k) {
        const HeldChange& c = g_held[k];
        const int i = hostIndex(c.vessel, hint, count);
        if (i < 0) continue;
        hint = i;
        VESSEL* vessel = oapiGetVesselInterface(c.vessel);
        if (vessel) changeState(vessel, c.offsets, c.setStatus, c.status);
    }
    g_count = 0;
}

void dropHeldState() {
    delete[] g_held;
    g_held = nullptr;
    g_count = 0;
    g_capacity = 0;
    g_holding = false;
}

void changeState(VESSEL* vessel, const VECTOR3 (&offsets)[4], bool setStatus, int status) {
    VESSELSTATUS2 vs = readStatus(vessel);
    bool write = false;
    const bool wasLanded = (vs.status & kStatusLanded) != 0;
    for (int f = 0; f < 4; ++f) {
        const VECTOR3& d = offsets[f];
        if (zero(d.x, d.y, d.z)) continue;
        const StateField field = static_cast<StateField>(f);
        if (!wasLanded) {
            VECTOR3& v = stateField(vs, field);
            v.x += d.x;
            v.y += d.y;
            v.z += d.z;
            write = true;
        } else if (field == StateField::Rpos) {
            // Landed, the host takes the altitude from vrot.x: a move is
            // made as its part along the vessel's own radial.
            const double r = std::sqrt(vs.rpos.x * vs.rpos.x + vs.rpos.y * vs.rpos.y + vs.rpos.z * vs.rpos.z);
            if (!(r > 0.0)) continue;
            vs.vrot.x += (d.x * vs.rpos.x + d.y * vs.rpos.y + d.z * vs.rpos.z) / r;
            write = true;
        } else if (field == StateField::Arot) {
            // Its attitude in the body's frame, as the host gave it.
            vs.arot.x += d.x;
            vs.arot.y += d.y;
            vs.arot.z += d.z;
            write = true;
        }
        // A landed vessel has no velocity or spin of its own to nudge: the
        // host carries it with the ground.
    }
    if (setStatus) {
        const bool toLanded = (status & kStatusLanded) != 0;
        if (wasLanded && !toLanded) landedToFlight(vessel, vs);
        // Landed, a vessel is put down on its points where it is, as the host
        // lands a scenario's vessel: a landed one on points that changed
        // lies on them then, pressed by its weight, instead of being lifted
        // off onto springs at the next step.
        if (toLanded) putDownOnPoints(vessel, vs, wasLanded);
        vs.status = status;
        write = true;
    }
    if (write) vessel->DefSetStateEx(&vs);
}
