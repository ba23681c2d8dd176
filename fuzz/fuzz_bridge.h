// A bridge table whose every host answer is read from the fuzz input: object
// handles, names (with and without a terminator), sizes, altitudes,
// positions, axes, touchdown points, vessel counts, the camera distance.
// The slots through which the collision module changes the host check what
// they are handed and abort on a value that is not finite: the host must
// never be given one as a touchdown point, size, camera factor or position
// offset.
#pragma once

#include <cstdint>

#include "fuzz_input.h"
#include "quarrix/bridge_table.h"

namespace fuzzbridge {

// Vessel handles come from a small set (and null), so that the registries
// see the same vessel again.
constexpr int kVesselHandles = 8;

// The input the host answers come from, until the next call.
void use(FuzzInput* input);
const BridgeTable& table();

OBJHANDLE vesselhandle(FuzzInput& in);
// A zero-terminated body name for the terrain API, up to 400 characters.
const char* bodyname(FuzzInput& in, char (&buf)[401]);

// A provider whose answers come from the same input.
double QX_CDECL provider_altbyvec(VECTOR3 v);
double QX_CDECL provider_maxalt();

// Aborts with the name of what was not finite.
void requirefinite(double v, const char* what);

}  // namespace fuzzbridge
