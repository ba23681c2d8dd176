#include "elevation.h"

#include "maths.h"
#include "qxvar.h"

double getelevation(int32_t bodyIndex, bool mode, double lng, double lat, double alt) {
    // Callers pass registered bodies only; anything else has no terrain.
    if (bodyIndex < 0 || bodyIndex >= BodyCount || static_cast<size_t>(bodyIndex) >= BodyRegistry.size()) return 0.0;
    const pstyp& b = BodyRegistry[static_cast<size_t>(bodyIndex)];
    // k = 1 / tdgrid stays extended: for the grid 0.1 (a double slightly
    // above one tenth) it lies slightly below 10, so 0.75 gives 7 tenths.
    const long double k = 1.0L / static_cast<long double>(tdgrid);

    // Without data the elevation is 0, which is 0 steps.
    long double n = 0.0L;
    // A body-aware provider is asked about the body by name, at the point in
    // the body's own frame; a classic one along that point turned into the
    // global frame's orientation. Both answers are taken alike.
    const bool bodyaware = rlvbodyalt && rlvbodymaxalt;
    // A maximum that is not a number is not greater than any altitude.
    if (hasprovider && (bodyaware ? rlvbodymaxalt(b.name.c_str()) : rlvgetmaxalt()) > alt) {
        const double r = mode ? static_cast<double>(2.0L * b.radius + alt)
                              : static_cast<double>((static_cast<long double>(alt) + b.radius) + probeofs);
        const VECTOR3 p = sph2cart(lat, lng, r);
        const double answer = bodyaware ? rlvbodyalt(b.name.c_str(), p.x, p.y, p.z)
                                        : rlvgetaltbyvec(matvec(p, b.gaxes));
        const double t = static_cast<double>(static_cast<long double>(answer) - b.radius);
        // An answer that is not a number, or too large to round to the grid,
        // is no data, like one at or below the no-data value.
        long double steps;
        if (t > kNoElevation && roundtosteps(t * k, steps)) n = steps;
    }
    // n / k is formed extended and rounded to double once.
    return static_cast<double>(n / k);
}
