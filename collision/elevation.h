// The terrain elevation query: terrain height above a registered body's mean
// radius at a latitude and longitude, rounded to the grid; 0 without data.
#pragma once

#include <cstdint>

#include "provider.h"
#include "qxvar.h"

// The provider's "no data" marker; it never leaves the query.
constexpr double kNoElevation = -2147483647.0;

double getelevation(int32_t bodyIndex, bool mode, double lng, double lat, double alt);
// The same, the provider's ceiling held against ceilingalt instead of alt:
// a vessel standing on terrain above the ceiling is asked as at its height
// over that terrain.
double getelevation(int32_t bodyIndex, bool mode, double lng, double lat, double alt, double ceilingalt);

// A height on the grid, rounded as the query rounds its answer; 0 for one
// that is no data or too large to round.
double gridround(double t);

// The provider's unrounded terrain height at lat, lng of b, asked about the
// point the query asks about at altitude 0, given the provider's limit for
// b: false without data (no provider, a limit not above the mean radius, no
// answer).
bool heightfrommean(const pstyp& b, double limit, double lat, double lng, double& raw);
