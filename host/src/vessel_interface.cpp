// VESSEL: a thin interface bound to a vessel handle; every method looks the
// vessel up afresh, so an interface of a removed vessel answers as unknown.
#include <cmath>
#include <cstring>

#include "host_state.h"

using namespace qxhost;
using namespace qxhost::detail;

namespace {

// Answers vessel queries and commands by resolving the stored handle through vessel() and, where a
// reference body is needed, v->body through body(). When a lookup fails, queries fall back to
// zeros, null, false or an untouched output. Flight angles and speeds start from horizonAt and
// airspeed, which turn the body-relative state into a local frame and a velocity against the
// surface. Commands write the raw arguments into the call record first and only then check the
// vessel and the values, so a refused command is recorded too. Coordinate transforms, status
// records and size changes are passed on to shared helpers.
VECTOR3 zero() { return vec(0, 0, 0); }

struct Horizon {
    VECTOR3 up, north, east;  // global orientation
};

// Rotates the position into body axes, reads latitude and longitude there with y as the polar
// axis, builds the three unit vectors from them and rotates those back. For q = (R, 0, 0) both
// angles are 0, so in body axes up is (1, 0, 0), north (0, 1, 0) and east (0, 0, 1).
Horizon horizonAt(const VesselRec& v, const BodyRec& b) {
    const MATRIX3 bm = bodyMatrix(b.d);
    const VECTOR3 q = tmul(bm, v.rpos);
    // hypot is never negative, so latitude stays within plus or minus pi/2. Over a pole x and z
    // are both 0 and atan2(0, 0) gives longitude 0, which still yields a full set of axes instead
    // of NaN.
    const double lat = std::atan2(q.y, std::hypot(q.x, q.z)), lng = std::atan2(q.z, q.x);
    const double cl = std::cos(lat), sl = std::sin(lat), cg = std::cos(lng), sg = std::sin(lng);
    Horizon h;
    h.up = mul(bm, vec(cg * cl, sl, sg * cl));
    h.north = mul(bm, vec(-cg * sl, cl, -sg * sl));
    h.east = mul(bm, vec(-sg, 0, cg));
    return h;
}

// The result is in the same axes as rvel, so callers rotate it or project it as they need. A
// vessel that moves along with the surface below it has airspeed zero.
VECTOR3 airspeed(const VesselRec& v, const BodyRec& b) { return v.rvel - surfaceVelocity(b.d, v.rpos); }

// Rounding can push the dot product of two unit vectors just past 1, and asin of such a value is
// NaN.
double clampUnit(double x) { return std::fmax(-1.0, std::fmin(1.0, x)); }

}  // namespace

// The stand-in's own record of a vessel is its handle.
VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) : hVessel_(hVessel), fmodel_(static_cast<short>(fmodel)), version_(0) {}

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif

const OBJHANDLE VESSEL::GetHandle() const {
    QX_COUNT("VESSEL::GetHandle");
    return hVessel_;
}

char* VESSEL::GetName() const {
    QX_COUNT("VESSEL::GetName");
    // The return type is a writable char*, so a string literal won't do. This one byte is shared
    // by the calls that find no vessel or an empty name, and callers get a string rather than
    // null.
    static char unknown[1] = "";
    VesselRec* v = vessel(hVessel_);
    // Points into the record's own string, so the pointer is good only while that name is left
    // unchanged.
    return v && !v->name.empty() ? &v->name[0] : unknown;
}

char* VESSEL::GetClassNameA() const {
    QX_COUNT("VESSEL::GetClassNameA");
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr || !v->hasClass) return nullptr;
    return &v->className[0];
}

const OBJHANDLE VESSEL::GetSurfaceRef() const {
    QX_COUNT("VESSEL::GetSurfaceRef");
    VesselRec* v = vessel(hVessel_);
    return v ? v->body : nullptr;
}

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
    QX_COUNT("VESSEL::GetGlobalPos");
    VesselRec* v = vessel(hVessel_);
    pos = v ? vesselGlobalPosition(*v) : zero();
}

