// The sample terrain as a function of direction from the body's centre.
#pragma once

#include "sample_terrain_params.h"

struct SampleWave {
    double dir[3];    // body-frame unit vector the wave runs along
    double k;         // radians per metre
    double phase;
};

// Parameters plus the waves derived from the seed, ready to answer.
struct SampleTerrain {
    SampleTerrainParams params;
    std::vector<SampleWave> waves;
    std::vector<double> hillDir;    // 3 per hill: body-frame unit vectors
    std::vector<double> craterDir;  // 3 per crater
};

// The terrain for these settings. Its ceiling (params.maxalt) is never
// below its highest feature (sampleHighestHeight): terrain above the
// ceiling would be ground the collision module cannot see from above it.
SampleTerrain makeSampleTerrain(const SampleTerrainParams& params);

// No point of the terrain lies higher than this: the base, every wave at its
// crest, every hill and every crater rim at once.
double sampleHighestHeight(const SampleTerrainParams& params);

// Height above the mean radius along the body-frame direction (x, y, z);
// the direction need not be unit length. The zero vector or a non-finite
// component gives 0.
double sampleHeightBody(const SampleTerrain& t, double x, double y, double z);

// The same for a direction in the global frame, turned into the body frame
// with the configured axes.
double sampleHeightGlobal(const SampleTerrain& t, double x, double y, double z);

// Height at a latitude and longitude in degrees, body frame.
double sampleHeightAt(const SampleTerrain& t, double latDeg, double lngDeg);
