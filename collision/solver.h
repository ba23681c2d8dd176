// The per-step terrain contact solver behind maincall.
#pragma once

#include <cstdint>

#include "quarrix/host_types.h"

// What the touchdown points last applied to a vessel were made for (its
// entry's madefor): nothing yet (its own points), heights moved straight
// along the down of the moment, a plane of the ground that the host rests
// the vessel's own points on, or the level plane through the highest
// terrain under them, where the ground is too steep or gives no plane.
enum ContactTarget : uint8_t { kMadeForOwn = 0, kMadeForHeights = 1, kMadeForPlane = 2, kMadeForLevel = 3 };

void solvestep();
void applytouchdown(VESSEL* iface, VECTOR3 p1, VECTOR3 p2, VECTOR3 p3, double size);