void VESSEL::Global2Local(const VECTOR3& glob, VECTOR3& loc) const {
    QX_COUNT("VESSEL::Global2Local");
    // The helper does its own lookup and gives the zero vector for an unknown vessel. Local2Global
    // is the inverse.
    loc = vesselGlobal2Local(hVessel_, glob);
}

void VESSEL::Local2Global(const VECTOR3& loc, VECTOR3& glob) const {
    QX_COUNT("VESSEL::Local2Global");
    glob = vesselLocal2Global(hVessel_, loc);
}

namespace {

// Periapsis and apoapsis distances of the orbit about the reference body;
// false (nothing written) without a body or a usable state.
bool apsides(OBJHANDLE h, double* pe, double* ap, OBJHANDLE* ref) {
    VesselRec* v = vessel(h);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return false;
    const double mu = gmOf(b->d), r = length(v->rpos);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    // Both numbers are divisors below.
    if (!(mu > 0) || !(r > 0)) return false;
    // hv is the angular momentum per unit mass. ev is the eccentricity vector, whose length is the
    // eccentricity e.
    const VECTOR3 hv = cross(v->rpos, v->rvel);
    const VECTOR3 ev = cross(v->rvel, hv) * (1.0 / mu) - v->rpos * (1.0 / r);
    // p is the semi-latus rectum. With mu = 1, r = 1 and a sideways speed of 1.2, hv has length
    // 1.2, p is 1.44 and e is 0.44, so periapsis is 1.44 / 1.44 = 1 and apoapsis 1.44 / 0.56,
    // about 2.57.
    const double e = length(ev), p = dot(hv, hv) / mu;
    *pe = p / (1.0 + e);
    *ap = p / (1.0 - e);  // infinite for a parabola, negative for a hyperbola
    *ref = v->body;
    return true;
}

}  // namespace

OBJHANDLE VESSEL::GetPeDist(double& pedist) const {
    QX_COUNT("VESSEL::GetPeDist");
    double pe, ap;
    OBJHANDLE ref = nullptr;
    // On failure pedist keeps the caller's old value, so the null return is the only sign that it
    // was not set.
    if (!apsides(hVessel_, &pe, &ap, &ref)) return nullptr;
    pedist = pe;
    return ref;
}

OBJHANDLE VESSEL::GetApDist(double& apdist) const {
    QX_COUNT("VESSEL::GetApDist");
    double pe, ap;
    OBJHANDLE ref = nullptr;
    // As in GetPeDist, apdist is untouched on failure. A non-null return can still come with an
    // infinite or negative distance, for an open orbit.
    if (!apsides(hVessel_, &pe, &ap, &ref)) return nullptr;
    apdist = ap;
    return ref;
}

void VESSEL::AddForce(const VECTOR3& F, const VECTOR3& r) const {
    QX_COUNT("VESSEL::AddForce");
    CallRec& c = recordCall(CallKind::AddForce);
    c.vessel = hVessel_;
    c.points[0] = F;
    c.points[1] = r;
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr || !finite(F) || !finite(r)) return;
    addForce(*v, F, r);
}

bool VESSEL::GetHorizonAirspeedVector(VECTOR3& out) const {
    QX_COUNT("VESSEL::GetHorizonAirspeedVector");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return false;
    const Horizon hz = horizonAt(*v, *b);
    const VECTOR3 a = airspeed(*v, *b);
    // The order is east, up, north for x, y, z. Flying due north at 100 gives (0, 0, 100).
    out = vec(dot(a, hz.east), dot(a, hz.up), dot(a, hz.north));
    return true;
}

bool VESSEL::GetShipAirspeedVector(VECTOR3& out) const {
    QX_COUNT("VESSEL::GetShipAirspeedVector");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return false;
    // tmul applies the transpose of the rotation, which takes a vector from global axes to vessel
    // axes.
    out = tmul(v->rot, airspeed(*v, *b));
    return true;
}

// Pitch: angle of the vessel's +z above the horizon plane.
double VESSEL::GetPitch() const {
    QX_COUNT("VESSEL::GetPitch");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return 0.0;
    // The dot product of the nose direction with up is the sine of the pitch: 0 when level, 1 and
    // so pi/2 when pointing straight up.
    return std::asin(clampUnit(dot(mul(v->rot, vec(0, 0, 1)), horizonAt(*v, *b).up)));
}

