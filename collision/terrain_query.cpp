// The terrain API's third set: the version of its records, the first
// terrain along a ray, many probes in one call, and the velocity of the
// ground of a rotating body.
#include "terrain_query.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "api_body.h"
#include "elevation.h"
#include "collision_exports.h"
#include "contact_state.h"
#include "extended_precision.h"
#include "entries.h"
#include "maths.h"
#include "quarrix/math_constants.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"
#include "terrain_probe.h"

namespace {

// The ray is marched in steps of a third of its height above the terrain:
// no terrain crossing is stepped over where the terrain along the ray is no
// steeper than atan(2), 63.4 degrees (the height above it then changes by at
// most 3 m per metre along the ray). Steps are never shorter than
// kRayMinStep, nor than the length over kRayMaxSteps, which bounds the cost.
constexpr double kRayStepShare = 1.0 / 3.0;
constexpr double kRayMinStep = 0.25;
constexpr int kRayMaxSteps = 4096;
// A crossing is narrowed down to this distance along the ray.
constexpr double kRayAccuracy = 0.01;
constexpr int kRayMaxHalvings = 60;
// Longest ray taken, metres: farther than any body's far side.
constexpr double kLongestRay = 1.0e8;

// The largest turn of a body between two steps that its axes measure
// before its rate is known: a quarter turn, far from the half turn at which
// the turn one way cannot be told from the turn the other way.
constexpr double kMeasurableTurn = 0.5 * kPi;

// Largest batch, in points, and largest record a batch takes, in bytes.
constexpr int32_t kLargestBatch = 1000000;
constexpr uint32_t kLargestBatchRecord = 1024;

// The height of p (body frame) above the terrain beneath it. Where the
// provider has no terrain there (or there is no provider) the ground is the
// mean radius, as the contact solver takes it.
struct RaySample {
    bool data;
    double above;  // metres above the terrain, or above the mean radius without data
    double ground; // the terrain's height there; 0 without data
};

struct Ray {
    const TerrainSource& src;
    const pstyp* b;
    bool terrain;
    VECTOR3 o, d;
    int samples = 0;
    int nodata = 0;

    VECTOR3 at(double t) const { return vecadd(o, vecscale(d, t)); }

    RaySample sample(double t) {
        const VECTOR3 p = at(t);
        const double r = std::sqrt(vecdot(p, p));
        ++samples;
        double h = 0.0;
        if (!(r > 0.0) || !rawheight(src, *b, terrain, vecscale(p, 1.0 / r), h)) {
            ++nodata;
            return {false, r - b->radius, 0.0};
        }
        return {true, (r - b->radius) - h, h};
    }
};

VSRayHit rayfallback() { return VSRayHit{}; }

void fillend(const Ray& ray, double t, VSRayHit& r) {
    const VECTOR3 p = ray.at(t);
    r.distance = t;
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.lat = std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y));
    r.lng = std::atan2(p.y, p.x);
}

// The first terrain along the ray up to length, the mean radius standing
// in where there is none; VS_OK with a hit or without one where every
// sample had terrain data, VS_PARTIAL_DATA where some had none,
// VS_NO_TERRAIN_DATA where none had any.
int32_t march(Ray& ray, double length, VSRayHit& r) {
    r.ox = ray.o.x;
    r.oy = ray.o.y;
    r.oz = ray.o.z;
    r.dx = ray.d.x;
    r.dy = ray.d.y;
    r.dz = ray.d.z;
    fillend(ray, length, r);
    const double minstep = std::fmax(kRayMinStep, length / kRayMaxSteps);
    double t = 0.0;
    RaySample s = ray.sample(0.0);
    double ta = 0.0, fa = 0.0, tb = 0.0, fb = 0.0;
    bool hit = false;
    RaySample end = s;
    if (s.above <= 0.0) {
        hit = true;  // the ray starts at or under the ground
    } else {
        while (t < length) {
            const double next = std::fmin(length, t + std::fmax(minstep, s.above * kRayStepShare));
            const RaySample n = ray.sample(next);
            if (n.above <= 0.0) {
                ta = t;
                fa = s.above;
                tb = next;
                fb = n.above;
                end = n;
                hit = true;
                break;
            }
            t = next;
            s = n;
        }
    }
    if (hit && tb > 0.0) {
        // Halved down to the accuracy.
        for (int i = 0; i < kRayMaxHalvings && tb - ta > kRayAccuracy; ++i) {
            const double m = 0.5 * (ta + tb);
            const RaySample c = ray.sample(m);
            if (c.above <= 0.0) {
                tb = m;
                fb = c.above;
                end = c;
            } else {
                ta = m;
                fa = c.above;
            }
        }
        // Between the two, where the heights above the ground meet zero.
        const double share = fa > 0.0 && fa - fb > 0.0 ? fa / (fa - fb) : 1.0;
        tb = ta + (tb - ta) * share;
    }
    const int32_t result = ray.nodata == 0 ? VS_OK : ray.nodata == ray.samples ? VS_NO_TERRAIN_DATA : VS_PARTIAL_DATA;
    if (!hit) return result;
    fillend(ray, tb, r);
    r.hit = 1;
    // The ground's own height at the hit: the terrain's where the sample
    // that met it had data, the mean radius's where it had none.
    r.height = end.ground;
    const VECTOR3 p = ray.at(tb);
    const double len = std::sqrt(vecdot(p, p));
    if (len > 0.0 && end.data) {
        const PointProbe q = probedir(ray.src, *ray.b, ray.terrain, vecscale(p, 1.0 / len));
        if (q.hasdata) r.height = q.height;
        if (q.hasslope) {
            r.hasnormal = 1;
            r.nx = q.bodynormal.x;
            r.ny = q.bodynormal.y;
            r.nz = q.bodynormal.z;
            r.slope = q.slope;
        }
    }
    return result;
}

