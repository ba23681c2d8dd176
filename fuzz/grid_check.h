// The elevation query's promise: a finite whole number of grid steps (as
// the query rounds it: n / (1 / grid) in extended precision, rounded to
// double once), or 0.0.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

inline void requireongrid(double r, double grid, const char* what) {
    bool ok = std::isfinite(r);
    if (ok && r != 0.0 && std::fabs(r) < 0x1p49) {
        const long double k = 1.0L / grid;
        const long double n = std::nearbyint(static_cast<long double>(r) * k);
        ok = static_cast<double>(n / k) == r;
    }
    if (ok) return;
    std::fprintf(stderr, "%s is not a finite multiple of the grid: %.17g\n", what, r);
    std::abort();
}
