#include "registry.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "maths.h"
#include "solver.h"

namespace {

constexpr int kHostNameLength = 255;

// The indexes (the registries' bodiesbyname and vesselsbyhandle) are at most half
// full, so a probe always ends at an empty slot.

uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

uint64_t hashhandle(OBJHANDLE h) { return mix(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h))); }

uint64_t hashname(std::string_view name) {
    uint64_t x = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        x ^= c;
        x *= 0x100000001b3ull;
    }
    return mix(x);
}

bool vesselmatches(const Registries& reg, int32_t i, OBJHANDLE h) {
    const vstyp* e = vesselat(reg, i);
    return e && e->handle == h;
}

bool bodymatches(const Registries& reg, int32_t i, std::string_view name) {
    const pstyp* b = bodyat(reg, i);
    return b && b->name == name;
}

void place(IndexTable& t, uint64_t hash, int32_t index) {
    const uint32_t mask = t.capacity - 1;
    uint32_t i = static_cast<uint32_t>(hash) & mask;
    while (t.slots[i] >= 0) i = (i + 1) & mask;
    t.slots[i] = index;
    ++t.used;
}

// Adds the entry just appended at index; keyhash(i) hashes entry i's key.
template <typename KeyHash>
void addtoindex(IndexTable& t, int32_t index, KeyHash keyhash) {
    if (t.unusable) return;
    if ((static_cast<uint64_t>(t.used) + 1) * 2 > t.capacity) {
        const uint64_t grown = t.capacity ? static_cast<uint64_t>(t.capacity) * 2 : 16;
        int32_t* slots = grown <= UINT32_MAX / sizeof(int32_t)
                             ? static_cast<int32_t*>(std::malloc(static_cast<size_t>(grown) * sizeof(int32_t)))
                             : nullptr;
        if (!slots) {
            t.unusable = true;
            return;
        }
        std::free(t.slots);
        t.slots = slots;
        t.capacity = static_cast<uint32_t>(grown);
        clearindex(t);
        for (int32_t i = 0; i < index; ++i) place(t, keyhash(i), i);
    }
    place(t, keyhash(index), index);
}

template <typename Matches>
int32_t findinindex(const IndexTable& t, uint64_t hash, Matches matches) {
    if (t.capacity == 0) return -1;
    const uint32_t mask = t.capacity - 1;
    for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
        const int32_t index = t.slots[i];
        if (index < 0) return -1;
        if (matches(index)) return index;
    }
}

// Called for entries below the count only.
uint64_t vesselkeyhash(const Registries& reg, int32_t i) {
    const vstyp* e = vesselat(reg, i);
    return e ? hashhandle(e->handle) : 0;
}
uint64_t bodykeyhash(const Registries& reg, int32_t i) {
    const pstyp* b = bodyat(reg, i);
    return b ? hashname(b->name) : 0;
}

// The count is what makes entries valid: an append lands at index count,
// whatever the array held beyond it.
template <typename Entry>
void fitlength(std::vector<Entry>& registry, int32_t count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (registry.size() != n) registry.resize(n);
}

std::string_view textof(const char (&buffer)[256]) {
    const void* end = std::memchr(buffer, '\0', sizeof buffer);
    const size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : sizeof buffer;
    return std::string_view(buffer, n);
}

}  // namespace

std::string bufstr(const char (&buffer)[256]) { return std::string(textof(buffer)); }

void clearindex(IndexTable& t) {
    if (t.slots)
        for (uint32_t i = 0; i < t.capacity; ++i) t.slots[i] = -1;
    t.used = 0;
    t.unusable = false;
}

std::string_view readname(const BridgeTable& oapi, OBJHANDLE h, NameBuffer& buf) {
    // Zeroed first: a host that writes nothing gives the empty name, and one
    // told 255 characters cannot leave the last one unset.
    std::memset(buf.text, 0, sizeof buf.text);
    oapi.oapiGetObjectName(h, buf.text, kHostNameLength);
    return textof(buf.text);
}

// Vessel entries are unique per handle and body entries per name (an entry
// is only made when no entry has its key), so the scans' rules, last match
// for vessels and first match for bodies, pick the one entry there is.
int32_t vesselindex(const Registries& reg, OBJHANDLE h) {
    if (reg.vesselsbyhandle.unusable) {
        for (int32_t i = reg.VesselCount - 1; i >= 0; --i)
            if (vesselmatches(reg, i, h)) return i;
        return -1;
    }
    return findinindex(reg.vesselsbyhandle, hashhandle(h),
                       [&reg, h](int32_t i) { return vesselmatches(reg, i, h); });
}

int32_t bodyindex(const Registries& reg, std::string_view name) {
    if (reg.bodiesbyname.unusable) {
        for (int32_t i = 0; i < reg.BodyCount; ++i)
            if (bodymatches(reg, i, name)) return i;
        return -1;
    }
    return findinindex(reg.bodiesbyname, hashname(name),
                       [&reg, name](int32_t i) { return bodymatches(reg, i, name); });
}

