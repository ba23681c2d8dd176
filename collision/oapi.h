// The host functions as the collision module calls them: its own copy of
// the bridge table, filled whole by initint. Nothing here points into the
// core's table.
#pragma once

#include "quarrix/bridge_table.h"

extern BridgeTable oapi;
