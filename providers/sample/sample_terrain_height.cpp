/*
 * Builds the sample terrain once, then answers its height for a direction. makeSampleTerrain must
 * run first: it draws the waves from the seed and turns hill and crater centres into unit vectors,
 * stored in the order of params.hills and params.craters. sampleHeightBody sums base, waves, hills
 * and craters, reading those arrays by the same index. The global and latitude/longitude entries
 * only convert their input and call it, and no query changes the terrain.
 */
#include "sample_terrain_height.h"

#include <cmath>

#include "quarrix/math_constants.h"

namespace {

constexpr double kDeg = kPi / 180.0;

// splitmix64: a small generator whose sequence is fixed by its definition,
// so the waves are the same on every platform and library.
uint64_t nextRandom(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, 1).
double nextUnit(uint64_t* state) { return static_cast<double>(nextRandom(state) >> 11) * (1.0 / 9007199254740992.0); }

// x points to latitude 0, longitude 0, y to longitude 90 and z to the north pole, so (0, 90) gives
// (0, 1, 0) but for rounding.
void latLngDir(double latDeg, double lngDeg, double* out) {
    const double lat = latDeg * kDeg, lng = lngDeg * kDeg;
    out[0] = std::cos(lat) * std::cos(lng);
    out[1] = std::cos(lat) * std::sin(lng);
    out[2] = std::sin(lat);
}

// Distance along the surface between two unit directions, in metres.
double surfaceDistance(const double* a, const double* b, double radius) {
    const double cx = a[1] * b[2] - a[2] * b[1];
    const double cy = a[2] * b[0] - a[0] * b[2];
    const double cz = a[0] * b[1] - a[1] * b[0];
    const double s = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // The arc tangent stays precise for points close together, where an arc cosine of a value near
    // 1 would not.
    return std::atan2(s, c) * radius;
}

// A bowl with a flat bottom and a level edge, and a raised ring at the rim.
double craterHeight(const SampleCrater& c, double d) {
    const double s = d / c.radius;
    double h = 0.0;
    if (s < 1.0) {
        // The squared form is level at the centre and at the edge. Half way out q is 0.75, so a
        // depth of 60 digs 33.75 m.
        const double q = 1.0 - s * s;
        h -= c.depth * q * q;
    }
    // The ring is a bell curve that also reaches inside the bowl; past 2.8 radii (r = 6) it is
    // negligible and skipped.
    const double r = (s - 1.0) / 0.3;
    if (r < 6.0 && r > -6.0) h += c.rim * std::exp(-r * r);
    return h;
}

}  // namespace

double sampleHighestHeight(const SampleTerrainParams& p) {
    // The built-in terrain gives 0 + 6 * 3 + (120 + 90 + 45) + 12 = 285 m; a dip counts as 0.
    double h = p.base + p.waves * std::fabs(p.waveHeight);
    for (const SampleHill& hill : p.hills) h += std::fmax(hill.height, 0.0);
    for (const SampleCrater& c : p.craters) h += std::fmax(c.rim, 0.0);
    return h;
}

SampleTerrain makeSampleTerrain(const SampleTerrainParams& params) {
    SampleTerrain t;
    t.params = params;
    t.params.maxalt = std::fmax(params.maxalt, sampleHighestHeight(params));
    uint64_t state = params.seed;
    for (int i = 0; i < params.waves; ++i) {
        SampleWave w;
        // A uniform z with a uniform angle spreads the directions evenly over the sphere. Each
        // wave takes four draws in this order; reordering them would change the terrain a seed
        // gives.
        const double z = 2.0 * nextUnit(&state) - 1.0;
        const double phi = 2.0 * kPi * nextUnit(&state);
        const double rho = std::sqrt(1.0 - z * z);
        w.dir[0] = rho * std::cos(phi);
        w.dir[1] = rho * std::sin(phi);
        w.dir[2] = z;
        const double length = params.waveMin + (params.waveMax - params.waveMin) * nextUnit(&state);
        w.k = 2.0 * kPi / length;
        w.phase = 2.0 * kPi * nextUnit(&state);
        t.waves.push_back(w);
    }
    for (const SampleHill& h : params.hills) {
        double d[3];
        latLngDir(h.lat, h.lng, d);
        t.hillDir.insert(t.hillDir.end(), d, d + 3);
    }
    for (const SampleCrater& c : params.craters) {
        double d[3];
        latLngDir(c.lat, c.lng, d);
        t.craterDir.insert(t.craterDir.end(), d, d + 3);
    }
    return t;
}

double sampleHeightBody(const SampleTerrain& t, double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0;
    // Scaled first so that very long and very short vectors keep their direction.
    const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (!(m > 0.0)) return 0.0;
    x /= m, y /= m, z /= m;
    const double len = std::sqrt(x * x + y * y + z * z);
    const double u[3] = {x / len, y / len, z / len};
    const SampleTerrainParams& p = t.params;

    double h = p.base;
    for (const SampleWave& w : t.waves) {
        // Distance along the wave's direction on the surface: the waves run
        // as parallel ridges over the region around any point.
        const double along = (u[0] * w.dir[0] + u[1] * w.dir[1] + u[2] * w.dir[2]) * p.radius;
        h += p.waveHeight * std::sin(w.k * along + w.phase);
    }
    for (size_t i = 0; i < p.hills.size(); ++i) {
        const double d = surfaceDistance(u, &t.hillDir[3 * i], p.radius) / p.hills[i].width;
        // At one width a 120 m hill adds about 44 m; past six widths the term is negligible.
        if (d < 6.0) h += p.hills[i].height * std::exp(-d * d);
    }
    for (size_t i = 0; i < p.craters.size(); ++i) {
        h += craterHeight(p.craters[i], surfaceDistance(u, &t.craterDir[3 * i], p.radius));
    }
    return h;
}

double sampleHeightGlobal(const SampleTerrain& t, double x, double y, double z) {
    const double* a = t.params.axes;
    // Each row's dot product gives one body coordinate: with the default axes, global (0, 1, 0)
    // becomes (0, 0, 1), the pole.
    return sampleHeightBody(t, a[0] * x + a[1] * y + a[2] * z,
                            a[3] * x + a[4] * y + a[5] * z,
                            a[6] * x + a[7] * y + a[8] * z);
}

double sampleHeightAt(const SampleTerrain& t, double latDeg, double lngDeg) {
    double d[3];
    latLngDir(latDeg, lngDeg, d);
    return sampleHeightBody(t, d[0], d[1], d[2]);
}
