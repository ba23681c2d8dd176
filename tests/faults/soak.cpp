// Soak run: many steps of a changing world over the fake host, in-process.
// Vessels appear and disappear, move between bodies, are switched off and on
// through the terrain API and given new touchdown points; the provider's
// data comes and goes (no provider, no data at altitude, not-a-number and
// infinite answers, huge heights). Among the vessels are one named
// "ThePlanet" and one whose touchdown points are not finite.
//
// Checked on every step: no call that changes the host carries a value that
// is not finite, the camera distance stays finite, the registries hold no
// more entries than distinct vessels and bodies were met since the last
// initint, and their storage no more than the world could ever fill.
// Elevations from the terrain API stay on the grid. At the end: the heap
// the process holds stayed bounded, its peak over the second half of the
// run no higher than over the first half (where every kind of step has run)
// by more than kHeapSlack. The program counts its own heap through the
// global operator new, so the figure is the same on every machine.
//
//   qx_soak [steps]      (default 1000000)
//
// Prints the steps run and the time taken (a figure, not checked), the
// registry sizes, the host updates, the heap and the peak resident memory;
// exits 1 on the first broken rule.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "collision_exports.h"
#include "fake_bridge.h"
#include "qxvar.h"
#include "registry.h"

using qxfake::FakeBridge;
using qxfake::FakeCall;

// ---- the heap the process holds ----------------------------------------------
//
// Every operator new of the process (the module's registries and their
// strings, the fake host's records) goes through these: each block carries
// its size in front of it.

namespace {

constexpr std::size_t kBlockHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                      : sizeof(std::size_t);
std::size_t heapbytes = 0;  // held now; one thread
std::size_t heappeak = 0;   // highest since the last heappeakreset()

void* heapallocate(std::size_t size) noexcept {
    if (size > static_cast<std::size_t>(-1) - kBlockHeader) return nullptr;
    unsigned char* p = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
    if (p == nullptr) return nullptr;
    std::memcpy(p, &size, sizeof size);
    heapbytes += size;
    if (heapbytes > heappeak) heappeak = heapbytes;
    return p + kBlockHeader;
}

void heapfree(void* q) noexcept {
    if (q == nullptr) return;
    unsigned char* p = static_cast<unsigned char*>(q) - kBlockHeader;
    std::size_t size;
    std::memcpy(&size, p, sizeof size);
    heapbytes -= size;
    std::free(p);
}

void heappeakreset() { heappeak = heapbytes; }

}  // namespace

// Never inlined: a tool that puts its own allocator in their place (Valgrind)
// then has every new and every delete, and none of them reaches the count.
#define QX_SOAK_HEAP __attribute__((noinline))
QX_SOAK_HEAP void* operator new(std::size_t size) {
    void* p = heapallocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
QX_SOAK_HEAP void* operator new[](std::size_t size) {
    void* p = heapallocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
QX_SOAK_HEAP void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heapallocate(size); }
QX_SOAK_HEAP void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heapallocate(size); }
QX_SOAK_HEAP void operator delete(void* p) noexcept { heapfree(p); }
QX_SOAK_HEAP void operator delete[](void* p) noexcept { heapfree(p); }
QX_SOAK_HEAP void operator delete(void* p, std::size_t) noexcept { heapfree(p); }
QX_SOAK_HEAP void operator delete[](void* p, std::size_t) noexcept { heapfree(p); }
QX_SOAK_HEAP void operator delete(void* p, const std::nothrow_t&) noexcept { heapfree(p); }
QX_SOAK_HEAP void operator delete[](void* p, const std::nothrow_t&) noexcept { heapfree(p); }

