// Bodies and their rotating frames.
#include <cmath>
#include <cstring>

#include "host_state.h"

namespace qxhost {
namespace detail {

// B = Ry(theta) Rx(obliquity) Ry(rotation), the body-frame Ry having rows
// (c, 0, -s), (0, 1, 0), (s, 0, c).
MATRIX3 bodyMatrix(const BodyDesc& b) {
    const double cT = std::cos(b.theta), sT = std::sin(b.theta);
    const double cO = std::cos(b.obliquity), sO = std::sin(b.obliquity);
    const double cR = std::cos(b.rotation), sR = std::sin(b.rotation);
    const MATRIX3 ryT = mat(cT, 0, -sT, 0, 1, 0, sT, 0, cT);
    const MATRIX3 rxO = mat(1, 0, 0, 0, cO, -sO, 0, sO, cO);
    const MATRIX3 ryR = mat(cR, 0, -sR, 0, 1, 0, sR, 0, cR);
    return mul(mul(ryT, rxO), ryR);
}

double gmOf(const BodyDesc& b) { return b.gm != 0.0 ? b.gm : kGravitationalConstant * b.mass; }

// Velocity of the body-fixed point at rel (global orientation): the time
// derivative of Ry(rotation) is Ry' = K Ry with K rows (0,0,-1), (0,0,0),
// (1,0,0) in the frame P = Ry(theta) Rx(obliquity).
VECTOR3 surfaceVelocity(const BodyDesc& b, const VECTOR3& rel) {
    if (b.rotationRate == 0.0) return vec(0, 0, 0);
    BodyDesc tilt = b;
    tilt.rotation = 0.0;
    const MATRIX3 p = bodyMatrix(tilt);
    const VECTOR3 q = tmul(p, rel);
    return mul(p, vec(-q.z, 0.0, q.x)) * b.rotationRate;
}

}  // namespace detail

using namespace detail;

BodyDesc makeBodyDesc(const char* name, double radius, double mass) {
    BodyDesc d;
    std::memset(&d, 0, sizeof(d));
    copyText(d.name, kNameLength, name);
    d.radius = radius;
    d.mass = mass;
    return d;
}

static bool validBody(const BodyDesc& d) {
    const double nums[] = {d.radius, d.mass, d.gm, d.obliquity, d.theta, d.rotation, d.rotationRate};
    for (double n : nums) {
        if (!std::isfinite(n)) return false;
    }
    return d.radius > 0.0 && finite(d.gpos) && finite(d.gvel);
}

OBJHANDLE addBody(const BodyDesc& desc) {
    if (desc.name[0] == '\0' || memchr(desc.name, '\0', kNameLength) == nullptr) return nullptr;
    if (findBody(desc.name) != nullptr || !validBody(desc)) return nullptr;
    BodyRec* b = newBody();
    b->d = desc;
    World& w = world();
    w.bodies.push_back(b);
    return b;
}

bool getBody(OBJHANDLE h, BodyDesc* out) {
    BodyRec* b = body(h);
    if (b == nullptr || out == nullptr) return false;
    *out = b->d;
    return true;
}

bool setBody(OBJHANDLE h, const BodyDesc& desc) {
    BodyRec* b = body(h);
    if (b == nullptr || !validBody(desc)) return false;
    char name[kNameLength];
    std::memcpy(name, b->d.name, sizeof(name));
    b->d = desc;
    std::memcpy(b->d.name, name, sizeof(name));
    return true;
}

bool setBodyAngles(OBJHANDLE h, double obliquity, double theta, double rotation) {
    BodyRec* b = body(h);
    if (b == nullptr || !std::isfinite(obliquity) || !std::isfinite(theta) || !std::isfinite(rotation)) return false;
    b->d.obliquity = obliquity;
    b->d.theta = theta;
    b->d.rotation = rotation;
    return true;
}

int bodyCount() { return static_cast<int>(world().bodies.size()); }

OBJHANDLE bodyAt(int index) {
    World& w = world();
    if (index < 0 || index >= static_cast<int>(w.bodies.size())) return nullptr;
    return w.bodies[static_cast<size_t>(index)];
}

OBJHANDLE findBody(const char* name) {
    if (name == nullptr) return nullptr;
    for (BodyRec* b : world().bodies) {
        if (std::strcmp(b->d.name, name) == 0) return b;
    }
    return nullptr;
}

bool isBody(OBJHANDLE h) { return body(h) != nullptr; }

double bodyGM(OBJHANDLE h) {
    BodyRec* b = body(h);
    return b ? gmOf(b->d) : 0.0;
}

MATRIX3 bodyRotation(OBJHANDLE h) {
    BodyRec* b = body(h);
    return b ? bodyMatrix(b->d) : identity();
}

VECTOR3 equToRelative(OBJHANDLE h, double lat, double lng, double rad) {
    const VECTOR3 local = vec(std::cos(lng) * std::cos(lat) * rad, std::sin(lat) * rad,
                              std::sin(lng) * std::cos(lat) * rad);
    return mul(bodyRotation(h), local);
}

VECTOR3 equToGlobal(OBJHANDLE h, double lat, double lng, double rad) {
    BodyRec* b = body(h);
    const VECTOR3 rel = equToRelative(h, lat, lng, rad);
    return b ? rel + b->d.gpos : rel;
}

bool relativeToEqu(OBJHANDLE h, const VECTOR3& rel, double* lat, double* lng, double* rad) {
    BodyRec* b = body(h);
    if (b == nullptr) return false;
    const VECTOR3 q = tmul(bodyMatrix(b->d), rel);
    if (lat) *lat = std::atan2(q.y, std::hypot(q.x, q.z));
    if (lng) *lng = std::atan2(q.z, q.x);
    if (rad) *rad = length(q);
    return true;
}

// The host's attitude angles, as measured in it: the rotation matrix it
// gives for angles (x, y, z) is M = Rz(z) Ry(y) Rx(x) transposed.
MATRIX3 rotationFromEuler(const VECTOR3& a) {
    const double ca = std::cos(a.x), sa = std::sin(a.x);
    const double cb = std::cos(a.y), sb = std::sin(a.y);
    const double cg = std::cos(a.z), sg = std::sin(a.z);
    const MATRIX3 rx = mat(1, 0, 0, 0, ca, -sa, 0, sa, ca);
    const MATRIX3 ry = mat(cb, 0, sb, 0, 1, 0, -sb, 0, cb);
    const MATRIX3 rz = mat(cg, -sg, 0, sg, cg, 0, 0, 0, 1);
    return transpose(mul(mul(rz, ry), rx));
}

// M = R transposed = Rz(z) Ry(y) Rx(x): M.m31 = -sin y, M.m32 = sin x cos y,
// M.m33 = cos x cos y, M.m21 = cos y sin z, M.m11 = cos y cos z. At cos y = 0
// the split between x and z is free; z is taken as 0.
VECTOR3 eulerFromRotation(const MATRIX3& r) {
    const MATRIX3 m = transpose(r);
    const double sy = std::fmax(-1.0, std::fmin(1.0, -m.m31));
    const double y = std::asin(sy);
    if (std::fabs(sy) > 1.0 - 1e-12) {
        return vec(std::atan2(-m.m23, m.m22), y, 0.0);
    }
    return vec(std::atan2(m.m32, m.m33), y, std::atan2(m.m21, m.m11));
}

}  // namespace qxhost