void applyownpoints(vstyp& e, double tdgrid) {
    for (int k = 0; k < 3; ++k) {
        e.lasttd[k] = e.basetd[k];
        vecquant(e.lasttd[k], tdgrid);
        e.lasth[k] = 0.0;
    }
    // Points of the vessel's own hold nothing over from before.
    e.madefor = kMadeForOwn;
    e.planen = {0, 0, 0};
    e.planed = 0.0;
    e.planned = false;
}

void readvessel(const BridgeTable& oapi, OBJHANDLE h, VESSEL* vi, double& cogelev, double& size,
                VECTOR3 (&basetd)[3]) {
    cogelev = oapi.vesselGetCOG_elev(vi);
    size = oapi.oapiGetSize(h);
    oapi.vesselGetTouchdownPoints(vi, &basetd[0], &basetd[1], &basetd[2]);
}

void makevessel(vstyp& e, OBJHANDLE h, std::string_view vname, double cogelev, double size,
                const VECTOR3 (&basetd)[3], double tdgrid, uint32_t step) {
    e = vstyp{};
    e.name = std::string(vname);
    e.handle = h;
    e.cogelev = cogelev;
    e.size = size;
    e.collide = true;
    e.tilt = true;
    e.spare = 0;
    // Listed by the host now: an entry made between steps is no vessel gone.
    e.seenstep = step;
    for (int k = 0; k < 3; ++k) e.basetd[k] = basetd[k];
    applyownpoints(e, tdgrid);
    for (int k = 0; k < 3; ++k) e.hosttd[k] = e.basetd[k];
}

void fillvessel(const Registration& r, vstyp& e, OBJHANDLE h, VESSEL* vi, std::string_view vname) {
    double cogelev = 0.0, size = 0.0;
    VECTOR3 basetd[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    readvessel(r.oapi, h, vi, cogelev, size, basetd);
    makevessel(e, h, vname, cogelev, size, basetd, r.tdgrid, r.step);
}

int32_t registerbody(Registries& reg, const BridgeTable& oapi, OBJHANDLE hb, std::string_view name) {
    const int32_t j = bodyindex(reg, name);
    if (j >= 0) return j;
    // Built aside and appended whole: an allocation that fails leaves the
    // registry as it was. Fields not set here start zero.
    pstyp b{};
    b.name = std::string(name);
    b.radius = oapi.oapiGetSize(hb);
    b.handle = hb;
    fitlength(reg.BodyRegistry, reg.BodyCount);
    reg.BodyRegistry.push_back(std::move(b));
    ++reg.BodyCount;
    addtoindex(reg.bodiesbyname, reg.BodyCount - 1, [&reg](int32_t i) { return bodykeyhash(reg, i); });
    return reg.BodyCount - 1;
}

void registervessel(const Registration& r, OBJHANDLE h, bool skipbody) {
    Registries& reg = r.registries;
    // The host is asked every time, also for a vessel registered already.
    VESSEL* vi = r.oapi.oapiGetVesselInterface(h);
    // A handle the host has no vessel for (unknown, or deleted since) is no
    // vessel: the adapters behind the next calls would have nothing to ask.
    if (!vi) return;
    OBJHANDLE hb = r.oapi.vesselGetSurfaceRef(vi);
    NameBuffer bodybuf;
    NameBuffer vesselbuf;
    std::string_view bname;
    if (!skipbody) bname = readname(r.oapi, hb, bodybuf);
    const std::string_view vname = readname(r.oapi, h, vesselbuf);

    if (!skipbody) {
        // The first set's body lookups know the bodies met here only.
        if (pstyp* b = bodyat(reg, registerbody(reg, r.oapi, hb, bname))) b->solverseen = true;
    }

    if (vname == kPlanetName) return;
    if (vesselindex(reg, h) >= 0) return;

    vstyp e{};
    fillvessel(r, e, h, vi, vname);
    fitlength(reg.VesselRegistry, reg.VesselCount);
    reg.VesselRegistry.push_back(std::move(e));
    ++reg.VesselCount;
    addtoindex(reg.vesselsbyhandle, reg.VesselCount - 1, [&reg](int32_t i) { return vesselkeyhash(reg, i); });
}

int32_t findvessel(const Registration& r, OBJHANDLE h) {
    const int32_t i = vesselindex(r.registries, h);
    if (i >= 0) return i;
    // The terrain API's callers are other modules, which must not see an
    // exception: an entry that cannot be allocated leaves the vessel without
    // one (registration changes nothing then), and each export answers as
    // for a vessel it cannot register.
    try {
        registervessel(r, h, true);
    } catch (...) {
        return -1;
    }
    return vesselindex(r.registries, h);
}

vstyp* findvesselentry(const Registration& r, OBJHANDLE h) { return vesselat(r.registries, findvessel(r, h)); }

vstyp* vesselentry(Registries& reg, OBJHANDLE h) { return vesselat(reg, vesselindex(reg, h)); }

const vstyp* vesselentry(const Registries& reg, OBJHANDLE h) { return vesselat(reg, vesselindex(reg, h)); }

std::string_view callername(const char* name) {
    // Registered names are at most one host buffer long; a longer name
    // cannot match, so the scan stops one past that.
    constexpr std::size_t kLongestBodyName = sizeof(NameBuffer::text);
    if (!name) return {};
    std::size_t n = 0;
    while (n <= kLongestBodyName && name[n] != '\0') ++n;
    return {name, n};
}