namespace {

// How much more heap the second half of a run may hold at its peak than the
// first: the registries' entries and storage for the vessels that the first
// half of a short run has not met yet. Over the sanitizer build's 100000
// steps the vessel registry grows from 32 entries to 64 there, holding both
// while it moves them, 48 entries more than its growth from 16 to 32 in the
// first half; over memcheck's 30000 less, over the default run nothing. A
// leak of a byte per step shows past it from some 75000 steps on.
constexpr std::size_t kHeapSlack = 48 * sizeof(vstyp) + 4 * 1024;

constexpr int kBodies = 3;
constexpr int kPool = 96;         // distinct ordinary vessels over the run
constexpr int kLive = 10;         // vessels in the world at a time
constexpr long kTurnover = 2500;  // steps between one vessel leaving and another arriving
constexpr long kPhase = 5000;     // steps per provider phase
constexpr long kRestart = 250000; // steps between two initint calls (and one early, for short runs)

const double kRadii[kBodies] = {6371010.0, 1737400.0, 3389500.0};
const char* const kBodyNames[kBodies] = {"Earth", "Moon", "Mars"};

enum class Terrain { Hills, None, NoDataAtAltitude, NotANumber, Infinite, Huge, Count };

struct Soak {
    FakeBridge fb{kBodies + kPool + 8, 4096};
    int body[kBodies];
    std::vector<int> pool;  // object indexes of ordinary vessels
    int theplanet = -1;
    int broken = -1;        // touchdown points not finite
    Terrain terrain = Terrain::Hills;

    std::vector<int> live;
    std::vector<bool> met;  // per object: met since the last initint
    int metcount = 0;
    std::vector<bool> bodymet;
    int bodymetcount = 0;

