// Settings of the sample terrain: the body it belongs to, the altitude limit,
// rolling ground from a few long waves, and named hills and craters. Read
// from a text file of "key value..." lines beside the provider (relivex.cfg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleHill {
    double lat, lng;  // centre, degrees in the body frame
    double height;    // metres above the surrounding ground (negative: a dip)
    double width;     // metres: the height falls to 1/e at this distance
};

struct SampleCrater {
    double lat, lng;  // centre, degrees in the body frame
    double depth;     // metres below the surrounding ground at the centre
    double radius;    // metres from the centre to the rim
    double rim;       // metres the rim stands above the surrounding ground
};

struct SampleTerrainParams {
    double radius = 200000.0;  // the body's mean radius; answers are radius + height
    double maxalt = 10000.0;   // terrain is offered below this altitude
    double base = 0.0;         // height added everywhere
    uint64_t seed = 7;         // places the waves
    int waves = 6;
    double waveHeight = 3.0;   // amplitude of each wave
    double waveMin = 700.0;    // wavelength range of the waves, metres
    double waveMax = 2500.0;
    // Rows: the body's x (latitude 0, longitude 0), y (longitude 90) and z
    // (north pole) axes in the global frame; the provider is asked with global
    // directions and turns them into body directions. The default is a body
    // whose pole lies along the global y axis, as the host lays out a body
    // with no obliquity or rotation.
    double axes[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    std::vector<SampleHill> hills;
    std::vector<SampleCrater> craters;
};

// Limits on repeated entries, so a runaway file cannot make every answer slow.
constexpr int kSampleMaxWaves = 64;
constexpr int kSampleMaxFeatures = 256;

// The built-in terrain, used when no settings file is found: the terrain of
// the default scenario's body.
SampleTerrainParams sampleDefaultParams();

// Settings read so far, line by line over the built-in terrain. The first
// "hill" or "crater" line replaces the built-in features of that kind;
// "features none" removes all built-in features.
struct SampleParamsReader {
    SampleTerrainParams params = sampleDefaultParams();
    bool hillsGiven = false;
    bool cratersGiven = false;
};

// Applies one line ("key value...", comment already removed; blank lines are
// fine). On an error leaves the reader unchanged and sets *error to what is
// wrong, without file or line: the runner reads scenario lines this way.
bool readSampleSetting(SampleParamsReader* reader, const std::string& line, std::string* error);

// Reads a whole settings text ('#' starts a comment). On an error returns
// false, leaves *out unchanged and sets *error to "<source>:<line>: <what>".
bool parseSampleParams(const std::string& text, const std::string& source,
                       SampleTerrainParams* out, std::string* error);
