// The landing-site check of the terrain API's second set: the terrain over a
// round area of a registered body, and the place nearest its centre where a
// footprint of the given width finds ground no steeper than the limit.
//
// In four parts: the arguments checked, the area sampled, the samples'
// figures gathered, and the footprint searched for among the samples.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "api_body.h"
#include "collision_exports.h"
#include "extended_precision.h"
#include "elevation.h"
#include "entries.h"
#include "maths.h"
#include "qxvar.h"
#include "record_out.h"
#include "registry.h"
#include "terrain_probe.h"

namespace {

// The landing-site area is sampled on a square grid of (2 * kSiteSteps + 1)
// points a side laid over it; the points outside the circle are left out.
constexpr int kSiteSteps = 8;
constexpr int kSiteSide = 2 * kSiteSteps + 1;
constexpr int kMaxSiteSamples = kSiteSide * kSiteSide;
// Largest area radius the check takes, metres: beyond it the grid spacing
// would pass over whole landing sites.
constexpr double kLargestSite = 10000.0;
// A hair over a radius keeps the points that lie on its circle inside it.
constexpr double kOnCircle = 1.0 + 1e-12;

struct SiteSample {
    double e, n;  // metres east and north of the centre
    VECTOR3 dir;
    bool hasdata;  // terrain there
    bool usable;   // terrain and slope there
    double height, slope;
};

struct SiteSamples {
    SiteSample at[kMaxSiteSamples];
    int count = 0;
};

VSLandingSite sitefallback(double lat, double lng) {
    VSLandingSite r{};
    r.spotlat = std::isfinite(lat) ? lat : 0.0;
    r.spotlng = std::isfinite(lng) ? lng : 0.0;
    return r;
}

// An area smaller than the probe's own baseline has no slope of its own; a
// footprint wider than the area cannot lie inside it.
bool siteargsok(double lat, double lng, double radius, double footprint, double maxslope) {
    if (!latlngok(lat, lng)) return false;
    if (!(radius >= kProbeSpacing) || !(radius <= kLargestSite)) return false;
    if (!(footprint >= 0.0) || !(footprint <= 2.0 * radius)) return false;
    return maxslope >= 0.0 && maxslope <= kPi / 2;
}

// The direction from the body centre to the point e metres east and n metres
// north of the frame's origin, along the mean sphere of radius R: turned by
// the angle d / R, d = sqrt(e^2 + n^2), from up toward t = (e east + n north) / d,
//   dir = up cos(d / R) + t sin(d / R).
VECTOR3 offsetdir(const LocalFrame& f, double e, double n, double radius) {
    const double d = std::sqrt(e * e + n * n);
    if (d == 0.0) return f.up;
    const double a = d / radius;
    const VECTOR3 t = vecscale(vecadd(vecscale(f.east, e), vecscale(f.north, n)), 1.0 / d);
    return vecadd(vecscale(f.up, std::cos(a)), vecscale(t, std::sin(a)));
}

// The grid points inside the circle of the area, row by row from the south
// and west, each probed for its height and slope.
void samplesite(const TerrainSource& src, const pstyp& b, double lat, double lng, double radius, double step,
                SiteSamples& out) {
    const LocalFrame f = localframe(lat, lng);
    const bool terrain = providerlimit(src.provider, b) > 0.0;
    const Baseline base = probebaseline(b);
    out.count = 0;
    for (int row = -kSiteSteps; row <= kSiteSteps; ++row) {
        for (int col = -kSiteSteps; col <= kSiteSteps; ++col) {
            const double e = col * step, n = row * step;
            if (e * e + n * n > radius * radius * kOnCircle) continue;
            SiteSample& s = out.at[out.count++];
            s.e = e;
            s.n = n;
            s.dir = offsetdir(f, e, n, b.radius);
            const PointProbe p = probeframe(src, b, terrain, framealong(s.dir), true, base);
            s.hasdata = p.hasdata;
            s.usable = p.hasslope;
            s.height = p.height;
            s.slope = p.slope;
        }
    }
}

// The area's highest and lowest terrain, its steepest slope and the samples
// without one. A height without a slope still counts for the highest and
// lowest; only the slopes need all four points around a sample. False when
// no sample has terrain.
bool sitefigures(const SiteSamples& ss, VSLandingSite& r) {
    bool any = false, anyslope = false;
    for (int k = 0; k < ss.count; ++k) {
        const SiteSample& s = ss.at[k];
        if (s.hasdata) {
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
    r.samples = ss.count;
    return any;
}

// Whether the footprint of half-width half centred at sample c finds every
// sample under it usable and no steeper than maxslope; its steepest slope
// into worst.
bool footprintfits(const SiteSamples& ss, int c, double half, double maxslope, double& worst) {
    const SiteSample& centre = ss.at[c];
    worst = 0.0;
    for (int k = 0; k < ss.count; ++k) {
        const SiteSample& s = ss.at[k];
        const double de = s.e - centre.e, dn = s.n - centre.n;
        if (de * de + dn * dn > half * half * kOnCircle) continue;
        if (s.slope > worst) worst = s.slope;
        if (!s.usable || !(s.slope <= maxslope)) return false;
    }
    return true;
}

// The footprint's centre: a sample whose footprint lies inside the area
// (its distance from the centre dc with dc + footprint / 2 <= radius) and
// fits; the one nearest the centre, the first in scan order among equals.
// -1 for none. Each candidate checks every sample, so the search costs the
// square of the count (at most kMaxSiteSamples of them).
int findfootprint(const SiteSamples& ss, double radius, double footprint, double maxslope, double& spotslope) {
    const double half = footprint / 2.0;
    int best = -1;
    double bestd = 0.0;
    for (int c = 0; c < ss.count; ++c) {
        const SiteSample& centre = ss.at[c];
        const double dc = std::sqrt(centre.e * centre.e + centre.n * centre.n);
        if (dc + half > radius * kOnCircle) continue;
        if (best >= 0 && dc >= bestd) continue;
        double worst = 0.0;
        if (!footprintfits(ss, c, half, maxslope, worst)) continue;
        best = c;
        bestd = dc;
        spotslope = worst;
    }
    return best;
}

// ready: the module is (isready).
int32_t checksite(bool ready, const Registration& reg, const TerrainSource& src, const char* bodyName, double lat,
                  double lng, double radius, double footprint, double maxslope, VSLandingSite& r) {
    r = sitefallback(lat, lng);
    if (!ready) return VS_NOT_STARTED;
    if (!siteargsok(lat, lng, radius, footprint, maxslope)) return VS_BAD_ARGUMENT;
    const pstyp* found = bodyat(reg.registries, apibody(reg, bodyName));
    if (!found) return VS_UNKNOWN_BODY;
    const pstyp& b = *found;

    const double step = radius / kSiteSteps;
    r.spacing = step;
    SiteSamples samples;
    samplesite(src, b, lat, lng, radius, step, samples);
    if (!sitefigures(samples, r)) return VS_NO_TERRAIN_DATA;

    double spotslope = 0.0;
    const int best = findfootprint(samples, radius, footprint, maxslope, spotslope);
    if (best >= 0) {
        const VECTOR3& d = samples.at[best].dir;
        r.fits = 1;
        r.spotlat = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
        r.spotlng = std::atan2(d.y, d.x);
        r.spotslope = spotslope;
    }
    return r.nodata > 0 ? VS_PARTIAL_DATA : VS_OK;
}

}  // namespace

extern "C" {

int32_t QX_STDCALL VSCheckLandingSite(const char* bodyName, double lat, double lng, double radius, double footprint,
                                      double maxslope, VSLandingSite* out) {
    ExtendedPrecisionScope precision;
    return answerinto(out, [&](VSLandingSite& r) {
        return checksite(isready(), registration(), terrainsource(), bodyName, lat, lng, radius, footprint, maxslope, r);
    });
}

}  // extern "C"