// The unit vector along dir, of any finite length but zero: scaled by its
// largest component first, so that neither 1e-300 nor 1e300 squared leaves
// the range of doubles.
bool unitdirection(const VECTOR3& dir, VECTOR3& unit) {
    if (!allfinite(dir)) return false;
    const double m = std::fmax(std::fabs(dir.x), std::fmax(std::fabs(dir.y), std::fabs(dir.z)));
    if (!(m > 0.0)) return false;
    const VECTOR3 d{dir.x / m, dir.y / m, dir.z / m};
    unit = vecscale(d, 1.0 / std::sqrt(vecdot(d, d)));
    return allfinite(unit);
}

bool raysetup(const VECTOR3& origin, const VECTOR3& dir, double length, Ray& ray) {
    if (!allfinite(origin) || !allfinite(length)) return false;
    if (!(length > 0.0) || !(length <= kLongestRay)) return false;
    if (!unitdirection(dir, ray.d)) return false;
    ray.o = origin;
    return true;
}

// ready: the module is (isready).
int32_t castray(bool ready, const Registration& reg, const TerrainSource& src, const char* bodyName,
                const VECTOR3& origin, const VECTOR3& dir, double length, VSRayHit& r) {
    r = rayfallback();
    if (!ready) return VS_NOT_STARTED;
    Ray ray{src, nullptr, false, {0, 0, 0}, {0, 0, 0}};
    if (!raysetup(origin, dir, length, ray)) return VS_BAD_ARGUMENT;
    ray.b = bodyat(reg.registries, apibody(reg, bodyName));
    if (!ray.b) return VS_UNKNOWN_BODY;
    ray.terrain = providerlimit(src.provider, *ray.b) > 0.0;
    const int32_t result = march(ray, length, r);
    r.samples = ray.samples;
    r.nodata = ray.nodata;
    return result;
}