// Bank: rotation about +z that brings the vessel's +y nearest to up;
// positive when +x points down.
double VESSEL::GetBank() const {
    QX_COUNT("VESSEL::GetBank");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return 0.0;
    const VECTOR3 up = horizonAt(*v, *b).up;
    // Only the ratio and the signs of the two projections matter, so no clamp is needed. Level
    // flight gives atan2(0, 1) = 0, +x straight down gives atan2(1, 0) = pi/2, and upside down
    // gives a half turn.
    return std::atan2(-dot(mul(v->rot, vec(1, 0, 0)), up), dot(mul(v->rot, vec(0, 1, 0)), up));
}

// Angle of attack: of the airspeed vector in the vessel's y-z plane.
double VESSEL::GetAOA() const {
    QX_COUNT("VESSEL::GetAOA");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr) return 0.0;
    const VECTOR3 a = tmul(v->rot, airspeed(*v, *b));
    // With no flow in this plane the signs of the zeros would pick the angle, since atan2(-0.0,
    // -0.0) is -pi. Returning 0 keeps a vessel at rest from showing a half turn.
    if (a.y == 0.0 && a.z == 0.0) return 0.0;
    // y is negated so that sinking relative to the nose counts as positive: a = (0, -10, 100)
    // gives atan2(10, 100), about 0.1 rad.
    return std::atan2(-a.y, a.z);
}

double VESSEL::GetAirspeed() const {
    QX_COUNT("VESSEL::GetAirspeed");
    VesselRec* v = vessel(hVessel_);
    BodyRec* b = v ? body(v->body) : nullptr;
    // Length is the same in any axes, so no rotation is applied.
    return b ? length(airspeed(*v, *b)) : 0.0;
}

void VESSEL::GetStatus(VESSELSTATUS& status) const {
    QX_COUNT("VESSEL::GetStatus");
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr) {
        std::memset(&status, 0, sizeof(status));
        return;
    }
    fillStatus1(*v, &status);
}

void VESSEL::GetStatusEx(void* status) const {
    QX_COUNT("VESSEL::GetStatusEx");
    // The version field is an input: the caller has to set it before the call.
    VESSELSTATUS2* s = static_cast<VESSELSTATUS2*>(status);
    VesselRec* v = vessel(hVessel_);
    // Only version-2 records are known; anything else is left as it is.
    if (s == nullptr || v == nullptr || s->version != 2) return;
    fillStatus2(*v, s);
}

void VESSEL::DefSetStateEx(const void* status) const {
    QX_COUNT("VESSEL::DefSetStateEx");
    if (status == nullptr) return;
    CallRec& c = recordCall(CallKind::DefSetStateEx);
    c.vessel = hVessel_;
    // The whole record is copied before its version is looked at, so status must point to at least
    // sizeof(VESSELSTATUS2) readable bytes.
    std::memcpy(&c.status, status, sizeof(VESSELSTATUS2));
    VesselRec* v = vessel(hVessel_);
    // Applied from the recorded copy, and number keeps the outcome: 1 when the state was accepted,
    // 0 when it was refused or the vessel is unknown.
    c.number = (v != nullptr && applyStatus2(*v, c.status)) ? 1 : 0;
}

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
    QX_COUNT("VESSEL::SetThrusterGroupLevel");
    // Thruster, control surface and AD mode calls share this kind and are told apart by number:
    // the group as it is here, 1000 plus the surface type, or 2000 for the mode.
    CallRec& c = recordCall(CallKind::SetFlightControl);
    c.vessel = hVessel_;
    c.number = static_cast<int>(thgt);
    c.value = level;
    VesselRec* v = vessel(hVessel_);
    const int i = thrusterSlot(thgt);
    if (v == nullptr || i < 0 || !std::isfinite(level)) return;
    // The record above keeps the raw level while the vessel gets the clamped one: a level of 1.5
    // is recorded as 1.5 and stored as 1.0.
    v->thrusterLevel[i] = std::fmax(0.0, std::fmin(1.0, level));
    // The status records and getVessel report engMain and engHovr rather than thrusterLevel, so
    // these two copies must follow the slot.
    if (thgt == THGROUP_MAIN) v->engMain = v->thrusterLevel[i];
    if (thgt == THGROUP_HOVER) v->engHovr = v->thrusterLevel[i];
}

