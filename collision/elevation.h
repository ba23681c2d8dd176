// The terrain elevation query: terrain height above a registered body's mean
// radius at a latitude and longitude, rounded to the grid; 0 without data.
#pragma once

#include <cstdint>

// The provider's "no data" marker; it never leaves the query.
constexpr double kNoElevation = -2147483647.0;

double getelevation(int32_t bodyIndex, bool mode, double lng, double lat, double alt);
