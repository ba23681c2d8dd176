// Ground contact on the smooth sphere: resting a vessel on the plane of its
// touchdown points, and the world step.
#include <cmath>

#include "host_state.h"

namespace qxhost {
namespace detail {

namespace {

const double kTwoPi = 6.283185307179586;

struct TouchdownPlane {
    VECTOR3 normal;   // unit, vessel frame, on the vessel's up side
    double height;    // distance of the origin above the plane; negative below it
};

TouchdownPlane touchdownPlane(const VECTOR3 td[3]) {
    TouchdownPlane p;
    VECTOR3 n = cross(td[1] - td[0], td[2] - td[0]);
    if (length(n) < 1e-12) {
        // Points in a line: rest on the lowest of them, upright.
        p.normal = vec(0, 1, 0);
        double lowest = td[0].y;
        for (int k = 1; k < 3; ++k) lowest = std::fmin(lowest, td[k].y);
        p.height = -lowest;  // negative when all of them lie above the origin
        return p;
    }
    n = unit(n);
    // The plane's up side is the vessel's own up (+y), whatever order the
    // points come in, so points raised above the origin (a terrain module
    // resting a vessel in a hollow) put its origin below the surface. Only a
    // plane that stands vertical in the vessel frame takes the origin's side.
    if (n.y < 0 || (n.y == 0 && dot(n, td[0]) > 0)) n = n * -1.0;
    double h = -dot(n, td[0]);
    p.normal = n;
    p.height = h;
    return p;
}

// Up, north and east at (lat, lng) in the body frame.
void horizon(double lat, double lng, VECTOR3* up, VECTOR3* north, VECTOR3* east) {
    const double cl = std::cos(lat), sl = std::sin(lat), cg = std::cos(lng), sg = std::sin(lng);
    *up = vec(cg * cl, sl, sg * cl);
    *north = vec(-cg * sl, cl, -sg * sl);
    *east = vec(-sg, 0, cg);
}

}  // namespace

VECTOR3 vesselGlobalPosition(const VesselRec& v) {
    BodyRec* b = body(v.body);
    return b ? b->d.gpos + v.rpos : v.rpos;
}

void surfacePosition(const VesselRec& v, double* lat, double* lng, double* hdg) {
    BodyRec* b = body(v.body);
    double la = 0, lo = 0, hd = 0;
    if (b != nullptr) {
        const MATRIX3 bm = bodyMatrix(b->d);
        const VECTOR3 q = tmul(bm, v.rpos);
        la = std::atan2(q.y, std::hypot(q.x, q.z));
        lo = std::atan2(q.z, q.x);
        VECTOR3 up, north, east;
        horizon(la, lo, &up, &north, &east);
        // As the host: the compass angle of +z on the horizon, or of -y
        // where +z stands vertical.
        VECTOR3 f = tmul(bm, mul(v.rot, vec(0, 0, 1)));
        f = f - up * dot(f, up);
        if (length(f) < 1e-9) {
            f = tmul(bm, mul(v.rot, vec(0, -1, 0)));
            f = f - up * dot(f, up);
        }
        hd = std::atan2(dot(f, east), dot(f, north));
    }
    if (lat) *lat = la;
    if (lng) *lng = lo;
    if (hdg) *hdg = hd;
}

MATRIX3 restingRotation(double lat, double lng, double hdg, const VECTOR3& n) {
    VECTOR3 up, north, east;
    horizon(lat, lng, &up, &north, &east);
    const VECTOR3 fwd = north * std::cos(hdg) + east * std::sin(hdg);
    const MATRIX3 upright = columns(cross(up, fwd), up, fwd);
    const VECTOR3 a = mul(upright, n);
    VECTOR3 axis = cross(a, up);
    const double s = length(axis), co = dot(a, up);
    if (s > 1e-12) {
        axis = axis * (std::atan2(s, co) / s);
    } else {
        // Upright already, or upside down: half a turn about east.
        axis = co < 0 ? east * (kTwoPi / 2) : vec(0, 0, 0);
    }
    return mul(axisAngle(axis), upright);
}

void restLanded(VesselRec& v) {
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    const TouchdownPlane plane = touchdownPlane(v.td);
    VECTOR3 up, north, east;
    horizon(v.surfLat, v.surfLng, &up, &north, &east);
    const MATRIX3 bm = bodyMatrix(b->d);
    v.rot = mul(bm, restingRotation(v.surfLat, v.surfLng, v.surfHdg, plane.normal));
    const VECTOR3 gu = mul(bm, up);
    v.rpos = gu * (b->d.radius + terrainElevation(v.body, v.surfLng, v.surfLat) + plane.height);
    v.rvel = surfaceVelocity(b->d, v.rpos);
    v.status = 1;
}

MATRIX3 axisAngle(const VECTOR3& w) {
    const double a = length(w);
    if (a == 0.0) return identity();
    const VECTOR3 k = w * (1.0 / a);
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    return mat(t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y,
               t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x,
               t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c);
}

namespace {

void stepFree(VesselRec& v, double dt) {
    BodyRec* b = body(v.body);
    VECTOR3 acc = vec(0, 0, 0);
    if (b != nullptr) {
        const double r = length(v.rpos);
        if (r > 0) acc = v.rpos * (-gmOf(b->d) / (r * r * r));
    }
    if (v.mass > 0) acc = acc + mul(v.rot, v.force) * (1.0 / v.mass);
    v.rvel = v.rvel + acc * dt;
    v.rpos = v.rpos + v.rvel * dt;
    v.rot = mul(v.rot, axisAngle(v.vrot * dt));
    if (b == nullptr) return;

    bool touching = false;
    for (int k = 0; k < 3; ++k) {
        // A point reaches the ground at the mean radius plus the host's own terrain under it.
        const VECTOR3 q = v.rpos + mul(v.rot, v.td[k]);
        if (length(q) <= b->d.radius + terrainElevationUnder(v.body, b->d, q)) touching = true;
    }
    if (!touching) return;
    surfacePosition(v, &v.surfLat, &v.surfLng, &v.surfHdg);
    v.vrot = vec(0, 0, 0);
    v.compression = 0.0;
    restLanded(v);
}

// A landed vessel on springs: sunk by the compression, which relaxes toward
// its load, and tilted a little about the horizon's axes at its place.
void holdOnSprings(VesselRec& v, double dt, double simt) {
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    const double r = length(v.rpos);
    if (!(r > 0)) return;
    const VECTOR3 up = v.rpos * (1.0 / r);
    const double load = v.mass > 0 ? v.mass * gmOf(b->d) / (r * r) : 0.0;
    const double target = load / kSpringStiffness;
    v.compression = target + (v.compression - target) * std::exp(-dt / kSpringRelaxation);
    v.rpos = v.rpos - up * v.compression;
    VECTOR3 east = cross(mul(bodyMatrix(b->d), vec(0, 1, 0)), up);
    if (length(east) < 1e-9) east = cross(vec(1, 0, 0), up);
    east = unit(east);
    const VECTOR3 north = cross(up, east);
    const double a = kSpringTilt * std::sin(kTwoPi * simt / kSpringTiltPeriods[0]);
    const double c = kSpringTilt * std::sin(kTwoPi * simt / kSpringTiltPeriods[1]);
    v.rot = mul(axisAngle(east * a + north * c), v.rot);
}

// Any force, any engaged thruster with fuel, or a change of points since
// the last step ends the landed state.
bool liftsOff(const VesselRec& v) {
    if (v.forceActive) return true;
    if (v.fuel > 0.0) {
        for (double level : v.thrusterLevel) {
            if (level > 0.0) return true;
        }
    }
    return false;
}

}  // namespace

void stepWorld(double dt) {
    World& w = world();
    w.simt += dt;
    w.mjd += dt / 86400.0;
    w.lastDt = dt;
    for (BodyRec* b : w.bodies) {
        b->d.rotation = std::fmod(b->d.rotation + b->d.rotationRate * dt, kTwoPi);
    }
    const ContactModel model = w.contactModel;
    for (VesselRec* v : w.vessels) {
        if (w.driving && v->driveSpeed != 0.0) applyDrive(*v, dt);
        if (v->status == 1 && liftsOff(*v)) {
            // As the host: velocity the ground's, no spin, and free flight.
            v->status = 0;
            v->vrot = vec(0, 0, 0);
            BodyRec* b = body(v->body);
            if (b != nullptr) v->rvel = surfaceVelocity(b->d, v->rpos);
        }
        v->forceActive = false;
        if (model == ContactModel::Dynamic) {
            if (v->status == 1) {
                carryLanded(*v);
            } else {
                stepOnSprings(*v, dt);
            }
        } else if (v->status == 1) {
            restLanded(*v);
        } else {
            stepFree(*v, dt);
        }
        if (model == ContactModel::Springs && v->status == 1) holdOnSprings(*v, dt, w.simt);
        v->force = vec(0, 0, 0);
        v->torque = vec(0, 0, 0);
    }
}

void endStep() {
    World& w = world();
    if (w.contactModel != ContactModel::Dynamic) return;
    for (VesselRec* v : w.vessels) endStepOnSprings(*v, w.simt);
}

void addForce(VesselRec& v, const VECTOR3& F, const VECTOR3& r) {
    v.force = v.force + F;
    v.torque = v.torque + cross(r, F);
    if (F.x != 0.0 || F.y != 0.0 || F.z != 0.0) v.forceActive = true;
}

}  // namespace detail

void step(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    detail::stepWorld(dt);
    detail::endStep();
}

void setContactModel(ContactModel model) {
    detail::World& w = detail::world();
    if (model == ContactModel::Dynamic && w.contactModel != ContactModel::Dynamic) {
        // Landed vessels keep the pose they have now; the rest is decided anew.
        for (detail::VesselRec* v : w.vessels) {
            v->contact = v->status == 1;
            v->restTesting = false;
            if (v->status == 1) detail::holdPose(*v);
        }
    }
    w.contactModel = model;
}
ContactModel contactModel() { return detail::world().contactModel; }

void setSprings(bool on) { setContactModel(on ? ContactModel::Springs : ContactModel::Square); }
bool springs() { return detail::world().contactModel == ContactModel::Springs; }

void setVertexCalls(bool on) { detail::world().vertexCalls = on; }
bool vertexCalls() { return detail::world().vertexCalls; }

bool vesselGroundContact(OBJHANDLE vessel) {
    detail::VesselRec* v = detail::vessel(vessel);
    if (v == nullptr) return false;
    return v->status == 1 || (detail::world().contactModel == ContactModel::Dynamic && v->contact);
}

bool setDrive(OBJHANDLE vessel, double speed) {
    detail::VesselRec* v = detail::vessel(vessel);
    if (v == nullptr || !std::isfinite(speed)) return false;
    v->driveSpeed = speed;
    v->driveIntegral = 0.0;
    if (speed != 0.0) detail::world().driving = true;
    return true;
}

VECTOR3 groundVelocity(OBJHANDLE body, const VECTOR3& rel) {
    detail::BodyRec* b = detail::body(body);
    return b != nullptr ? detail::surfaceVelocity(b->d, rel) : detail::vec(0, 0, 0);
}

}  // namespace qxhost
