// The fake terrain-height provider, installed straight into the collision
// module's provider binding, and the start of the module over the fake table.
#include "fake_bridge.h"

#include <cmath>

#include "collision_exports.h"
#include "provider.h"
#include "qxvar.h"

namespace qxfake {
namespace {

// The binding's functions carry no context pointer, so the bridge is looked up through
// activefake() on each call. Every query is recorded before it is answered. A provider function
// wins over a height list, and with neither the answer is the bare heightradius.
double QX_CDECL fGetAltByVec(VECTOR3 v) {
    FakeBridge* fb = activefake();
    if (!fb) return 0.0;
    fb->lastquery = v;
    uint64_t k = fb->heightcalls++;
    // Queries past kMaxQueries are still counted and kept in lastquery, but not stored.
    if (k < static_cast<uint64_t>(FakeBridge::kMaxQueries)) fb->queries[k] = v;
    if (fb->providerfn) return fb->providerfn(v, fb->provideruser);
    // The heights are offsets from heightradius, served in call order and then from the start
    // again: with three heights, calls 0 to 3 get heights 0, 1, 2 and 0.
    if (fb->heightcount > 0) return fb->heightradius + fb->heights[k % static_cast<uint64_t>(fb->heightcount)];
    return fb->heightradius;
}

double QX_CDECL fGetMaxAlt() {
    FakeBridge* fb = activefake();
    if (!fb) return 0.0;
    ++fb->maxaltcalls;
    return fb->providermaxalt;
}

int QX_CDECL fChk() { return 1; }

// Cuts the name to kNameCapacity - 1 characters and always terminates it; a null name becomes an
// empty one.
void copyname(char* to, const char* from) {
    std::size_t i = 0;
    if (from)
        for (; i + 1 < static_cast<std::size_t>(kNameCapacity) && from[i]; ++i) to[i] = from[i];
    to[i] = '\0';
}

double QX_CDECL fBodyAlt(const char* body, double x, double y, double z) {
    FakeBridge* fb = activefake();
    if (!fb) return 0.0;
    ++fb->bodycalls;
    copyname(fb->lastbody, body);
    fb->lastbodypoint = VECTOR3{x, y, z};
    return fb->bodyfn ? fb->bodyfn(body, fb->lastbodypoint, fb->provideruser) : 0.0;
}

double QX_CDECL fBodyMaxAlt(const char* body) {
    FakeBridge* fb = activefake();
    if (!fb) return 0.0;
    ++fb->bodymaxaltcalls;
    copyname(fb->lastmaxaltbody, body);
    return fb->providermaxalt;
}

// The radius of the focus object's body, or else of the first body in the list, or 0 without one.
double defaultradius(const FakeBridge& fb) {
    if (fb.focus >= 0) {
        const FakeObject& v = fb.objects[static_cast<std::size_t>(fb.focus)];
        if (v.body >= 0) return fb.objects[static_cast<std::size_t>(v.body)].radius;
    }
    for (const auto& o : fb.objects)
        if (o.kind == Kind::Body) return o.radius;
    return 0.0;
}

// Gives the height of whichever stored direction lies closest in angle to v, so the terrain is a
// step function and not interpolated between the points.
double pointterrain(const VECTOR3& v, void* user) {
    const FakeBridge& fb = *static_cast<const FakeBridge*>(user);
    int best = 0;
    // Below any cosine, so the first direction replaces it even when it points directly away from
    // v.
    double bestdot = -2.0;
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& d = fb.pointdirs[k];
        const double dot = (v.x * d.x + v.y * d.y + v.z * d.z) / len;
        if (dot > bestdot) {
            bestdot = dot;
            best = k;
        }
    }
    const VECTOR3& c = fb.centredir;
    // The centre must be strictly closer than the best point; a tie goes to the point.
    if ((v.x * c.x + v.y * c.y + v.z * c.z) / len > bestdot) return fb.heightradius + fb.centreheight;
    return fb.heightradius + fb.pointheights[best];
}

double planeterrain(const VECTOR3& v, void* user) {
    const FakeBridge& fb = *static_cast<const FakeBridge*>(user);
    const VECTOR3& n = fb.planen;
    const double along = v.x * n.x + v.y * n.y + v.z * n.z;
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The plane holds the points p with n.p = planed, and the ray along v meets it at planed * len
    // / along. With n = (0, 1, 0), planed = 100 and v = (3, 4, 0) that is 100 * 5 / 4 = 125. A
    // direction level with the plane or facing away never meets it and gives 0.
    return along > 0.0 ? fb.planed * len / along : 0.0;
}

double cliffterrain(const VECTOR3& v, void* user) {
    const FakeBridge& fb = *static_cast<const FakeBridge*>(user);
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The sine of the angle by which v leans towards cliffn, comparable with cliffsin.
    const double beyond = (v.x * fb.cliffn.x + v.y * fb.cliffn.y + v.z * fb.cliffn.z) / len;
    return planeterrain(v, user) - (beyond >= fb.cliffsin ? fb.cliffdrop : 0.0);
}

}  // namespace

