// The host's own ground contact (ContactModel::Dynamic): each touchdown
// vertex pressed into the sphere pushes on the vessel with its spring, its
// damping and its friction, in the host's sub-steps and within the host's
// limits; a vessel at rest on its springs for 5 s lands in the pose it has
// then, and a landed vessel is carried with its body.
//
// Frames and signs are the stand-in's: a vessel turns as rot * axisAngle(w dt)
// (w = vrot, vessel frame), so a point p of it moves at cross(w, p) and a
// force F at p turns it by cross(p, F).
#include <algorithm>
#include <cmath>

#include "host_state.h"

namespace qxhost {
namespace detail {

namespace {

const double kPi = 3.141592653589793;

// The host's figures.
const int kContactSubsteps = 10;          // sub-steps per step while in contact
const double kFreeSubstep = 0.1;          // s: the longest sub-step out of contact
const double kGateAltitude = 1e4;         // m over the mean radius: no contact above
const double kGateSizes = 2.0;            // times the size over the surface: no contact above
const double kDepthClamp = 1.0;           // m: a vertex pushes as if no deeper
const double kLoadDepth = 0.1;            // m: the friction load stops growing past it
const double kSlipSpeed = 10.0;           // m/s: friction fades below it
const double kTorqueBound = 10.0 * kPi / 180.0;  // rad of turn per sub-step from contact torque
const double kDescentPerSubstep = 0.1;    // m: a first contact comes down no faster
const double kSpinBound = 100.0 * kPi;    // rad/s
const double kRestStart = 0.1;            // s after the rest test starts before it compares
const double kRestTime = 5.0;             // s at rest before landing
const double kRestDrift = 1e-4;           // m^2/s
const double kRestTurn = 1e-4;            // rad/s

// The drive: how quickly the pilot corrects the speed, and the most
// acceleration the drive gives, in units of the body's surface gravity.
const double kDriveResponse = 1.0;        // s
const double kDriveHold = 5.0;            // s: integral part's time
const double kDriveMostG = 1.0;

// The body's angular velocity, global orientation: its surface moves at
// cross(spin, r) (see surfaceVelocity).
VECTOR3 bodySpin(const BodyDesc& b) {
    BodyDesc tilt = b;
    tilt.rotation = 0.0;
    return mul(bodyMatrix(tilt), vec(0, -b.rotationRate, 0));
}

// What holds over one step of one vessel.
struct StepSetting {
    const VesselRec* v;
    double gm, radius, mass;
    VECTOR3 spin;
    double dt;      // the host's sub-step: its friction and torque bounds use it
    bool forces;    // false: contact is only looked for
};

// The state the integrator carries; turn is the rotation (vessel frame)
// since rot.
struct Motion {
    VECTOR3 r, v, turn, w;
};

struct Change {
    VECTOR3 r, v, turn, w;
};

Motion advanced(const Motion& m, const Change& c, double h) {
    return Motion{m.r + c.r * h, m.v + c.v * h, m.turn + c.turn * h, m.w + c.w * h};
}

// Angular acceleration from a torque per unit mass (the host's moments of
// inertia are per unit mass); an axis without inertia does not turn.
VECTOR3 eulerInverse(const VECTOR3& tau, const VECTOR3& w, const VECTOR3& pmi) {
    const double ax = pmi.x > 0 ? (tau.x - (pmi.z - pmi.y) * w.y * w.z) / pmi.x : 0.0;
    const double ay = pmi.y > 0 ? (tau.y - (pmi.x - pmi.z) * w.z * w.x) / pmi.y : 0.0;
    const double az = pmi.z > 0 ? (tau.z - (pmi.y - pmi.x) * w.x * w.y) / pmi.z : 0.0;
    return vec(ax, ay, az);
}

// Friction of one vertex along a direction: the coefficient times the load,
// fading as the square root of the slip below kSlipSpeed, against the slip.
double friction(double mu, double load, double slip) {
    double f = mu * load;
    const double a = std::fabs(slip);
    if (a < kSlipSpeed) f *= std::sqrt(0.1 * a);
    return slip > 0 ? -f : (slip < 0 ? f : 0.0);
}

// A friction total limited to what stops the origin's slip in one sub-step;
// a total against the bound's sign is left alone. The factor for each vertex.
double frictionScale(double total, double bound) {
    if (total * bound > 0 && std::fabs(total) > std::fabs(bound)) return bound / total;
    return 1.0;
}

// Whether the origin is near enough the ground for its vertices to count.
bool withinGates(const VesselRec& v, double altitude) {
    return altitude <= kGateAltitude && altitude <= kGateSizes * v.size;
}

// The rates of the motion; true when a vertex is below the ground.
bool rates(const StepSetting& s, const MATRIX3& rot0, const Motion& m, Change* out) {
    const VesselRec& v = *s.v;
    const MATRIX3 rot = mul(rot0, axisAngle(m.turn));
    const double rl = length(m.r);
    VECTOR3 acc = rl > 0 ? m.r * (-s.gm / (rl * rl * rl)) : vec(0, 0, 0);
    VECTOR3 tau = vec(0, 0, 0);
    if (s.mass > 0) {
        acc = acc + mul(rot, v.force) * (1.0 / s.mass);
        tau = v.torque * (1.0 / s.mass);
    }
    bool touching = false;
    if (rl > 0 && withinGates(v, rl - s.radius)) {
        const VECTOR3 upGlobal = m.r * (1.0 / rl);
        const VECTOR3 h = tmul(rot, upGlobal);
        const VECTOR3 ground = tmul(rot, m.v - cross(s.spin, m.r));
        VECTOR3 l = vec(0, 0, 1);
        if (v.vertices.size() >= 3) {
            l = v.td[0] - (v.td[1] + v.td[2]) * 0.5;
            l = unit(l - h * dot(l, h));
        }
        const VECTOR3 side = cross(h, l);
        double fn = 0, fl = 0, fs = 0;
        VECTOR3 tn = vec(0, 0, 0), tl = vec(0, 0, 0), ts = vec(0, 0, 0);
        for (size_t i = 0; i < v.vertices.size(); ++i) {
            const TOUCHDOWNVTX& t = v.vertices[i];
            const double depth = length(m.r + mul(rot, t.pos)) - s.radius;
            if (!(depth < 0)) continue;
            touching = true;
            if (!s.forces) break;
            const double d = std::max(depth, -kDepthClamp);
            const VECTOR3 g = ground + cross(m.w, t.pos);
            const double n = -d * t.stiffness - dot(g, h) * t.damping;
            const double load = std::min(-d, kLoadDepth) * t.stiffness;
            double muLng = t.mu;
            if (i < 3) {
                const double brake = i == 1 ? v.wheelbrake[0] : i == 2 ? v.wheelbrake[1] : 0.0;
                muLng = t.mu_lng + brake * (t.mu - t.mu_lng);
            }
            const double a = friction(muLng, load, dot(g, l));
            const double b = friction(t.mu, load, dot(g, side));
            fn += n;
            fl += a;
            fs += b;
            tn = tn + cross(t.pos, h) * n;
            tl = tl + cross(t.pos, l) * a;
            ts = ts + cross(t.pos, side) * b;
        }
        if (touching && s.forces && s.mass > 0) {
            const double kl = frictionScale(fl, -dot(ground, l) * s.mass / s.dt);
            const double ks = frictionScale(fs, -dot(ground, side) * s.mass / s.dt);
            const VECTOR3 f = h * fn + l * (fl * kl) + side * (fs * ks);
            acc = acc + mul(rot, f) * (1.0 / s.mass);
            VECTOR3 alpha = eulerInverse((tn + tl * kl + ts * ks) * (1.0 / s.mass), m.w, v.pmi);
            const double turn = length(alpha) * s.dt * s.dt;
            if (turn > kTorqueBound) alpha = alpha * (kTorqueBound / turn);
            out->w = alpha + eulerInverse(tau, vec(0, 0, 0), v.pmi);
        }
    }
    if (!(touching && s.forces && s.mass > 0)) out->w = eulerInverse(tau, m.w, v.pmi);
    out->r = m.v;
    out->v = acc;
    out->turn = m.w;
    return touching;
}

// How many integrator steps one sub-step needs to stay stable on the
// vertices' springs: the fastest rate of spring and damping, lever arms
// and moments of inertia counted (the arms across the vessel's y axis,
// along which a terrain module moves its points: their push along it turns
// the vessel by those arms only); at most kMostParts.
const int kMostParts = 4096;

int stableParts(const VesselRec& v, double mass, double dt) {
    if (!(mass > 0)) return 1;
    double k = 0, c = 0, lever = 0;
    for (const TOUCHDOWNVTX& t : v.vertices) {
        k += std::fabs(t.stiffness);
        c += std::fabs(t.damping);
        lever = std::max(lever, t.pos.x * t.pos.x + t.pos.z * t.pos.z);
    }
    const double inertia = std::min(v.pmi.x, std::min(v.pmi.y, v.pmi.z));
    const double arm = 1.0 + (inertia > 0 ? lever / inertia : 0.0);
    const double rate = c / mass * arm + std::sqrt(k / mass * arm);
    const double parts = std::ceil(rate * dt / 2.0);
    return static_cast<int>(std::min<double>(kMostParts + 1, std::max(1.0, parts)));
}

// Integrates a step in sub-steps (classic Runge-Kutta, each sub-step split
// as stability needs); with forces off, stops as soon as a vertex is below
// the ground and says so.
bool integrate(VesselRec& v, StepSetting s, double dt, int substeps) {
    s.dt = dt / substeps;
    const int parts = s.forces ? std::min(kMostParts, stableParts(v, s.mass, s.dt)) : 1;
    const double h = s.dt / parts;
    Motion m{v.rpos, v.rvel, vec(0, 0, 0), v.vrot};
    bool touched = false;
    for (int i = 0; i < substeps * parts; ++i) {
        Change k1, k2, k3, k4;
        touched |= rates(s, v.rot, m, &k1);
        touched |= rates(s, v.rot, advanced(m, k1, 0.5 * h), &k2);
        touched |= rates(s, v.rot, advanced(m, k2, 0.5 * h), &k3);
        touched |= rates(s, v.rot, advanced(m, k3, h), &k4);
        if (touched && !s.forces) return true;
        const double w6 = h / 6.0;
        m.r = m.r + (k1.r + (k2.r + k3.r) * 2.0 + k4.r) * w6;
        m.v = m.v + (k1.v + (k2.v + k3.v) * 2.0 + k4.v) * w6;
        m.turn = m.turn + (k1.turn + (k2.turn + k3.turn) * 2.0 + k4.turn) * w6;
        m.w = m.w + (k1.w + (k2.w + k3.w) * 2.0 + k4.w) * w6;
        const double spin = length(m.w);
        if (spin > kSpinBound) m.w = m.w * (kSpinBound / spin);
        v.rot = mul(v.rot, axisAngle(m.turn));
        m.turn = vec(0, 0, 0);
        v.rpos = m.r;
        v.rvel = m.v;
        v.vrot = m.w;
    }
    return touched;
}

// Up, north and east at (lat, lng) in the body frame.
void horizonAt(double lat, double lng, VECTOR3* up, VECTOR3* north, VECTOR3* east) {
    const double cl = std::cos(lat), sl = std::sin(lat), cg = std::cos(lng), sg = std::sin(lng);
    *up = vec(cg * cl, sl, sg * cl);
    *north = vec(-cg * sl, cl, -sg * sl);
    *east = vec(-sg, 0, cg);
}

// Rest test over: the vessel lands where its springs hold it.
void landOnSprings(VesselRec& v) {
    surfacePosition(v, &v.surfLat, &v.surfLng, &v.surfHdg);
    v.status = 1;
    v.vrot = vec(0, 0, 0);
    v.forceActive = false;
    holdPose(v);
    carryLanded(v);
}

// The vector part of an attitude's unit quaternion (scalar part >= 0).
VECTOR3 quaternionAxis(const MATRIX3& m) {
    const double tr = m.m11 + m.m22 + m.m33;
    double w, x, y, z;
    if (tr > 0) {
        const double s = 2.0 * std::sqrt(tr + 1.0);
        w = 0.25 * s;
        x = (m.m32 - m.m23) / s;
        y = (m.m13 - m.m31) / s;
        z = (m.m21 - m.m12) / s;
    } else if (m.m11 > m.m22 && m.m11 > m.m33) {
        const double s = 2.0 * std::sqrt(1.0 + m.m11 - m.m22 - m.m33);
        w = (m.m32 - m.m23) / s;
        x = 0.25 * s;
        y = (m.m12 + m.m21) / s;
        z = (m.m13 + m.m31) / s;
    } else if (m.m22 > m.m33) {
        const double s = 2.0 * std::sqrt(1.0 + m.m22 - m.m11 - m.m33);
        w = (m.m13 - m.m31) / s;
        x = (m.m12 + m.m21) / s;
        y = 0.25 * s;
        z = (m.m23 + m.m32) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m.m33 - m.m11 - m.m22);
        w = (m.m21 - m.m12) / s;
        x = (m.m13 + m.m31) / s;
        y = (m.m23 + m.m32) / s;
        z = 0.25 * s;
    }
    return w < 0 ? vec(-x, -y, -z) : vec(x, y, z);
}

// The host's measure of a turn between two attitudes in its rest test: the
// angle between their quaternions' vector parts (0 when one has none).
double turnBetween(const MATRIX3& a, const MATRIX3& b) {
    const VECTOR3 p = quaternionAxis(a), q = quaternionAxis(b);
    const double n = length(p) * length(q);
    if (!(n > 0)) return 0.0;
    return std::acos(std::max(-1.0, std::min(1.0, dot(p, q) / n)));
}

// Equilibrium compressions per unit weight of the first three vertices
// (the host's rule: they carry the weight at the origin without a moment).
bool compressions(const VesselRec& v, const VECTOR3& n, double out[3]) {
    const VECTOR3 x = unit(v.td[2] - v.td[1]);
    const VECTOR3 z = cross(x, n);
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double px[3], pz[3];
    for (int i = 0; i < 3; ++i) {
        const double k = v.vertices[static_cast<size_t>(i)].stiffness;
        px[i] = dot(v.td[i], x);
        pz[i] = dot(v.td[i], z);
        const double row[3] = {1.0, px[i], pz[i]};
        for (int a = 0; a < 3; ++a) {
            for (int c = 0; c < 3; ++c) m[a][c] += k * row[a] * row[c];
        }
    }
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
    // Right-hand side (1, 0, 0): the first column of the inverse.
    const double dy = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    const double a = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
    const double b = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    for (int i = 0; i < 3; ++i) out[i] = dy + a * px[i] + b * pz[i];
    return true;
}

// The host's touchdown normal of three points.
VECTOR3 touchdownNormal(const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3) {
    return unit(cross(p1 - (p2 + p3) * 0.5, p3 - p2));
}

}  // namespace

void holdPose(VesselRec& v) {
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    const MATRIX3 bm = bodyMatrix(b->d);
    v.heldPos = tmul(bm, v.rpos);
    v.heldRot = mul(transpose(bm), v.rot);
    v.contact = true;
    v.restTesting = false;
}

void carryLanded(VesselRec& v) {
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    const MATRIX3 bm = bodyMatrix(b->d);
    v.rpos = mul(bm, v.heldPos);
    v.rot = mul(bm, v.heldRot);
    // The host gives a landed vessel the co-rotation of the mean radius.
    const double r = length(v.rpos);
    v.rvel = r > 0 ? surfaceVelocity(b->d, v.rpos * (b->d.radius / r)) : vec(0, 0, 0);
}

void placeFromPoints(VesselRec& v) {
    BodyRec* b = body(v.body);
    if (b == nullptr) return;
    VECTOR3 p[3] = {v.td[0], v.td[1], v.td[2]};
    VECTOR3 n = touchdownNormal(p[0], p[1], p[2]);
    double c[3];
    if (v.vertices.size() >= 3 && length(n) > 0.5 && compressions(v, n, c)) {
        // The points as the static load compresses them.
        const double weight = v.mass * gmOf(b->d) / (b->d.radius * b->d.radius);
        for (int i = 0; i < 3; ++i) p[i] = p[i] + n * (c[i] * weight);
        n = touchdownNormal(p[0], p[1], p[2]);
    }
    if (!(length(n) > 0.5)) n = vec(0, 1, 0);
    const double height = -dot(n, p[0]);
    VECTOR3 up, north, east;
    horizonAt(v.surfLat, v.surfLng, &up, &north, &east);
    const MATRIX3 bm = bodyMatrix(b->d);
    v.rpos = mul(bm, up) * (b->d.radius + height);
    v.rot = mul(bm, restingRotation(v.surfLat, v.surfLng, v.surfHdg, n));
    v.rvel = surfaceVelocity(b->d, v.rpos);
    v.vrot = vec(0, 0, 0);
    v.status = 1;
    holdPose(v);
}

void stepOnSprings(VesselRec& v, double dt) {
    BodyRec* b = body(v.body);
    StepSetting s{&v, 0.0, 0.0, v.mass, vec(0, 0, 0), dt, true};
    if (b == nullptr) {
        integrate(v, s, dt, kContactSubsteps);
        return;
    }
    s.gm = gmOf(b->d);
    s.radius = b->d.radius;
    s.spin = bodySpin(b->d);
    // A step so long that the springs cannot be followed (the host's own
    // integration goes wild there) puts a vessel down at once where it
    // meets the ground, on its points compressed by its weight, as a landed
    // record without an attitude is put down.
    const bool tooLong = stableParts(v, s.mass, dt / kContactSubsteps) > kMostParts;
    if (v.contact && !tooLong) {
        integrate(v, s, dt, kContactSubsteps);
        return;
    }
    // Out of contact at the step's start: the host integrates without the
    // ground, and on finding it does the step again with contact, its
    // descent first brought down to kDescentPerSubstep per sub-step.
    const VECTOR3 r0 = v.rpos, v0 = v.rvel, w0 = v.vrot;
    const MATRIX3 rot0 = v.rot;
    s.forces = false;
    const int free = static_cast<int>(std::min<double>(kContactSubsteps, std::max(1.0, std::ceil(dt / kFreeSubstep))));
    if (!integrate(v, s, dt, v.contact ? kContactSubsteps : free)) return;
    if (tooLong) {
        surfacePosition(v, &v.surfLat, &v.surfLng, &v.surfHdg);
        placeFromPoints(v);
        return;
    }
    v.rpos = r0;
    v.vrot = w0;
    v.rot = rot0;
    const double rl = length(r0);
    const VECTOR3 ground = v0 - cross(s.spin, r0);
    const double descent = rl > 0 ? dot(ground, r0) / rl : 0.0;
    const double bound = -kDescentPerSubstep * kContactSubsteps / dt;
    v.rvel = descent < bound ? cross(s.spin, r0) + ground * (bound / descent) : v0;
    s.forces = true;
    integrate(v, s, dt, kContactSubsteps);
}

void endStepOnSprings(VesselRec& v, double simt) {
    BodyRec* b = body(v.body);
    if (v.status == 1 || b == nullptr) {
        v.contact = v.status == 1;
        return;
    }
    // The host's end-of-step flag: a vertex below the horizon plane at the
    // mean radius, the origin within twice the size of it.
    const double rl = length(v.rpos);
    const double altitude = rl - b->d.radius;
    bool contact = false;
    if (rl > 0 && altitude <= kGateSizes * v.size) {
        const VECTOR3 up = v.rpos * (1.0 / rl);
        for (const TOUCHDOWNVTX& t : v.vertices) {
            if (dot(mul(v.rot, t.pos), up) + altitude < 0) {
                contact = true;
                break;
            }
        }
    }
    v.contact = contact;
    bool thrust = false;
    if (v.fuel > 0.0) {
        for (double level : v.thrusterLevel) thrust |= level > 0.0;
    }
    if (!contact || thrust) {
        v.restTesting = false;
        return;
    }
    const VECTOR3 here = tmul(bodyMatrix(b->d), v.rpos);
    if (!v.restTesting || simt - v.restSince < kRestStart) {
        if (!v.restTesting) {
            v.restTesting = true;
            v.restSince = simt;
            v.restPos = here;
            v.restRot = v.rot;
        }
        return;
    }
    const double t = simt - v.restSince;
    const VECTOR3 moved = here - v.restPos;
    if (dot(moved, moved) / t > kRestDrift || turnBetween(v.restRot, v.rot) / t > kRestTurn) {
        v.restSince = simt;
        v.restPos = here;
        v.restRot = v.rot;
    } else if (t > kRestTime) {
        landOnSprings(v);
    }
}

void applyDrive(VesselRec& v, double dt) {
    BodyRec* b = body(v.body);
    if (b == nullptr || !(v.mass > 0)) return;
    const VECTOR3 fwd = mul(v.rot, vec(0, 0, 1));
    const double speed = dot(v.rvel - surfaceVelocity(b->d, v.rpos), fwd);
    const double err = v.driveSpeed - speed;
    const double most = kDriveMostG * gmOf(b->d) / (b->d.radius * b->d.radius);
    // Slower corrections for long steps, so that the pilot does not overshoot.
    const double response = std::max(kDriveResponse, 2.0 * dt);
    const double hold = std::max(kDriveHold, 10.0 * dt);
    v.driveIntegral = std::max(-most, std::min(most, v.driveIntegral + err * dt / (response * hold)));
    const double a = std::max(-most, std::min(most, err / response + v.driveIntegral));
    addForce(v, vec(0, 0, a * v.mass), vec(0, 0, 0));
    // A pilot taxiing does it on the thrusters: the drive shows as their
    // level, forward on the main group, braking on the retro group, so that
    // a plug-in sees the vessel under thrust as it would in the host.
    const double level = most > 0 ? std::fabs(a) / most : 0.0;
    v.thrusterLevel[thrusterSlot(THGROUP_MAIN)] = a > 0 ? level : 0.0;
    v.thrusterLevel[thrusterSlot(THGROUP_RETRO)] = a < 0 ? level : 0.0;
}

}  // namespace detail
}  // namespace qxhost
