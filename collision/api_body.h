// The bodies the terrain API's second and later sets know: any body the
// host has, found by name through it and registered as the solver
// registers one.
#pragma once

#include <cstdint>

#include "quarrix/bridge_table.h"
#include "registry.h"

// Index of the body entry for the caller's name (null is the empty name):
// a registered body, or a body the host has under exactly that name, then
// registered. -1 where there is none. Unless the solver set the body's axes
// in the latest step, they are fetched from the host on every call.
// r.step is the step under way.
int32_t apibody(const Registration& r, const char* name);

// The body's axes as they are now: the solver's of step, the latest, or else
// the host's, asked again (nothing changes where the host gives none).
void currentaxes(const BridgeTable& oapi, uint32_t step, pstyp& b);
