// The terrain API's third set (collision/collision_exports.h declares the exports).
#pragma once

#include "entries.h"
#include "quarrix/bridge_table.h"

// After each step (at simt): a sample of the axes of every body whose
// surface velocity has been asked for, so that its rotation is measured by
// the next call.
void notespins(Registries& reg, const BridgeTable& oapi, double simt);
