// The fake terrain-height provider, installed straight into the collision
// module's provider binding, and the start of the module over the fake table.
#include "fake_bridge.h"

#include "exports.h"
#include "qxvar.h"

namespace qxfake {
namespace {

double QX_CDECL fGetAltByVec(VECTOR3 v) {
    FakeBridge* fb = activefake();
    if (!fb) return 0.0;
    fb->lastquery = v;
    uint64_t k = fb->heightcalls++;
    if (fb->providerfn) return fb->providerfn(v, fb->provideruser);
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

double defaultradius(const FakeBridge& fb) {
    if (fb.focus >= 0) {
        const FakeObject& v = fb.objects[static_cast<std::size_t>(fb.focus)];
        if (v.body >= 0) return fb.objects[static_cast<std::size_t>(v.body)].radius;
    }
    for (const auto& o : fb.objects)
        if (o.kind == Kind::Body) return o.radius;
    return 0.0;
}

}  // namespace

void FakeBridge::runinitint() {
    activate();
    initint(&table);
}

void FakeBridge::setprovider(FakeHeightFn fn, void* user, double maxalt) {
    activate();
    providerfn = fn;
    provideruser = user;
    providermaxalt = maxalt;
    heightcount = 0;
    heightcalls = 0;
    maxaltcalls = 0;
    hasprovider = true;
    rlvgetaltbyvec = fGetAltByVec;
    rlvgetmaxalt = fGetMaxAlt;
    rlvchk = fChk;
}

void FakeBridge::setheights(std::initializer_list<double> list, double radius, double maxalt) {
    double buf[kMaxHeights];
    int n = 0;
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
    heightradius = radius < 0.0 ? defaultradius(*this) : radius;
}

void FakeBridge::clearprovider() {
    providerfn = nullptr;
    heightcount = 0;
    hasprovider = false;
    rlvgetaltbyvec = nullptr;
    rlvgetmaxalt = nullptr;
    rlvchk = nullptr;
}

}  // namespace qxfake
