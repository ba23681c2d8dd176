// Settings of the DEM terrain-height provider, read from relivex.cfg beside
// the library: which terrain pack serves which body and the radius its
// heights stand on, the tile cache's size, and the body the classic
// (nameless) calls answer for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One `body` line: a pack of a body. A body named on several lines has
// several packs, in the order of the lines.
struct DemBodySetting {
    std::string name;     // as the host names the body; matched ignoring ASCII case
    double radius = 0.0;  // metres; answers are radius + the pack's height
    std::string pack;     // path of the pack, relative to the settings file's folder unless absolute
    int line = 0;         // where it was set, for reasons
};

struct DemSettings {
    size_t cacheMiB = 32;       // tile cache budget shared by all packs
    double maxalt = 100000.0;   // terrain is offered below this altitude, metres
    std::vector<DemBodySetting> bodies;   // one per `body` line
    std::string classicBody;    // "" when the classic calls answer for no body
    // The classic calls' body axes in the global frame, row by row (toward
    // latitude 0/longitude 0, longitude 90, the north pole), as for the
    // sample provider: a body with no obliquity, pole along global y.
    double classicAxes[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
};

constexpr size_t kDemMaxBodies = 64;
constexpr size_t kDemMaxPacksPerBody = 16;
constexpr size_t kDemMaxCacheMiB = 1024;

// Reads the settings text; on the first error leaves *out as the defaults
// (no bodies) and sets *error to "<file>:<line>: what is wrong".
bool parseDemSettings(const std::string& text, const std::string& fileName, DemSettings* out,
                      std::string* error);

// Whether two body names are the same, ignoring ASCII case.
bool sameBodyName(const char* a, const std::string& b);

// The pack's path as given, or beside the settings file (folder ends in a
// separator) when it is relative.
std::string packPath(const std::string& folder, const std::string& pack);
