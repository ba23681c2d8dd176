// The per-step terrain contact solver behind maincall.
#pragma once

#include <cstdint>

#include "elevation.h"
#include "module_settings.h"
#include "quarrix/bridge_table.h"
#include "quarrix/host_extras.h"
#include "quarrix/host_types.h"
#include "registry.h"
#include "step_clock.h"

// What the touchdown points last applied to a vessel were made for (its
// entry's madefor): nothing yet (its own points), heights moved straight
// along the down of the moment, a plane of the ground that the host rests
// the vessel's own points on, or the level plane through the highest
// terrain under them, where the ground is too steep or gives no plane.
enum ContactTarget : uint8_t { kMadeForOwn = 0, kMadeForHeights = 1, kMadeForPlane = 2, kMadeForLevel = 3 };

// What a step hands its stages: the host's functions, the settings, the
// registries, the terrain, and the step's clock, which the step writes.
struct StepParts {
    const BridgeTable& host;
    const HostExtras& extras;
    const ModuleSettings& settings;
    StepClock& clock;
    Registries& registries;
    TerrainSource terrain;
};

void solvestep(const StepParts& x);
void applytouchdown(const BridgeTable& host, VESSEL* iface, VECTOR3 p1, VECTOR3 p2, VECTOR3 p3, double size);