void FakeBridge::setcliffterrain(int vessel, double h1, double h2, double h3, double north, double drop,
                                 double maxalt) {
    setplaneterrain(vessel, h1, h2, h3, maxalt);
    const FakeObject& v = obj(vessel);
    const MATRIX3& r = v.rot;
    // The third row of rot is the vessel's local z axis in global coordinates, as local to global
    // uses the transpose.
    cliffn = {r.m31, r.m32, r.m33};
    // north metres at the vessel's distance from the centre
    VECTOR3 g = v.gpos;
    if (v.body >= 0) g = {g.x - obj(v.body).gpos.x, g.y - obj(v.body).gpos.y, g.z - obj(v.body).gpos.z};
    // Arc length over distance is an angle in radians: 100 m at 1,000,000 m gives 0.0001.
    cliffsin = std::sin(north / std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z));
    cliffdrop = drop;
    // Replaces the planeterrain that setplaneterrain installed; the plane's fields stay, and
    // cliffterrain still reads them.
    setprovider(cliffterrain, this, maxalt);
}

// Lays a plane through the three touchdown points at their heights. setpointterrain runs first
// because it fills the pointdirs, pointheights and heightradius used here.
void FakeBridge::setplaneterrain(int vessel, double h1, double h2, double h3, double maxalt) {
    setpointterrain(vessel, h1, h2, h3, maxalt);
    VECTOR3 g[3];
    for (int k = 0; k < 3; ++k) {
        const double r = heightradius + pointheights[k];
        g[k] = {pointdirs[k].x * r, pointdirs[k].y * r, pointdirs[k].z * r};
    }
    const VECTOR3 a{g[1].x - g[0].x, g[1].y - g[0].y, g[1].z - g[0].z};
    const VECTOR3 b{g[2].x - g[0].x, g[2].y - g[0].y, g[2].z - g[0].z};
    VECTOR3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The cross product's sign depends on the order of the points. A negative length flips the
    // normal away from the body's centre, which planeterrain needs for its along > 0 test.
    if (n.x * g[0].x + n.y * g[0].y + n.z * g[0].z < 0) l = -l;
    planen = {n.x / l, n.y / l, n.z / l};
    planed = planen.x * g[0].x + planen.y * g[0].y + planen.z * g[0].z;
    setprovider(planeterrain, this, maxalt);
}

