// The terrain probe and the landing-site check of the terrain API's second
// set: terrain height with and without data, surface normal and slope at a
// point of a registered body, and the terrain over a round area.
//
// Heights here are the provider's own, not rounded to the grid: a slope
// taken from grid heights one metre apart would come in steps of 0.1 m per
// metre. The grid height of the probe is the elevation query's answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "elevation.h"
#include "exports.h"
#include "fpu_scope.h"
#include "maths.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"
#include "terrain_probe.h"
#include "api_body.h"

namespace {

// Slopes below this, radians, are level to the rounding of the provider's
// heights over the probe's baselines.
constexpr double kLevelSlope = 1e-8;

// The landing-site area is sampled on a square grid of (2 * kSiteSteps + 1)
// points a side laid over it; the points outside the circle are left out.
constexpr int kSiteSteps = 8;
// Largest area radius the check takes, metres: beyond it the grid spacing
// would pass over whole landing sites.
constexpr double kLargestSite = 10000.0;

// The direction from the body centre to the point e metres east and n metres
// north of the frame's origin, along the mean sphere of radius.
VECTOR3 offsetdir(const LocalFrame& f, double e, double n, double radius) {
    const double d = std::sqrt(e * e + n * n);
    if (d == 0.0) return f.up;
    const double a = d / radius;
    const VECTOR3 t = vecscale(vecadd(vecscale(f.east, e), vecscale(f.north, n)), 1.0 / d);
    return vecadd(vecscale(f.up, std::cos(a)), vecscale(t, std::sin(a)));
}

}  // namespace

LocalFrame localframe(double lat, double lng) {
    const double sl = std::sin(lat), cl = std::cos(lat), sn = std::sin(lng), cn = std::cos(lng);
    return {{cl * cn, cl * sn, sl}, {-sl * cn, -sl * sn, cl}, {-sn, cn, 0.0}};
}

double providerlimit(const pstyp& b) {
    return hasprovider ? providermaxalt(b) : std::numeric_limits<double>::quiet_NaN();
}

bool rawheight(const pstyp& b, bool terrain, const VECTOR3& dir, double& h) {
    if (!terrain) return false;
    const double r = static_cast<double>(static_cast<long double>(b.radius) + probeofs);
    const double t = static_cast<double>(static_cast<long double>(providerdistance(b, vecscale(dir, r))) - b.radius);
    if (!(t > kNoElevation) || !std::isfinite(t)) return false;
    h = t;
    return true;
}

Baseline probebaseline(const pstyp& b) {
    const double a = kProbeSpacing / b.radius;
    return {std::cos(a), std::sin(a)};
}

// The normal is the cross product of the chords east-west and north-south
// through the four points kProbeSpacing away, so on a plane it is exact.
PointProbe probeframe(const pstyp& b, bool terrain, const LocalFrame& f, bool withslope, const Baseline& base) {
    PointProbe p;
    p.hasdata = rawheight(b, terrain, f.up, p.height);
    if (!p.hasdata || !withslope) return p;
    // The four points along the mean sphere, east, west, north and south.
    const VECTOR3 along[4] = {f.east, vecscale(f.east, -1.0), f.north, vecscale(f.north, -1.0)};
    VECTOR3 at[4];
    for (int k = 0; k < 4; ++k) {
        const VECTOR3 d = vecadd(vecscale(f.up, base.c), vecscale(along[k], base.s));
        double h = 0.0;
        if (!rawheight(b, terrain, d, h)) return p;
        at[k] = vecscale(d, b.radius + h);
    }
    const VECTOR3 n = veccross(vecsub(at[0], at[1]), vecsub(at[2], at[3]));
    const double len = std::sqrt(vecdot(n, n));
    if (!(len > 0.0) || !std::isfinite(len)) return p;
    const VECTOR3 u = vecscale(n, 1.0 / len);
    p.bodynormal = u;
    p.normal = {vecdot(u, f.north), vecdot(u, f.east), vecdot(u, f.up)};
    const double level = std::sqrt(p.normal.x * p.normal.x + p.normal.y * p.normal.y);
    p.slope = std::atan2(level, p.normal.z);
    // The normal leans toward the downhill side; ground level to the
    // rounding of the heights has no downhill.
    if (p.slope > kLevelSlope) {
        p.downhill = std::atan2(p.normal.y, p.normal.x);
        if (p.downhill < 0.0) p.downhill += 2.0 * kPi;
        if (!(p.downhill < 2.0 * kPi)) p.downhill = 0.0;
    }
    p.hasslope = true;
    return p;
}

