// The terrain elevation query: terrain height above a registered body's mean
// radius at a latitude and longitude, rounded to the grid; 0 without data.
// Every function here takes (lat, lng), as the terrain API does.
#pragma once

#include "quarrix/host_types.h"

struct pstyp;
struct ModuleSettings;
struct ProviderBinding;
struct HostExtras;

// The provider's "no data" marker; it never leaves the query.
constexpr double kNoElevation = -2147483647.0;

// What the query asks with: the provider bound, and the settings that give
// the grid its answers are rounded to and the offset it asks from.
struct TerrainSource {
    const ProviderBinding& provider;
    const ModuleSettings& settings;
};

// The query for body b; hasdata, when given, tells whether the provider had
// terrain there.
double getelevation(const TerrainSource& src, const pstyp& b, bool mode, double lat, double lng, double alt,
                    bool* hasdata = nullptr);
// The same, the provider's ceiling held against ceilingalt instead of alt:
// a vessel standing on terrain above the ceiling is asked as at its height
// over that terrain.
double getelevationceiling(const TerrainSource& src, const pstyp& b, bool mode, double lat, double lng, double alt,
                           double ceilingalt, bool* hasdata = nullptr);
// The host's own terrain: its elevation above the mean radius of body at
// lat, lng, where it rests a touchdown point. 0 on a host without the call
// (older hosts, or its terrain off), and for an answer that is not finite.
double hostelevation(const HostExtras& extras, OBJHANDLE body, double lat, double lng);

// How far a point moves down for our terrain height where the host rests
// it on its own elevation e: by ours less e where the provider has data
// (negative where ours lies below the host's), by nothing where it has none
// (the host's terrain holds the point). With e zero, the height as it is.
inline double overhost(double height, bool hasdata, double e) {
    if (e == 0.0) return height;
    return hasdata ? height - e : 0.0;
}

// A height on the grid tdgrid, rounded as the query rounds its answer; 0 for
// one that is no data or too large to round.
double gridround(double t, double tdgrid);

// The provider's unrounded terrain height at lat, lng of b, asked about the
// point the query asks about at altitude 0, given the provider's limit for
// b: false without data (no provider, a limit not above the mean radius, no
// answer).
bool heightfrommean(const TerrainSource& src, const pstyp& b, double limit, double lat, double lng, double& raw);
