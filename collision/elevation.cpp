#include "elevation.h"

#include <cmath>

#include "entries.h"
#include "maths.h"
#include "module_settings.h"
#include "provider.h"
#include "quarrix/host_extras.h"

double getelevation(const TerrainSource& src, const pstyp& b, bool mode, double lat, double lng, double alt,
                    bool* hasdata) {
    return getelevationceiling(src, b, mode, lat, lng, alt, alt, hasdata);
}

double getelevationceiling(const TerrainSource& src, const pstyp& b, bool mode, double lat, double lng, double alt,
                           double ceilingalt, bool* hasdata) {
    if (hasdata) *hasdata = false;
    // k = 1 / tdgrid stays extended: for the grid 0.1 (a double slightly
    // above one tenth) it lies slightly below 10, so 0.75 gives 7 tenths.
    const long double k = 1.0L / static_cast<long double>(src.settings.tdgrid);

    // Without data the elevation is 0, which is 0 steps.
    long double n = 0.0L;
    // Both kinds of provider are asked about the same body-frame point, and
    // their answers are taken alike. A maximum that is not a number is not
    // greater than any altitude.
    if (src.provider.hasprovider && providermaxalt(src.provider, b) > ceilingalt) {
        const double r = mode ? static_cast<double>(2.0L * b.radius + alt)
                              : static_cast<double>((static_cast<long double>(alt) + b.radius) + src.settings.probeofs);
        const VECTOR3 p = sph2cart(lat, lng, r);
        const double t = static_cast<double>(static_cast<long double>(providerdistance(src.provider, b, p)) - b.radius);
        // An answer that is not a number, or too large to round to the grid,
        // is no data, like one at or below the no-data value.
        long double steps;
        if (t > kNoElevation && roundtosteps(t * k, steps)) {
            n = steps;
            if (hasdata) *hasdata = true;
        }
    }
    // n / k is formed extended and rounded to double once.
    return static_cast<double>(n / k);
}

double hostelevation(const HostExtras& extras, OBJHANDLE body, double lat, double lng) {
    // The host's own call takes the longitude first.
    if (!extras.surfaceElevation || !body) return 0.0;
    const double e = extras.surfaceElevation(body, lng, lat);
    return std::isfinite(e) ? e : 0.0;
}

double gridround(double t, double tdgrid) {
    const long double k = 1.0L / static_cast<long double>(tdgrid);
    long double n = 0.0L;
    if (t > kNoElevation && roundtosteps(t * k, n)) return static_cast<double>(n / k);
    return 0.0;
}

bool heightfrommean(const TerrainSource& src, const pstyp& b, double limit, double lat, double lng, double& raw) {
    if (!src.provider.hasprovider || !(limit > 0.0)) return false;
    // The point the query asks about at altitude 0.
    const double r = static_cast<double>((0.0L + b.radius) + src.settings.probeofs);
    const VECTOR3 p = sph2cart(lat, lng, r);
    const double t = static_cast<double>(static_cast<long double>(providerdistance(src.provider, b, p)) - b.radius);
    if (!(t > kNoElevation) || !std::isfinite(t)) return false;
    raw = t;
    return true;
}
