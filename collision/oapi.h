// The host functions as the collision module calls them: qxvar.oapi, its own
// copy of the bridge table, filled whole by initint. Nothing here points into
// the core's table.
#pragma once

#include "qxvar.h"