void FakeBridge::setpointterrain(int vessel, double h1, double h2, double h3, double maxalt) {
    setprovider(pointterrain, this, maxalt);
    const FakeObject& v = obj(vessel);
    const FakeObject* b = v.body >= 0 ? &obj(v.body) : nullptr;
    heightradius = b ? b->radius : 0.0;
    pointheights[0] = h1;
    pointheights[1] = h2;
    pointheights[2] = h3;
    // The lowest of the three, so the ground under the vessel's centre never stands above that at
    // a point: 5, 2 and 7 give 2.
    centreheight = std::fmin(h1, std::fmin(h2, h3));
    {
        VECTOR3 g = v.gpos;
        if (b) g = {g.x - b->gpos.x, g.y - b->gpos.y, g.z - b->gpos.z};
        const double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        centredir = len > 0.0 ? VECTOR3{g.x / len, g.y / len, g.z / len} : VECTOR3{0, 0, 0};
    }
    for (int k = 0; k < 3; ++k) {
        // Local to global: the transpose of rot, then the vessel's position.
        const VECTOR3& t = v.td[k];
        const MATRIX3& r = v.rot;
        VECTOR3 g{r.m11 * t.x + r.m21 * t.y + r.m31 * t.z + v.gpos.x,
                  r.m12 * t.x + r.m22 * t.y + r.m32 * t.z + v.gpos.y,
                  r.m13 * t.x + r.m23 * t.y + r.m33 * t.z + v.gpos.z};
        // Queries are compared as directions from the body's centre, so its position is taken off;
        // without a body the global origin serves as centre.
        if (b) g = {g.x - b->gpos.x, g.y - b->gpos.y, g.z - b->gpos.z};
        const double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        pointdirs[k] = len > 0.0 ? VECTOR3{g.x / len, g.y / len, g.z / len} : VECTOR3{0, 0, 0};
    }
}

void FakeBridge::runinitint() {
    activate();
    initint(&table);
}

// Common base of the setters. It resets the counters, so a height list starts at its first entry,
// and clears heightcount, so callers fill in their list afterwards. heightradius and the terrain
// fields are left alone.
void FakeBridge::setprovider(FakeHeightFn fn, void* user, double maxalt) {
    activate();
    providerfn = fn;
    provideruser = user;
    providermaxalt = maxalt;
    heightcount = 0;
    heightcalls = 0;
    maxaltcalls = 0;
    qxvar.provider.hasprovider = true;
    qxvar.provider.rlvgetaltbyvec = fGetAltByVec;
    qxvar.provider.rlvgetmaxalt = fGetMaxAlt;
    qxvar.provider.rlvchk = fChk;
    // Drops the per-body functions of an earlier setbodyprovider.
    qxvar.provider.rlvbodyalt = nullptr;
    qxvar.provider.rlvbodymaxalt = nullptr;
}

void FakeBridge::setbodyprovider(FakeBodyHeightFn fn, void* user, double maxalt) {
    // Must come first, as setprovider nulls the two body pointers set below.
    setprovider(nullptr, user, maxalt);
    bodyfn = fn;
    bodycalls = 0;
    bodymaxaltcalls = 0;
    lastbody[0] = '\0';
    lastmaxaltbody[0] = '\0';
    qxvar.provider.rlvbodyalt = fBodyAlt;
    qxvar.provider.rlvbodymaxalt = fBodyMaxAlt;
}

void FakeBridge::setheights(std::initializer_list<double> list, double radius, double maxalt) {
    double buf[kMaxHeights];
    int n = 0;
    // Heights beyond kMaxHeights are dropped.
    for (double h : list)
        if (n < kMaxHeights) buf[n++] = h;
    setheightsequence(buf, n, radius, maxalt);
}

void FakeBridge::setheightsequence(const double* list, int n, double radius, double maxalt) {
    setprovider(nullptr, nullptr, maxalt);
    if (n > kMaxHeights) n = kMaxHeights;
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) heights[i] = list[i];
    heightcount = n;
    // A negative radius asks for the default one; 0 is taken as given.
    heightradius = radius < 0.0 ? defaultradius(*this) : radius;
}

// Unbinds every function but leaves the counters and recorded queries, so they can still be read
// afterwards.
void FakeBridge::clearprovider() {
    providerfn = nullptr;
    heightcount = 0;
    qxvar.provider.hasprovider = false;
    qxvar.provider.rlvgetaltbyvec = nullptr;
    qxvar.provider.rlvgetmaxalt = nullptr;
    qxvar.provider.rlvchk = nullptr;
    qxvar.provider.rlvbodyalt = nullptr;
    qxvar.provider.rlvbodymaxalt = nullptr;
}

}  // namespace qxfake
