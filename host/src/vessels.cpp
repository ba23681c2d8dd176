// Vessels of the world: creation, state records, lookups.
#include <cmath>
#include <cstring>

#include "host_state.h"

namespace qxhost {
namespace detail {

namespace {

// A landed record whose arot.x lies above this has no attitude: the host
// then places the vessel from its points (its scenario reader writes 10).
const double kAttitudeGiven = 4.0;

// Guards addVessel and setVessel: a NaN or infinity let through here would spread through the
// position and rotation sums. The size may be zero but not negative.
bool finiteDesc(const VesselDesc& d) {
    const double nums[] = {d.surfLng, d.surfLat, d.surfHdg, d.size, d.cogElev, d.mass,
                           d.emptyMass, d.fuel, d.engMain, d.engHovr};
    for (double n : nums) {
        if (!std::isfinite(n)) return false;
    }
    const VECTOR3 vecs[] = {d.rpos, d.rvel, d.arot, d.vrot, d.touchdown[0], d.touchdown[1], d.touchdown[2], d.pmi};
    for (const VECTOR3& v : vecs) {
        if (!finite(v)) return false;
    }
    return d.size >= 0;
}

// Looks for the closing zero only within the field's own capacity, so that a name filled to the
// brim is refused before it is read as a C string.
bool terminated(const char* s, int capacity) { return std::memchr(s, '\0', static_cast<size_t>(capacity)) != nullptr; }

// Landed at a place of its body, at rest.
void landAt(VesselRec& v, double lat, double lng, double hdg) {
    v.surfLat = lat;
    v.surfLng = lng;
    v.surfHdg = hdg;
    v.vrot = vec(0, 0, 0);
    v.compression = 0.0;
    // The dynamic contact model takes the pose from the touchdown points, so these must be set
    // before the call; applyDesc does so.
    if (world().contactModel == ContactModel::Dynamic) {
        placeFromPoints(v);
    } else {
        restLanded(v);
    }
}

// Landed at a place of its body at an altitude over its surface (the mean
// radius plus the host's own terrain there), with an attitude in the
// body's frame; the points are not looked at.
void landPosed(VesselRec& v, double lat, double lng, double hdg, double alt, const MATRIX3& inBody) {
    // Without a body there is no surface to stand on, and the record stays as it was.
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    v.surfLat = lat;
    v.surfLng = lng;
    v.surfHdg = hdg;
    v.vrot = vec(0, 0, 0);
    v.compression = 0.0;
    const MATRIX3 bm = bodyMatrix(b->d);
    // The unit vector from the centre to the place, in the body's frame with y as the polar axis:
    // latitude and longitude 0 give (1, 0, 0), latitude pi/2 gives (0, 1, 0).
    const VECTOR3 up = vec(std::cos(lng) * std::cos(lat), std::sin(lat), std::sin(lng) * std::cos(lat));
    // With a radius of 6000000, terrain of 200 and an altitude of 5 the vessel's origin lies
    // 6000205 from the centre. fillStatus2 subtracts the same terms to get the altitude back.
    v.rpos = mul(bm, up) * (b->d.radius + terrainElevation(v.body, lng, lat) + alt);
    v.rot = mul(bm, inBody);
    // At rest on the ground still means moving with the turning surface, so the velocity is taken
    // at the position just computed.
    v.rvel = surfaceVelocity(b->d, v.rpos);
    v.status = 1;
    holdPose(v);
}

// In free flight from a state relative to its body.
void flyFrom(VesselRec& v, const VECTOR3& rpos, const VECTOR3& rvel, const VECTOR3& arot, const VECTOR3& vrot) {
    v.status = 0;
    v.rpos = rpos;
    v.rvel = rvel;
    v.rot = rotationFromEuler(arot);
    v.vrot = vrot;
    // Comes last, because the surface fields are derived from the state set above.
    surfacePosition(v, &v.surfLat, &v.surfLng, &v.surfHdg);
}

// Everything of a description but the name.
void applyDesc(VesselRec& v, const VesselDesc& d) {
    v.hasClass = d.hasClass;
    // The callers check className for its closing zero only when hasClass is set, so it must not
    // be read otherwise.
    v.className = d.hasClass ? d.className : "";
    v.body = d.body;
    v.cogElev = d.cogElev;
    v.mass = d.mass;
    v.emptyMass = d.emptyMass;
    // Needs v.emptyMass already set, since the stiffness of the points is computed from it, and
    // must itself come before landAt, which may place the vessel by these points.
    setThreePoints(v, d.touchdown[0], d.touchdown[1], d.touchdown[2]);
    v.fuel = d.fuel;
    v.engMain = d.engMain;
    v.engHovr = d.engHovr;
    v.pmi = d.pmi;
    setVesselSize(v, d.size);
    // A landed description without a body cannot be placed on a surface, so it falls to free
    // flight and the record ends with status 0.
    if (d.status == 1 && body(d.body) != nullptr) {
        landAt(v, d.surfLat, d.surfLng, d.surfHdg);
    } else {
        flyFrom(v, d.rpos, d.rvel, d.arot, d.vrot);
    }
}

}  // namespace

// Replaces the whole list and mirrors the first three positions in td, which getVessel and
// vesselTouchdownRadii read. With fewer than three vertices the remaining td entries keep their
// old values. The list must not point into v.vertices, as assign would then read what it is
// overwriting.
void setVertices(VesselRec& v, const TOUCHDOWNVTX* list, size_t n) {
    v.vertices.assign(list, list + n);
    for (size_t k = 0; k < 3 && k < n; ++k) v.td[k] = list[k].pos;
}

void setThreePoints(VesselRec& v, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3) {
    // The host's rule: 1e6 N/m for the default empty mass of exactly 1000 kg,
    // else 20 per kilogram of it; damping a tenth of that; its default
    // friction 0.5 across and 0.1 along.
    const double k = v.emptyMass == 1000.0 ? 1e6 : 20.0 * v.emptyMass;
    // An empty mass of 1000 gives a stiffness of 1e6 and a damping of 1e5, while 1001 gives only
    // 20020 and 2002: the default is a special case, not a point on the line.
    const TOUCHDOWNVTX three[3] = {{p1, k, 0.1 * k, 0.5, 0.1}, {p2, k, 0.1 * k, 0.5, 0.1}, {p3, k, 0.1 * k, 0.5, 0.1}};
    setVertices(v, three, 3);
}

// With the camera on this vessel at distance 50, a change of size from 10 to 20 moves it to 100. A
// zero size before or after leaves the distance alone, which avoids a division by zero and a
// camera pulled into the target.
void setVesselSize(VesselRec& v, double size) {
    World& w = world();
    const double old = v.size;
    v.size = size;
    // The camera keeps its distance in units of the target's size.
    if (w.cam.target == &v && old > 0 && size > 0) w.cam.distance *= size / old;
}

// Each check comes before the first write to v, so a refused record returns false and leaves the
// vessel as it was.
bool applyStatus2(VesselRec& v, const VESSELSTATUS2& s) {
    if (s.version != 2) return false;
    if (s.status != 0 && s.status != 1) return false;
    OBJHANDLE newBody = v.body;
    // A null rbody means the vessel keeps its present body.
    if (s.rbody != nullptr) {
        if (body(s.rbody) == nullptr) return false;
        newBody = s.rbody;
    }
    if (s.status == 1) {
        if (!std::isfinite(s.surf_lat) || !std::isfinite(s.surf_lng) || !std::isfinite(s.surf_hdg)) return false;
        // Not covered by the check above: with a null rbody the handle comes from the vessel
        // itself, which may have no body.
        if (body(newBody) == nullptr) return false;
        v.body = newBody;
        // An arot.x of 0.5 with a finite vrot.x keeps the given attitude and altitude; an arot.x
        // of 10 goes to landAt, which works out the pose itself.
        if (finite(s.arot) && s.arot.x <= kAttitudeGiven && std::isfinite(s.vrot.x)) {
            // As the host reads a landed record with an attitude: arot turns
            // the vessel into its body's frame, vrot.x is its altitude.
            landPosed(v, s.surf_lat, s.surf_lng, s.surf_hdg, s.vrot.x, rotationFromEuler(s.arot));
        } else {
            landAt(v, s.surf_lat, s.surf_lng, s.surf_hdg);
        }
    } else {
        // Here the whole state must be finite, but the surf_ fields are not looked at; flyFrom
        // derives them.
        if (!finite(s.rpos) || !finite(s.rvel) || !finite(s.arot) || !finite(s.vrot)) return false;
        v.body = newBody;
        VECTOR3 rpos = s.rpos;
        // The host sets a state handed to it after its step as if it held
        // before the step: the body's motion over the step is then missing.
        BodyRec* b = body(newBody);
        // For a body moving at 30000 along an axis and a step of 0.02, the position is set back by
        // 600 along that axis.
        if (world().inPostStep && b != nullptr) rpos = rpos - b->d.gvel * world().lastDt;
        flyFrom(v, rpos, s.rvel, s.arot, s.vrot);
    }
    // Landing ends what would have lifted it off.
    v.forceActive = false;
    v.xpdr = s.xpdr;
    return true;
}

void fillStatus2(const VesselRec& v, VESSELSTATUS2* s) {
    // Version and flag are the caller's input, so they are saved across the clearing and put back.
    const DWORD version = s->version, flag = s->flag;
    std::memset(s, 0, sizeof(*s));
    s->version = version;
    s->flag = flag;
    s->rbody = v.body;
    s->status = v.status;
    s->rpos = v.rpos;
    s->rvel = v.rvel;
    s->vrot = v.vrot;
    s->arot = eulerFromRotation(v.rot);
    if (v.status == 1) {
        // The host's landed meaning: the attitude in the body's frame, and
        // the altitude over its surface (the mean radius plus the host's own
        // terrain there) in vrot.x.
        BodyRec* b = body(v.body);
        if (b != nullptr) {
            // The transpose of a rotation is its inverse, so this undoes the product in landPosed,
            // and applyStatus2 can take the record back. Without a body the attitude relative to
            // it does not exist and the one set above stays.
            s->arot = eulerFromRotation(mul(transpose(bodyMatrix(b->d)), v.rot));
            s->vrot = vec(length(v.rpos) - b->d.radius - terrainElevation(v.body, v.surfLng, v.surfLat), 0, 0);
        }
        s->surf_lng = v.surfLng;
        s->surf_lat = v.surfLat;
        s->surf_hdg = v.surfHdg;
    } else {
        // In flight the place is computed from the state of this moment rather than read from the
        // surface fields.
        surfacePosition(v, &s->surf_lat, &s->surf_lng, &s->surf_hdg);
    }
    s->xpdr = v.xpdr;
}

// Unlike fillStatus2 it leaves arot and vrot as they are for a landed vessel too, and gives the
// place in vdata[0] in the order longitude, latitude, heading. In flight vdata stays zero.
void fillStatus1(const VesselRec& v, VESSELSTATUS* s) {
    std::memset(s, 0, sizeof(*s));
    s->rpos = v.rpos;
    s->rvel = v.rvel;
    s->vrot = v.vrot;
    s->arot = eulerFromRotation(v.rot);
    s->fuel = v.fuel;
    s->eng_main = v.engMain;
    s->eng_hovr = v.engHovr;
    s->rbody = v.body;
    s->status = v.status;
    if (v.status == 1) s->vdata[0] = vec(v.surfLng, v.surfLat, v.surfHdg);
}

// Takes the vessel out of the list and the name table and marks it dead, but does not free the
// record here. Focus and camera move on only if they were on this vessel.
bool deleteVessel(OBJHANDLE h, OBJHANDLE alternative) {
    VesselRec* v = vessel(h);
    if (v == nullptr) return false;
    World& w = world();
    for (size_t i = 0; i < w.vessels.size(); ++i) {
        if (w.vessels[i] == v) {
            w.vessels.erase(w.vessels.begin() + static_cast<long>(i));
            break;
        }
    }
    v->alive = false;
    w.vesselByName.erase(v->name);
    // Chosen after the erase, so that the front of the list cannot be the vessel being deleted.
    // With A, B, C in the list and no valid alternative, deleting A gives B; deleting the last one
    // gives null.
    OBJHANDLE next = vessel(alternative) ? alternative : (w.vessels.empty() ? nullptr : w.vessels.front());
    if (w.focus == h) w.focus = next;
    if (w.cam.target == h) w.cam.target = next;
    return true;
}

}  // namespace detail

using namespace detail;

VesselDesc makeVesselDesc(const char* name, OBJHANDLE bodyHandle) {
    VesselDesc d;
    // Zeroing also sets status 0, so a fresh description is in free flight, with no velocity, spin
    // or fuel.
    std::memset(&d, 0, sizeof(d));
    copyText(d.name, kNameLength, name);
    d.body = bodyHandle;
    BodyRec* b = body(bodyHandle);
    // Placed 1000 over the mean radius on the x axis, or at the origin when there is no body.
    d.rpos = vec(b ? b->d.radius + 1000.0 : 0.0, 0, 0);
    d.touchdown[0] = vec(0, -2, 5);
    d.touchdown[1] = vec(-3, -2, -3);
    d.touchdown[2] = vec(3, -2, -3);
    d.size = 10;
    d.cogElev = 2;
    d.mass = 1000;
    // Exactly 1000 selects the 1e6 stiffness in setThreePoints.
    d.emptyMass = 1000;
    d.pmi = vec(1, 1, 1);
    return d;
}

OBJHANDLE addVessel(const VesselDesc& desc) {
    // Termination is tested first, because findVessel below reads the name as a C string. Every
    // refusal comes before newVessel, so a failed call creates nothing.
    if (!terminated(desc.name, kNameLength) || desc.name[0] == '\0') return nullptr;
    if (desc.hasClass && !terminated(desc.className, kNameLength)) return nullptr;
    if (findVessel(desc.name) != nullptr || !finiteDesc(desc)) return nullptr;
    if (desc.body != nullptr && body(desc.body) == nullptr) return nullptr;
    if (desc.status != 0 && desc.status != 1) return nullptr;
    VesselRec* v = newVessel();
    v->name = desc.name;
    v->iface = std::make_unique<VESSEL>(static_cast<OBJHANDLE>(v));
    World& w = world();
    w.vessels.push_back(v);
    w.vesselByName.emplace(v->name, v);
    applyDesc(*v, desc);
    // The first vessel takes the focus, and the camera too unless it already has a target.
    if (w.focus == nullptr) {
        w.focus = v;
        if (w.cam.target == nullptr) w.cam.target = v;
    }
    return v;
}

// The arot given is v->rot even for a landed vessel. Handing such a description to setVessel
// places the vessel anew through landAt from its latitude, longitude and heading, and arot is then
// not used.
bool getVessel(OBJHANDLE h, VesselDesc* out) {
    VesselRec* v = vessel(h);
    if (v == nullptr || out == nullptr) return false;
    std::memset(out, 0, sizeof(*out));
    copyText(out->name, kNameLength, v->name.c_str());
    copyText(out->className, kNameLength, v->className.c_str());
    out->hasClass = v->hasClass;
    out->body = v->body;
    out->status = v->status;
    out->rpos = v->rpos;
    out->rvel = v->rvel;
    out->arot = eulerFromRotation(v->rot);
    out->vrot = v->vrot;
    if (v->status == 1) {
        out->surfLng = v->surfLng;
        out->surfLat = v->surfLat;
        out->surfHdg = v->surfHdg;
    } else {
        surfacePosition(*v, &out->surfLat, &out->surfLng, &out->surfHdg);
    }
    for (int k = 0; k < 3; ++k) out->touchdown[k] = v->td[k];
    out->size = v->size;
    out->cogElev = v->cogElev;
    out->mass = v->mass;
    out->emptyMass = v->emptyMass;
    out->fuel = v->fuel;
    out->engMain = v->engMain;
    out->engHovr = v->engHovr;
    out->pmi = v->pmi;
    return true;
}

// The name in the description is ignored, so a vessel cannot be renamed this way. All checks
// precede applyDesc, and false means nothing changed.
bool setVessel(OBJHANDLE h, const VesselDesc& desc) {
    VesselRec* v = vessel(h);
    if (v == nullptr || !finiteDesc(desc)) return false;
    if (desc.hasClass && !terminated(desc.className, kNameLength)) return false;
    if (desc.body != nullptr && body(desc.body) == nullptr) return false;
    if (desc.status != 0 && desc.status != 1) return false;
    applyDesc(*v, desc);
    return true;
}

bool removeVessel(OBJHANDLE h) { return deleteVessel(h, nullptr); }

int vesselCount() { return static_cast<int>(world().vessels.size()); }

// Removing a vessel shifts the later ones down by one, so a loop that removes while counting
// should run from the end.
OBJHANDLE vesselAt(int index) {
    World& w = world();
    if (index < 0 || index >= static_cast<int>(w.vessels.size())) return nullptr;
    return w.vessels[static_cast<size_t>(index)];
}

OBJHANDLE findVessel(const char* name) {
    if (name == nullptr) return nullptr;
    auto& byName = world().vesselByName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

bool isVessel(OBJHANDLE h) { return vessel(h) != nullptr; }

// The record owns the interface object through its unique_ptr; callers must not delete it.
VESSEL* vesselInterface(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    return v ? v->iface.get() : nullptr;
}

void setCreationDefaults(const VesselDesc& desc) { world().creationDefaults = desc; }

MATRIX3 vesselRotation(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    return v ? v->rot : identity();
}

VECTOR3 vesselGlobalPos(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    return v ? vesselGlobalPosition(*v) : vec(0, 0, 0);
}

// Shifts first and turns second, the reverse order of vesselLocal2Global, which makes the two each
// other's inverse.
VECTOR3 vesselGlobal2Local(OBJHANDLE h, const VECTOR3& glob) {
    VesselRec* v = vessel(h);
    if (v == nullptr) return vec(0, 0, 0);
    return tmul(v->rot, glob - vesselGlobalPosition(*v));
}

VECTOR3 vesselLocal2Global(OBJHANDLE h, const VECTOR3& loc) {
    VesselRec* v = vessel(h);
    if (v == nullptr) return vec(0, 0, 0);
    return mul(v->rot, loc) + vesselGlobalPosition(*v);
}

// Measured from the mean radius, without terrain: a vessel 5 above ground that is 200 high gives
// 205 here, while the landed altitude of fillStatus2 gives 5.
double vesselAltitude(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    if (v == nullptr) return 0.0;
    BodyRec* b = body(v->body);
    return b ? length(v->rpos) - b->d.radius : 0.0;
}

// Each point is turned by the vessel's attitude and added to its position, giving the point's
// distance from the body's centre.
bool vesselTouchdownRadii(OBJHANDLE h, double out[3]) {
    VesselRec* v = vessel(h);
    if (v == nullptr || out == nullptr || body(v->body) == nullptr) return false;
    for (int k = 0; k < 3; ++k) out[k] = length(v->rpos + mul(v->rot, v->td[k]));
    return true;
}

bool vesselStatus(OBJHANDLE h, VESSELSTATUS* out) {
    VesselRec* v = vessel(h);
    if (v == nullptr || out == nullptr) return false;
    fillStatus1(*v, out);
    return true;
}

bool vesselStatus2(OBJHANDLE h, VESSELSTATUS2* out) {
    VesselRec* v = vessel(h);
    if (v == nullptr || out == nullptr) return false;
    // fillStatus2 preserves these two fields, so they must be set before the call; the caller's
    // record may be uninitialised.
    out->version = 2;
    out->flag = 0;
    fillStatus2(*v, out);
    return true;
}

VECTOR3 vesselPendingForce(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    return v ? v->force : vec(0, 0, 0);
}

// The returned number indexes thrusterLevel, so callers must test for -1 before using it.
static int thrusterIndex(THGROUP_TYPE g) {
    switch (g) {
        case THGROUP_MAIN: return 0;
        case THGROUP_RETRO: return 1;
        case THGROUP_HOVER: return 2;
        case THGROUP_USER: return 3;
        default: return -1;
    }
}

namespace detail {
int thrusterSlot(THGROUP_TYPE g) { return thrusterIndex(g); }
}  // namespace detail

double vesselThrusterGroupLevel(OBJHANDLE h, THGROUP_TYPE group) {
    VesselRec* v = vessel(h);
    const int i = thrusterIndex(group);
    return (v && i >= 0) ? v->thrusterLevel[i] : 0.0;
}

double vesselControlSurfaceLevel(OBJHANDLE h, AIRCTRL_TYPE surface) {
    VesselRec* v = vessel(h);
    // The range test below keeps an enum value outside 0 to 5 from indexing past controlLevel.
    const int i = static_cast<int>(surface);
    return (v && i >= 0 && i < 6) ? v->controlLevel[i] : 0.0;
}

DWORD vesselADCtrlMode(OBJHANDLE h) {
    VesselRec* v = vessel(h);
    return v ? v->adCtrlMode : 0;
}

void setWheelbrakeLevel(OBJHANDLE h, int which, double level) {
    VesselRec* v = vessel(h);
    // A NaN or infinite level is dropped and both brakes keep their values.
    if (v == nullptr || !std::isfinite(level)) return;
    // 0 both, 1 left, 2 right (GetWheelbrakeLevel(0) gives their mean).
    if (which == 0 || which == 1) v->wheelbrake[0] = level;
    if (which == 0 || which == 2) v->wheelbrake[1] = level;
}

}  // namespace qxhost