double VESSEL::GetThrusterGroupLevel(THGROUP_TYPE thgt) const {
    QX_COUNT("VESSEL::GetThrusterGroupLevel");
    return vesselThrusterGroupLevel(hVessel_, thgt);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
    QX_COUNT("VESSEL::SetControlSurfaceLevel");
    CallRec& c = recordCall(CallKind::SetFlightControl);
    c.vessel = hVessel_;
    c.number = 1000 + static_cast<int>(type);
    c.value = level;
    VesselRec* v = vessel(hVessel_);
    const int i = static_cast<int>(type);
    // The bound of 6 must agree with the one in vesselControlSurfaceLevel, which reads the same
    // array.
    if (v == nullptr || i < 0 || i >= 6 || !std::isfinite(level)) return;
    // Unlike thrusters, surfaces deflect both ways, so the range runs from -1 to 1.
    v->controlLevel[i] = std::fmax(-1.0, std::fmin(1.0, level));
}

double VESSEL::GetControlSurfaceLevel(AIRCTRL_TYPE type) const {
    QX_COUNT("VESSEL::GetControlSurfaceLevel");
    return vesselControlSurfaceLevel(hVessel_, type);
}

void VESSEL::SetADCtrlMode(DWORD mode) const {
    QX_COUNT("VESSEL::SetADCtrlMode");
    CallRec& c = recordCall(CallKind::SetFlightControl);
    c.vessel = hVessel_;
    c.number = 2000;
    // A double holds each 32-bit value exactly, so the mode survives the conversion.
    c.value = static_cast<double>(mode);
    if (VesselRec* v = vessel(hVessel_)) v->adCtrlMode = mode;
}

void VESSEL::GetTouchdownPoints(VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3) const {
    QX_COUNT("VESSEL::GetTouchdownPoints");
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr) {
        pt1 = pt2 = pt3 = zero();
        return;
    }
    pt1 = v->td[0];
    pt2 = v->td[1];
    pt3 = v->td[2];
}

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const {
    QX_COUNT("VESSEL::SetTouchdownPoints");
    CallRec& c = recordCall(CallKind::SetTouchdownPoints);
    c.vessel = hVessel_;
    c.points[0] = pt1;
    c.points[1] = pt2;
    c.points[2] = pt3;
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr || !finite(pt1) || !finite(pt2) || !finite(pt3)) return;
    // Stored now; the next step rests the vessel on them. As the host's
    // three-point call, they replace every vertex the vessel had, with
    // springs from its empty mass, and count as a force on it.
    setThreePoints(*v, pt1, pt2, pt3);
    v->forceActive = true;
}

DWORD VESSEL::GetTouchdownPointCount() const {
    QX_COUNT("VESSEL::GetTouchdownPointCount");
    VesselRec* v = vessel(hVessel_);
    return v ? static_cast<DWORD>(v->vertices.size()) : 0;
}

bool VESSEL::GetTouchdownPoint(TOUCHDOWNVTX& tdvtx, DWORD idx) const {
    QX_COUNT("VESSEL::GetTouchdownPoint");
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr || idx >= v->vertices.size()) return false;
    // As the host's: its own record is one field longer and is copied as
    // ours, so mu gets a value of its spring model (for the first three,
    // each one's share of the load per newton, 1 / (3 k) for three equal
    // springs; nothing meaningful beyond) and mu_lng the lateral
    // coefficient; the longitudinal one is not handed out.
    const TOUCHDOWNVTX& own = v->vertices[idx];
    tdvtx = own;
    tdvtx.mu = idx < 3 && own.stiffness > 0.0 ? 1.0 / (3.0 * own.stiffness) : std::nan("");
    tdvtx.mu_lng = own.mu;
    return true;
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) const {
    QX_COUNT("VESSEL::SetTouchdownPoints");
    CallRec& c = recordCall(CallKind::SetTouchdownPoints);
    c.vessel = hVessel_;
    VesselRec* v = vessel(hVessel_);
    if (tdvtx == nullptr || ntdvtx < 3) return;
    for (int k = 0; k < 3; ++k) c.points[k] = tdvtx[k].pos;
    c.number = static_cast<int>(ntdvtx);
    if (v == nullptr) return;
    for (DWORD i = 0; i < ntdvtx; ++i) {
        if (!finite(tdvtx[i].pos)) return;
    }
    setVertices(*v, tdvtx, ntdvtx);
    v->forceActive = true;
}