LocalFrame framealong(const VECTOR3& dir) {
    const double lat = std::atan2(dir.z, std::sqrt(dir.x * dir.x + dir.y * dir.y));
    const double lng = std::atan2(dir.y, dir.x);
    LocalFrame f = localframe(lat, lng);
    f.up = dir;
    return f;
}

LocalFrame pointframe(double lat, double lng) {
    LocalFrame f = localframe(lat, lng);
    f.up = sph2cart(lat, lng, 1.0);
    return f;
}

PointProbe probedir(const pstyp& b, bool terrain, const VECTOR3& dir, bool withslope) {
    return probeframe(b, terrain, framealong(dir), withslope, probebaseline(b));
}

bool latlngok(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= kPi / 2 && std::fabs(lng) <= 2 * kPi;
}

void fillslope(const PointProbe& p, VSTerrainProbe& r) {
    r.hasslope = 1;
    r.north = p.normal.x;
    r.east = p.normal.y;
    r.up = p.normal.z;
    r.slope = p.slope;
    r.nx = p.bodynormal.x;
    r.ny = p.bodynormal.y;
    r.nz = p.bodynormal.z;
    r.downhill = p.downhill;
}

namespace {

VSTerrainProbe probefallback() {
    VSTerrainProbe r{};
    r.up = 1.0;
    r.spacing = kProbeSpacing;
    return r;
}

VSLandingSite sitefallback(double lat, double lng) {
    VSLandingSite r{};
    r.spotlat = std::isfinite(lat) ? lat : 0.0;
    r.spotlng = std::isfinite(lng) ? lng : 0.0;
    return r;
}


int32_t probeterrain(const char* bodyName, double lat, double lng, VSTerrainProbe& r) {
    r = probefallback();
    if (!isready()) return VS_NOT_STARTED;
    if (!latlngok(lat, lng)) return VS_BAD_ARGUMENT;
    const int32_t j = apibody(bodyName);
    if (j < 0) return VS_UNKNOWN_BODY;
    const pstyp& b = BodyRegistry[static_cast<std::size_t>(j)];
    const double limit = providerlimit(b);
    // The limit in the record is 0 without a provider or with one that
    // gives none.
    r.maxalt = std::isfinite(limit) ? limit : 0.0;
    const PointProbe p = probeframe(b, limit > 0.0, pointframe(lat, lng), true, probebaseline(b));
    if (!p.hasdata) return VS_NO_TERRAIN_DATA;
    r.hasdata = 1;
    r.height = p.height;
    const double g = getelevation(j, false, lng, lat, 0.0);
    r.gridheight = std::isfinite(g) ? g : 0.0;
    if (!p.hasslope) return VS_PARTIAL_DATA;
    fillslope(p, r);
    return VS_OK;
}

struct SiteSample {
    double e, n;  // metres east and north of the centre
    VECTOR3 dir;
    bool usable;  // terrain and slope there
    double height, slope;
};

int32_t checksite(const char* bodyName, double lat, double lng, double radius, double footprint, double maxslope,
                  VSLandingSite& r) {
    r = sitefallback(lat, lng);
    if (!isready()) return VS_NOT_STARTED;
    if (!latlngok(lat, lng)) return VS_BAD_ARGUMENT;
    // An area smaller than the probe's own baseline has no slope of its own.
    if (!(radius >= kProbeSpacing) || !(radius <= kLargestSite)) return VS_BAD_ARGUMENT;
    if (!(footprint >= 0.0) || !(footprint <= 2.0 * radius)) return VS_BAD_ARGUMENT;
    if (!(maxslope >= 0.0) || !(maxslope <= kPi / 2)) return VS_BAD_ARGUMENT;
    const int32_t j = apibody(bodyName);
    if (j < 0) return VS_UNKNOWN_BODY;
    const pstyp& b = BodyRegistry[static_cast<std::size_t>(j)];

    constexpr int kSide = 2 * kSiteSteps + 1;
    SiteSample samples[kSide * kSide];
    int count = 0;
    const double step = radius / kSiteSteps;
    r.spacing = step;
    const LocalFrame f = localframe(lat, lng);
    const bool terrain = providerlimit(b) > 0.0;
    const Baseline base = probebaseline(b);
    bool any = false, anyslope = false;
    for (int row = -kSiteSteps; row <= kSiteSteps; ++row) {
        for (int col = -kSiteSteps; col <= kSiteSteps; ++col) {
            const double e = col * step, n = row * step;
            // A hair over the radius keeps the four points on the circle.
            if (e * e + n * n > radius * radius * (1.0 + 1e-12)) continue;
            SiteSample& s = samples[count++];
            s.e = e;
            s.n = n;
            s.dir = offsetdir(f, e, n, b.radius);
            const PointProbe p = probeframe(b, terrain, framealong(s.dir), true, base);
            s.usable = p.hasslope;
            s.height = p.height;
            s.slope = p.slope;
            // A height without a slope still counts for the highest and
            // lowest; only the slopes need all four points around it.
            if (p.hasdata) {
                if (!any || s.height > r.highest) r.highest = s.height;
                if (!any || s.height < r.lowest) r.lowest = s.height;
                any = true;
            }
            if (!s.usable) {
                ++r.nodata;
                continue;
            }
            if (!anyslope || s.slope > r.steepest) r.steepest = s.slope;
            anyslope = true;
        }
    }
    r.samples = count;
    if (!any) return VS_NO_TERRAIN_DATA;

    // The footprint's centre at a sample whose footprint lies inside the
    // area, every sample under it usable and no steeper than the limit; the
    // one nearest the centre, the first in scan order among equals.
    const double half = footprint / 2.0;
    int best = -1;
    double bestd = 0.0, bestslope = 0.0;
    for (int c = 0; c < count; ++c) {
        const SiteSample& centre = samples[c];
        const double dc = std::sqrt(centre.e * centre.e + centre.n * centre.n);
        if (dc + half > radius * (1.0 + 1e-12)) continue;
        if (best >= 0 && dc >= bestd) continue;
        bool ok = true;
        double worst = 0.0;
        for (int k = 0; k < count && ok; ++k) {
            const SiteSample& s = samples[k];
            const double de = s.e - centre.e, dn = s.n - centre.n;
            if (de * de + dn * dn > half * half * (1.0 + 1e-12)) continue;
            ok = s.usable && s.slope <= maxslope;
            if (s.slope > worst) worst = s.slope;
        }
        if (!ok) continue;
        best = c;
        bestd = dc;
        bestslope = worst;
    }
    if (best >= 0) {
        const VECTOR3& d = samples[best].dir;
        r.fits = 1;
        r.spotlat = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
        r.spotlng = std::atan2(d.y, d.x);
        r.spotslope = bestslope;
    }
    return r.nodata > 0 ? VS_PARTIAL_DATA : VS_OK;
}

}  // namespace

extern "C" {

int32_t QX_STDCALL VSProbeTerrain(const char* bodyName, double lat, double lng, VSTerrainProbe* out) {
    ExtendedPrecisionScope precision;
    const int32_t check = checkrecord(out);
    if (check != VS_OK) return check;
    VSTerrainProbe r;
    const int32_t result = probeterrain(bodyName, lat, lng, r);
    writerecord(out, r);
    return result;
}

int32_t QX_STDCALL VSCheckLandingSite(const char* bodyName, double lat, double lng, double radius, double footprint,
                                      double maxslope, VSLandingSite* out) {
    ExtendedPrecisionScope precision;
    const int32_t check = checkrecord(out);
    if (check != VS_OK) return check;
    VSLandingSite r;
    const int32_t result = checksite(bodyName, lat, lng, radius, footprint, maxslope, r);
    writerecord(out, r);
    return result;
}

}  // extern "C"
