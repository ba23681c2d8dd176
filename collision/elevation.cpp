#include "elevation.h"

#include <cmath>

#include "maths.h"
#include "provider.h"
#include "qxvar.h"

double getelevation(int32_t bodyIndex, bool mode, double lng, double lat, double alt, bool* hasdata) {
    return getelevationceiling(bodyIndex, mode, lng, lat, alt, alt, hasdata);
}

double getelevationceiling(int32_t bodyIndex, bool mode, double lng, double lat, double alt, double ceilingalt,
                           bool* hasdata) {
    if (hasdata) *hasdata = false;
    // Callers pass registered bodies only; anything else has no terrain.
    const pstyp* const found = bodyat(bodyIndex);
    if (!found) return 0.0;
    const pstyp& b = *found;
    // k = 1 / tdgrid stays extended: for the grid 0.1 (a double slightly
    // above one tenth) it lies slightly below 10, so 0.75 gives 7 tenths.
    const long double k = 1.0L / static_cast<long double>(qxvar.tdgrid);

    // Without data the elevation is 0, which is 0 steps.
    long double n = 0.0L;
    // Both kinds of provider are asked about the same body-frame point, and
    // their answers are taken alike. A maximum that is not a number is not
    // greater than any altitude.
    if (qxvar.provider.hasprovider && providermaxalt(b) > ceilingalt) {
        const double r = mode ? static_cast<double>(2.0L * b.radius + alt)
                              : static_cast<double>((static_cast<long double>(alt) + b.radius) + qxvar.probeofs);
        const VECTOR3 p = sph2cart(lat, lng, r);
        const double t = static_cast<double>(static_cast<long double>(providerdistance(b, p)) - b.radius);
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

double hostelevation(OBJHANDLE body, double lng, double lat) {
    if (!qxvar.extras.surfaceElevation || !body) return 0.0;
    const double e = qxvar.extras.surfaceElevation(body, lng, lat);
    return std::isfinite(e) ? e : 0.0;
}

double gridround(double t) {
    const long double k = 1.0L / static_cast<long double>(qxvar.tdgrid);
    long double n = 0.0L;
    if (t > kNoElevation && roundtosteps(t * k, n)) return static_cast<double>(n / k);
    return 0.0;
}

bool heightfrommean(const pstyp& b, double limit, double lat, double lng, double& raw) {
    if (!qxvar.provider.hasprovider || !(limit > 0.0)) return false;
    // The point the query asks about at altitude 0.
    const double r = static_cast<double>((0.0L + b.radius) + qxvar.probeofs);
    const double t = static_cast<double>(static_cast<long double>(providerdistance(b, sph2cart(lat, lng, r))) - b.radius);
    if (!(t > kNoElevation) || !std::isfinite(t)) return false;
    raw = t;
    return true;
}
