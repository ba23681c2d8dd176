// The collision module's exports that the "3D Surface" display reads: bound
// at start from the module the core loaded, null where it lacks them (an
// older module), and cleared before the module is released.
#pragma once

#include "quarrix/platform.h"
#include "quarrix/terrain_api.h"

struct SurfaceTerrain {
    qxtVSProbeTerrainFn probe;
    qxtVSGetContactStateFn contact;
};

// Both or neither: the display needs the two together.
void bindSurfaceTerrain(HMODULE collision);
void clearSurfaceTerrain();
// For tests that stand in for the module's exports.
void setSurfaceTerrain(const SurfaceTerrain& terrain);
const SurfaceTerrain& surfaceTerrain();
