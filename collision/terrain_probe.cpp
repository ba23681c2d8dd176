// The terrain probe of the terrain API's second set: terrain height with and
// without data, surface normal and slope at a point of a registered body;
// and the probe's working parts, which the landing-site check
// (landing_site.cpp), the batch probe and the ray use too.
//
// Heights here are the provider's own, not rounded to the grid: a slope
// taken from grid heights one metre apart would come in steps of 0.1 m per
// metre. The grid height of the probe is the elevation query's answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "elevation.h"
#include "collision_exports.h"
#include "extended_precision.h"
#include "entries.h"
#include "maths.h"
#include "module_settings.h"
#include "provider.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"
#include "terrain_probe.h"
#include "api_body.h"

namespace {

// Slopes below this, radians, are level to the rounding of the provider's
// heights over the probe's baselines.
constexpr double kLevelSlope = 1e-8;

}  // namespace

LocalFrame localframe(double lat, double lng) {
    const double sl = std::sin(lat), cl = std::cos(lat), sn = std::sin(lng), cn = std::cos(lng);
    return {{cl * cn, cl * sn, sl}, {-sl * cn, -sl * sn, cl}, {-sn, cn, 0.0}};
}

double providerlimit(const ProviderBinding& p, const pstyp& b) {
    return p.hasprovider ? providermaxalt(p, b) : std::numeric_limits<double>::quiet_NaN();
}

bool rawheight(const TerrainSource& src, const pstyp& b, bool terrain, const VECTOR3& dir, double& h) {
    if (!terrain) return false;
    const double r = static_cast<double>(static_cast<long double>(b.radius) + src.settings.probeofs);
    const VECTOR3 at = vecscale(dir, r);
    const double t = static_cast<double>(static_cast<long double>(providerdistance(src.provider, b, at)) - b.radius);
    if (!(t > kNoElevation) || !std::isfinite(t)) return false;
    h = t;
    return true;
}

Baseline probebaseline(const pstyp& b) {
    const double a = kProbeSpacing / b.radius;
    return {std::cos(a), std::sin(a)};
}

// The normal is the cross product of the chords east-west and north-south
// through the four points kProbeSpacing away, so on a plane it is exact:
//   n = (p_E - p_W) x (p_N - p_S) / |...|,  in the local frame (north, east, up)
//   slope = atan2(sqrt(n_north^2 + n_east^2), n_up),  downhill = atan2(n_east, n_north)
PointProbe probeframe(const TerrainSource& src, const pstyp& b, bool terrain, const LocalFrame& f, bool withslope,
                      const Baseline& base) {
    PointProbe p;
    p.hasdata = rawheight(src, b, terrain, f.up, p.height);
    if (!p.hasdata || !withslope) return p;
    // The four points along the mean sphere, east, west, north and south.
    const VECTOR3 along[4] = {f.east, vecscale(f.east, -1.0), f.north, vecscale(f.north, -1.0)};
    VECTOR3 at[4];
    for (int k = 0; k < 4; ++k) {
        const VECTOR3 d = vecadd(vecscale(f.up, base.c), vecscale(along[k], base.s));
        double h = 0.0;
        if (!rawheight(src, b, terrain, d, h)) return p;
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

PointProbe probedir(const TerrainSource& src, const pstyp& b, bool terrain, const VECTOR3& dir, bool withslope) {
    return probeframe(src, b, terrain, framealong(dir), withslope, probebaseline(b));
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

// ready: the module is (isready).
int32_t probeterrain(bool ready, const Registration& reg, const TerrainSource& src, const char* bodyName, double lat,
                     double lng, VSTerrainProbe& r) {
    r = probefallback();
    if (!ready) return VS_NOT_STARTED;
    if (!latlngok(lat, lng)) return VS_BAD_ARGUMENT;
    const pstyp* found = bodyat(reg.registries, apibody(reg, bodyName));
    if (!found) return VS_UNKNOWN_BODY;
    const pstyp& b = *found;
    const double limit = providerlimit(src.provider, b);
    // The limit in the record is 0 without a provider or with one that
    // gives none.
    r.maxalt = std::isfinite(limit) ? limit : 0.0;
    const PointProbe p = probeframe(src, b, limit > 0.0, pointframe(lat, lng), true, probebaseline(b));
    if (!p.hasdata) return VS_NO_TERRAIN_DATA;
    r.hasdata = 1;
    r.height = p.height;
    const double g = getelevation(src, b, false, lat, lng, 0.0);
    r.gridheight = std::isfinite(g) ? g : 0.0;
    if (!p.hasslope) return VS_PARTIAL_DATA;
    fillslope(p, r);
    return VS_OK;
}

}  // namespace

extern "C" {

int32_t QX_STDCALL VSProbeTerrain(const char* bodyName, double lat, double lng, VSTerrainProbe* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSTerrainProbe& r) {
        return probeterrain(isready(), registration(), terrainsource(), bodyName, lat, lng, r);
    });
}

}  // extern "C"