    long steps = 0;
    uint64_t updates = 0;   // touchdown updates handed to the host
    uint64_t pushouts = 0;
    uint64_t scales = 0;
    uint64_t apicalls = 0;
    uint64_t restarts = 0;
};

Soak* soak = nullptr;

[[noreturn]] void fail(const char* what, double value = 0.0) {
    std::fprintf(stderr, "soak: step %ld: %s (%.17g)\n", soak ? soak->steps : -1L, what, value);
    std::exit(1);
}

bool finite(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Terrain of every body: hills over the unit direction, heights -40..+60 m.
double hills(const VECTOR3& d) { return 35.0 * std::sin(3.0 * d.x) * std::cos(2.0 * d.y) + 25.0 * d.z; }

double provider(const VECTOR3& v, void*) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The body asked about is the one whose radius the query sphere is nearest.
    double radius = kRadii[0];
    for (double r : kRadii)
        if (std::fabs(len - r) < std::fabs(len - radius)) radius = r;
    const VECTOR3 d = len > 0.0 ? VECTOR3{v.x / len, v.y / len, v.z / len} : VECTOR3{0, 0, 0};
    const bool patch = d.x > 0.3;
    switch (soak->terrain) {
    case Terrain::NotANumber:
        return patch ? std::numeric_limits<double>::quiet_NaN() : radius + hills(d);
    case Terrain::Infinite:
        return patch ? (d.y > 0 ? 1 : -1) * std::numeric_limits<double>::infinity() : radius + hills(d);
    case Terrain::Huge:
        return patch ? radius + 1e12 * d.x : radius - 1e12 * d.y;
    default:
        return radius + hills(d);
    }
}

void setterrain(Terrain t) {
    soak->terrain = t;
    switch (t) {
    case Terrain::None:
        soak->fb.clearprovider();
        break;
    case Terrain::NoDataAtAltitude:
        soak->fb.setprovider(provider, nullptr, 3.0);
        break;
    default:
        soak->fb.setprovider(provider, nullptr, 1e9);
        break;
    }
}

void meet(int object) {
    if (!soak->met[static_cast<size_t>(object)]) {
        soak->met[static_cast<size_t>(object)] = true;
        ++soak->metcount;
    }
}

void restart() {
    soak->fb.runinitint();
    // initint found no provider library in this working directory.
    setterrain(soak->terrain);
    soak->met.assign(soak->fb.objects.size(), false);
    soak->metcount = 0;
    soak->bodymet.assign(kBodies, false);
    soak->bodymetcount = 0;
    ++soak->restarts;
}

void setorder() {
    soak->fb.vesselorder = soak->live;
    soak->fb.vesselorder.push_back(soak->theplanet);
    soak->fb.vesselorder.push_back(soak->broken);
}

void setup() {
    FakeBridge& fb = soak->fb;
    for (int b = 0; b < kBodies; ++b) soak->body[b] = fb.addbody(kBodyNames[b], kRadii[b]);
    char name[32];
    for (int i = 0; i < kPool; ++i) {
        std::snprintf(name, sizeof name, "Soak-%03d", i);
        soak->pool.push_back(fb.addvessel(name, soak->body[i % kBodies]));
    }
    soak->theplanet = fb.addvessel("ThePlanet", soak->body[0]);
    soak->broken = fb.addvessel("Broken", soak->body[0]);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fb.obj(soak->broken).td[1] = {nan, -2.0, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < kLive; ++i) soak->live.push_back(soak->pool[static_cast<size_t>(i)]);
    setorder();
    restart();
}

// Vessels keep moving over their bodies: up into the air (past the 5 m
// lift-off rule), down into the terrain (push-outs), around in lat and lng.
void move(long step) {
    FakeBridge& fb = soak->fb;
    const double t = static_cast<double>(step);
    for (size_t k = 0; k < soak->live.size(); ++k) {
        const int v = soak->live[k];
        const double ph = static_cast<double>(v);
        const double alt = 12.0 + 16.0 * std::sin(t * 0.002 + ph);
        fb.obj(v).landed = alt < 1.0;
        fb.place(v, 0.4 * std::sin(t * 1e-4 + ph), 0.6 * std::cos(t * 1.3e-4 + 2.0 * ph), alt);
    }
    fb.place(soak->theplanet, 0.1, 0.1, 1.0);
    fb.place(soak->broken, 0.0, 0.2, 2.0);
}

void turnover(long step) {
    // The oldest vessel leaves; the next of the pool arrives (the pool wraps
    // around, so handles seen before come back).
    const long n = step / kTurnover;
    soak->live.erase(soak->live.begin());
    soak->live.push_back(soak->pool[static_cast<size_t>((kLive + n - 1) % kPool)]);
    setorder();
}

void tourism(long step) {
    // One vessel moves to the next body; the focus moves to another vessel.
    FakeBridge& fb = soak->fb;
    const int v = soak->live[static_cast<size_t>(step / 1500 % kLive)];
    const int b = (fb.obj(v).body - soak->body[0] + 1) % kBodies;
    fb.movetobody(v, soak->body[b]);
}

// A whole number of tenths, to the double's rounding. (Not to the bit: under
// Valgrind extended precision is carried as double, so the query's last bit
// differs there.)
void checkongrid(double r, const char* what) {
    if (!std::isfinite(r)) fail(what, r);
    const double tenths = r * 10.0;
    if (std::fabs(tenths - std::nearbyint(tenths)) > 1e-9 * (1.0 + std::fabs(tenths))) fail(what, r);
}

void useterrainapi(long step) {
    FakeBridge& fb = soak->fb;
    const int v = soak->live[static_cast<size_t>(step % kLive)];
    const OBJHANDLE h = fb.handle(v);
    const qxfake::FakeObject& o = fb.obj(v);
    ++soak->apicalls;
    switch (step % 7) {
    case 0: {
        const double atl = VSGetATL(h);
        if (!std::isfinite(atl)) fail("VSGetATL not finite", atl);
        break;
    }
    case 1:
        checkongrid(VSGetElvLoc(h, o.lat, o.lng, o.alt), "VSGetElvLoc off the grid");
        break;
    case 2:
        checkongrid(VSGetAbsElvLoc(kBodyNames[step % kBodies], o.lat, o.lng, o.alt), "VSGetAbsElvLoc off the grid");
        break;
    case 3:
        checkongrid(VSGetAbsMaxElvLoc(kBodyNames[step % kBodies], o.lat, o.lng), "VSGetAbsMaxElvLoc off the grid");
        break;
    case 4:
        if (step / 7 % 3 == 0) {
            VSDisableCollisions(h);
        } else {
            VSEnableCollisions(h);
        }
        break;
    case 5: {
        const double s = 1.0 + 0.1 * static_cast<double>(step % 11);
        VSSetTouchdownPoints(h, {0.0, -2.04 * s, 5.0}, {-1.5 * s, -2.04 * s, -3.0}, {1.5 * s, -2.04 * s, -3.0});
        break;
    }
    default:
        // Other add-ons' calls for a vessel the module must never register.
        VSEnableCollisions(fb.handle(soak->theplanet));
        if (VSGetElvLoc(fb.handle(soak->theplanet), 0.1, 0.1, 1.0) != 0.0) fail("elevation for ThePlanet");
        break;
    }
    meet(v);
}

void checkcalls() {
    FakeBridge& fb = soak->fb;
    if (fb.callsdropped != 0) fail("call record overflowed", static_cast<double>(fb.callsdropped));
    for (const FakeCall& c : fb.calls) {
        switch (c.slot) {
        case kSlotVesselSetTouchdownPoints:
            ++soak->updates;
            if (!finite(c.p[0]) || !finite(c.p[1]) || !finite(c.p[2])) fail("non-finite touchdown point handed to the host");
            if (c.object == soak->theplanet) fail("ThePlanet's touchdown points changed");
            if (c.object == soak->broken) fail("touchdown points changed for a vessel whose own are not finite");
            break;
        case kSlotVesselShiftRpos:
            ++soak->pushouts;
            if (!finite(c.p[0])) fail("non-finite position offset handed to the host");
            break;
        case kSlotVesselSetSize:
            if (!std::isfinite(c.value)) fail("non-finite size handed to the host", c.value);
            break;
        case kSlotOapiCameraScaleDist:
            ++soak->scales;
            if (!std::isfinite(c.value)) fail("non-finite camera factor handed to the host", c.value);
            break;
        default:
            break;
        }
    }
    if (!std::isfinite(fb.cameradist)) fail("camera distance not finite", fb.cameradist);
    fb.clearcalls();
}

void checkregistries() {
    if (qxvar.VesselCount < 0 || qxvar.VesselCount > soak->metcount) fail("vessel registry grew past the vessels met", qxvar.VesselCount);
    if (qxvar.BodyCount < 0 || qxvar.BodyCount > soak->bodymetcount) fail("body registry grew past the bodies met", qxvar.BodyCount);
    if (qxvar.VesselRegistry.size() < static_cast<size_t>(qxvar.VesselCount)) fail("vessel count past the registry's end");
    // Storage too: entries that are no longer counted, or room for far more
    // than the world holds, would be memory that nothing gives back.
    constexpr size_t kVessels = kPool + 2;
    if (qxvar.VesselRegistry.size() > kVessels) fail("vessel registry holds more entries than vessels exist",
                                               static_cast<double>(qxvar.VesselRegistry.size()));
    if (qxvar.BodyRegistry.size() > kBodies) fail("body registry holds more entries than bodies exist",
                                            static_cast<double>(qxvar.BodyRegistry.size()));
    if (qxvar.VesselRegistry.capacity() > std::max<size_t>(2 * kVessels, 16) ||
        qxvar.BodyRegistry.capacity() > std::max<size_t>(2 * kBodies, 16))
        fail("registry storage past twice what the world can fill",
             static_cast<double>(qxvar.VesselRegistry.capacity() + qxvar.BodyRegistry.capacity()));
    if (vesselindex(soak->fb.handle(soak->theplanet)) != -1) fail("ThePlanet registered");
}

long peakrsskb() {
#if defined(_WIN32)
    return -1;
#else
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const long total = argc > 1 ? std::atol(argv[1]) : 1000000L;
    if (total < 1) {
        std::fprintf(stderr, "usage: qx_soak [steps >= 1]\n");
        return 2;
    }
    Soak s;
    soak = &s;
    setup();
    const long rssstart = peakrsskb();
    long rsswarm = rssstart;
    const auto t0 = std::chrono::steady_clock::now();
    heappeakreset();
    std::size_t firsthalfpeak = 0;

    for (long step = 0; step < total; ++step) {
        s.steps = step;
        if (step == kPhase * 5 || (step > 0 && step % kRestart == 0)) restart();
        if (step > 0 && step % kTurnover == 0) turnover(step);
        if (step > 0 && step % 1500 == 0) tourism(step);
        if (step % kPhase == 0) setterrain(static_cast<Terrain>(step / kPhase % static_cast<long>(Terrain::Count)));

        FakeBridge& fb = s.fb;
        fb.focus = s.live[static_cast<size_t>(step / 3000 % kLive)];
        fb.cameratarget = fb.focus;
        move(step);
        // What the solver will meet this step: every listed vessel on the
        // focus body but ThePlanet, and the focus body.
        const int focusbody = fb.obj(fb.focus).body;
        if (!s.bodymet[static_cast<size_t>(focusbody - s.body[0])]) {
            s.bodymet[static_cast<size_t>(focusbody - s.body[0])] = true;
            ++s.bodymetcount;
        }
        for (int v : fb.vesselorder)
            if (v != s.theplanet && fb.obj(v).body == focusbody) meet(v);

        maincall(static_cast<double>(step) * 0.02, 0.02, 51544.5);
        checkcalls();
        useterrainapi(step);
        checkcalls();
        checkregistries();
        if (step == total / 10) rsswarm = peakrsskb();
        if (step + 1 == total - total / 2) {
            firsthalfpeak = heappeak;
            heappeakreset();
        }
    }
    const std::size_t secondhalfpeak = heappeak;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long rssend = peakrsskb();

    std::printf("soak: %ld steps in %.1f s (%.2f us/step), initint %d times\n", total, secs,
                1e6 * secs / static_cast<double>(total), static_cast<int>(s.restarts));
    std::printf("soak: registries at the end: %d vessels, %d bodies (met since the last initint: %d, %d)\n", qxvar.VesselCount,
                qxvar.BodyCount, s.metcount, s.bodymetcount);
    std::printf("soak: host updates %llu, push-outs %llu, camera rescales %llu, terrain API calls %llu\n",
                static_cast<unsigned long long>(s.updates), static_cast<unsigned long long>(s.pushouts),
                static_cast<unsigned long long>(s.scales), static_cast<unsigned long long>(s.apicalls));
    std::printf("soak: heap held at its peak %llu bytes over the first half, %llu over the second, %llu at the end\n",
                static_cast<unsigned long long>(firsthalfpeak), static_cast<unsigned long long>(secondhalfpeak),
                static_cast<unsigned long long>(heapbytes));
    if (rssend >= 0) {
        std::printf("soak: peak RSS %ld KiB after setup, %ld KiB at 10%% of the run, %ld KiB at the end\n", rssstart, rsswarm,
                    rssend);
    }
    if (s.updates == 0) fail("no host update in the whole run: the world never reached the terrain");
    if (firsthalfpeak == 0) {
        // The registries and the fake host hold heap from the first step on:
        // nothing counted means a tool's allocator took the place of ours,
        // and that tool checks the heap instead.
        std::printf("soak: heap not counted: operator new is another allocator's here\n");
    } else if (secondhalfpeak > firsthalfpeak + kHeapSlack)
        fail("heap grew over the run: peak bytes of the second half past the first half's and the slack",
             static_cast<double>(secondhalfpeak - firsthalfpeak));
    std::printf("soak: passed\n");
    return 0;
}
