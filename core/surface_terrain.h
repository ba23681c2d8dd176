// The collision module's exports that the "3D Surface" display reads: bound
// at start from the module the core loaded, null where it lacks them (an
// older module), and cleared before the module is released.
#pragma once

#include "quarrix/platform.h"
#include "quarrix/terrain_api.h"

struct SurfaceTerrain {
    qxtVSProbeTerrainFn probe;
    qxtVSGetContactStateFn contact;
    // The contact state's points say whether there is terrain data under
    // them: from a module of version 2 on (one that answers its version).
    // Before, that member was spare, and the display takes their heights
    // as it did then.
    bool pointData = true;
};

// Both or neither: the display needs the two together.
void bindSurfaceTerrain(HMODULE collision);
void clearSurfaceTerrain();
// For tests that stand in for the module's exports.
void setSurfaceTerrain(const SurfaceTerrain& terrain);
const SurfaceTerrain& surfaceTerrain();