// 0: mean of both, 1: left, 2: right.
double VESSEL::GetWheelbrakeLevel(int which) const {
    QX_COUNT("VESSEL::GetWheelbrakeLevel");
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr) return 0.0;
    if (which == 1) return v->wheelbrake[0];
    if (which == 2) return v->wheelbrake[1];
    // Reached for 0 and for any other value besides 1 and 2. Left at 1 and right at 0 give 0.5.
    return 0.5 * (v->wheelbrake[0] + v->wheelbrake[1]);
}

void VESSEL::GetAngularVel(VECTOR3& avel) const {
    QX_COUNT("VESSEL::GetAngularVel");
    VesselRec* v = vessel(hVessel_);
    avel = v ? v->vrot : zero();
}

void VESSEL::GetPMI(VECTOR3& pmi) const {
    QX_COUNT("VESSEL::GetPMI");
    VesselRec* v = vessel(hVessel_);
    pmi = v ? v->pmi : zero();
}

double VESSEL::GetSize() const {
    QX_COUNT("VESSEL::GetSize");
    VesselRec* v = vessel(hVessel_);
    return v ? v->size : 0.0;
}

void VESSEL::SetSize(double size) const {
    QX_COUNT("VESSEL::SetSize");
    CallRec& c = recordCall(CallKind::SetSize);
    c.vessel = hVessel_;
    c.value = size;
    VesselRec* v = vessel(hVessel_);
    if (v == nullptr || !std::isfinite(size) || size < 0) return;
    // Goes through the helper instead of writing v->size, so that a camera aimed at this vessel is
    // rescaled too.
    setVesselSize(*v, size);
}

double VESSEL::GetCOG_elev() const {
    QX_COUNT("VESSEL::GetCOG_elev");
    VesselRec* v = vessel(hVessel_);
    return v ? v->cogElev : 0.0;
}

namespace {

// The vertex calls as a module calls what it finds in the host program:
// plain functions taking the vessel first, in the member convention.
DWORD QX_THISCALL programCount(const VESSEL* v) { return v->GetTouchdownPointCount(); }
bool QX_THISCALL programGet(const VESSEL* v, TOUCHDOWNVTX* t, DWORD i) { return v->GetTouchdownPoint(*t, i); }
void QX_THISCALL programSet(const VESSEL* v, const TOUCHDOWNVTX* t, DWORD n) { v->SetTouchdownPoints(t, n); }


}  // namespace

void* qxHostProgramProc(const char* name) {
    if (name == nullptr) return nullptr;
    // The names the host's GNU build exports them by.
    if (world().elevationCall && std::strcmp(name, "_Z20oapiSurfaceElevationPvdd") == 0) {
        return reinterpret_cast<void*>(&oapiSurfaceElevation);
    }
    if (!world().vertexCalls) return nullptr;
    if (std::strcmp(name, "_ZNK6VESSEL22GetTouchdownPointCountEv") == 0) return reinterpret_cast<void*>(&programCount);
    if (std::strcmp(name, "_ZNK6VESSEL17GetTouchdownPointER12TOUCHDOWNVTXm") == 0) return reinterpret_cast<void*>(&programGet);
    if (std::strcmp(name, "_ZNK6VESSEL18SetTouchdownPointsEPK12TOUCHDOWNVTXm") == 0) return reinterpret_cast<void*>(&programSet);
    return nullptr;
}