int32_t castrayfromvessel(bool ready, const Registration& reg, const TerrainSource& src, OBJHANDLE vessel,
                          const VECTOR3& dir, double length, VSRayHit& r) {
    r = rayfallback();
    if (!ready) return VS_NOT_STARTED;
    VECTOR3 unit{0.0, 0.0, 0.0};
    if (!unitdirection(dir, unit) || !allfinite(length)) return VS_BAD_ARGUMENT;
    if (!vessel) return VS_UNKNOWN_VESSEL;
    // A vessel the latest step's host did not list may be deleted: its
    // handle is not the host's to be asked about any more.
    if (const vstyp* e = vesselentry(reg.registries, vessel); e && !ispresent(*e, reg.step)) return VS_UNKNOWN_VESSEL;
    const BridgeTable& o = reg.oapi;
    if (!o.oapiGetVesselInterface || !o.vesselGetSurfaceRef || !o.oapiGetObjectName || !o.oapiGetEquPos ||
        !o.vesselGetBodyAxes)
        return VS_UNKNOWN_VESSEL;
    VESSEL* iface = o.oapiGetVesselInterface(vessel);
    if (!iface) return VS_UNKNOWN_VESSEL;
    NameBuffer buf;
    const std::string_view bodyname = readname(o, o.vesselGetSurfaceRef(iface), buf);
    // The vessel's place in its body's frame, and the direction turned from
    // the vessel's frame into it.
    double lng = 0.0, lat = 0.0, rad = 0.0;
    o.oapiGetEquPos(vessel, &lng, &lat, &rad);
    VECTOR3 a[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    o.vesselGetBodyAxes(iface, &a[0], &a[1], &a[2]);
    const VECTOR3 origin = sph2cart(lat, lng, rad);
    const VECTOR3 bodydir{vecdot(unit, a[0]), vecdot(unit, a[1]), vecdot(unit, a[2])};
    char name[sizeof buf.text + 1];
    std::memcpy(name, bodyname.data(), bodyname.size());
    name[bodyname.size()] = '\0';
    return castray(ready, reg, src, name, origin, bodydir, length, r);
}

VSTerrainProbe batchfallback() {
    VSTerrainProbe r{};
    r.up = 1.0;
    r.spacing = kProbeSpacing;
    return r;
}

unsigned char* recordat(VSTerrainProbe* out, uint32_t stride, int32_t i) {
    return reinterpret_cast<unsigned char*>(out) + static_cast<std::size_t>(stride) * static_cast<std::size_t>(i);
}

// Writes r into the i-th record, which takes the first record's size.
void writebatch(VSTerrainProbe* out, uint32_t stride, int32_t i, const VSTerrainProbe& r) {
    VSTerrainProbe* rec = reinterpret_cast<VSTerrainProbe*>(recordat(out, stride, i));
    if (i > 0) std::memcpy(rec, &stride, sizeof stride);
    writerecord(rec, r);
}

// ready: the module is (isready).
int32_t probebatch(bool ready, const Registration& reg, const TerrainSource& src, const char* bodyName,
                   const double* latlng, int32_t count, int32_t flags, VSTerrainProbe* out) {
    if (count < 0 || count > kLargestBatch) return VS_BAD_ARGUMENT;
    if (count == 0) return ready ? VS_OK : VS_NOT_STARTED;
    if (!out || !latlng) return VS_NULL_POINTER;
    const uint32_t stride = recordsize(out);
    // Records of an array lie a whole number of doubles apart.
    if (stride < recordversions<VSTerrainProbe>::first || stride > kLargestBatchRecord || stride % sizeof(double) != 0)
        return VS_BAD_SIZE;
    const VSTerrainProbe fallback = batchfallback();
    auto refuse = [&](int32_t why) {
        for (int32_t i = 0; i < count; ++i) writebatch(out, stride, i, fallback);
        return why;
    };
    if (!ready) return refuse(VS_NOT_STARTED);
    if ((flags & ~kBatchHeightsOnly) != 0) return refuse(VS_BAD_ARGUMENT);
    for (int32_t i = 0; i < count; ++i)
        if (!latlngok(latlng[2 * i], latlng[2 * i + 1])) return refuse(VS_BAD_ARGUMENT);
    const pstyp* found = bodyat(reg.registries, apibody(reg, bodyName));
    if (!found) return refuse(VS_UNKNOWN_BODY);
    const pstyp& b = *found;
    // One question for the limit for the whole batch.
    const double limit = providerlimit(src.provider, b);
    const bool terrain = limit > 0.0;
    const bool slopes = (flags & kBatchHeightsOnly) == 0;
    const Baseline base = probebaseline(b);
    int32_t complete = 0, none = 0;
    for (int32_t i = 0; i < count; ++i) {
        VSTerrainProbe r = fallback;
        r.maxalt = std::isfinite(limit) ? limit : 0.0;
        // The frame straight from the latitude and longitude given.
        const double lat = latlng[2 * i], lng = latlng[2 * i + 1];
        // Heights alone need only the point's direction.
        LocalFrame f{};
        if (slopes) {
            f = pointframe(lat, lng);
        } else {
            f.up = sph2cart(lat, lng, 1.0);
        }
        const PointProbe p = probeframe(src, b, terrain, f, slopes, base);
        if (p.hasdata) {
            r.hasdata = 1;
            r.height = p.height;
            r.gridheight = gridround(p.height, src.settings.tdgrid);
            if (p.hasslope) fillslope(p, r);
        }
        if (!p.hasdata) ++none;
        if (p.hasdata && (p.hasslope || !slopes)) ++complete;
        writebatch(out, stride, i, r);
    }
    if (none == count) return VS_NO_TERRAIN_DATA;
    return complete == count ? VS_OK : VS_PARTIAL_DATA;
}

// A sample of the body's axes at simt, the latest step's time; with an
// earlier one the rotation between the two gives the rate.
void samplespin(const BridgeTable& oapi, double simt, pstyp& b) {
    if (!b.handle || !oapi.bodyGetAxes || !allfinite(simt)) return;
    VECTOR3 a[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    oapi.bodyGetAxes(b.handle, &a[0], &a[1], &a[2]);
    if (!allfinite(a)) return;
    if (b.spinsampled && simt == b.spint) return;
    if (b.spinsampled) {
        // How far the meridian of longitude 0 has turned toward where 90
        // degrees east lay: eastward positive, whatever the handedness of
        // the global frame the axes are given in. The axes tell the turn
        // only to a whole turn: once the rate is known, the turn it makes
        // over this step gives the whole turns; before, a step over which
        // the body turned more than kMeasurableTurn tells nothing sure.
        double angle = std::atan2(vecdot(a[0], b.spiny), vecdot(a[0], b.spinx));
        const double dt = simt - b.spint;
        bool measured = std::fabs(angle) <= kMeasurableTurn;
        if (b.spinknown) {
            const double expected = b.spinrate * dt;
            const double turns = std::nearbyint((expected - angle) / (2.0 * kPi));
            if (std::isfinite(turns)) angle += 2.0 * kPi * turns;
            measured = std::isfinite(turns);
        }
        const double rate = angle / dt;
        if (measured && std::isfinite(rate)) {
            b.spinrate = rate;
            b.spinknown = true;
        }
    }
    b.spinx = a[0];
    b.spiny = a[1];
    b.spint = simt;
    b.spinsampled = true;
}

// ready: the module is (isready); simt: the latest step's time.
int32_t surfacevelocity(bool ready, const Registration& reg, const TerrainSource& src, double simt,
                        const char* bodyName, double lat, double lng, VSSurfaceVelocity& r) {
    r = VSSurfaceVelocity{};
    if (!ready) return VS_NOT_STARTED;
    if (!latlngok(lat, lng)) return VS_BAD_ARGUMENT;
    pstyp* found = bodyat(reg.registries, apibody(reg, bodyName));
    if (!found) return VS_UNKNOWN_BODY;
    pstyp& b = *found;
    b.spinwanted = true;
    samplespin(reg.oapi, simt, b);
    const LocalFrame f = localframe(lat, lng);
    double h = 0.0;
    const bool data = rawheight(src, b, providerlimit(src.provider, b) > 0.0, f.up, h);
    r.hasdata = data ? 1 : 0;
    r.height = data ? h : 0.0;
    if (!b.spinknown) return VS_NOT_CURRENT;
    // A point of the body turning about its pole: rate times the pole cross
    // the point.
    const VECTOR3 p = vecscale(f.up, b.radius + r.height);
    const VECTOR3 v{-b.spinrate * p.y, b.spinrate * p.x, 0.0};
    // Its parts along the local axes too: a rate near the largest double
    // gives finite components whose sums overflow.
    const VECTOR3 local{vecdot(v, f.north), vecdot(v, f.east), vecdot(v, f.up)};
    if (!allfinite(v) || !allfinite(local)) {
        r = VSSurfaceVelocity{};
        return VS_NOT_CURRENT;
    }
    r.rate = b.spinrate;
    r.vx = v.x;
    r.vy = v.y;
    r.vz = v.z;
    r.north = local.x;
    r.east = local.y;
    r.up = local.z;
    return data ? VS_OK : VS_NO_TERRAIN_DATA;
}

}  // namespace

void notespins(Registries& reg, const BridgeTable& oapi, double simt) {
    for (int32_t j = 0; pstyp* found = bodyat(reg, j); ++j) {
        pstyp& b = *found;
        if (b.spinwanted) samplespin(oapi, simt, b);
    }
}

extern "C" {

int32_t QX_STDCALL VSGetTerrainApiVersion() {
    ExtendedPrecisionScope precision;
    return kTerrainApiVersion;
}

int32_t QX_STDCALL VSCastTerrainRay(const char* bodyName, VECTOR3 origin, VECTOR3 dir, double length, VSRayHit* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSRayHit& r) {
        return castray(isready(), registration(), terrainsource(), bodyName, origin, dir, length, r);
    });
}

int32_t QX_STDCALL VSCastTerrainRayFromVessel(OBJHANDLE vessel, VECTOR3 dir, double length, VSRayHit* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSRayHit& r) {
        return castrayfromvessel(isready(), registration(), terrainsource(), vessel, dir, length, r);
    });
}

int32_t QX_STDCALL VSProbeTerrainBatch(const char* bodyName, const double* latlng, int32_t count, int32_t flags,
                                       VSTerrainProbe* out) {
    ExtendedPrecisionScope precision;
    return probebatch(isready(), registration(), terrainsource(), bodyName, latlng, count, flags, out);
}

int32_t QX_STDCALL VSGetSurfaceVelocity(const char* bodyName, double lat, double lng, VSSurfaceVelocity* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSSurfaceVelocity& r) {
        return surfacevelocity(isready(), registration(), terrainsource(), qxvar.stepsimt, bodyName, lat, lng, r);
    });
}

}  // extern "C"
