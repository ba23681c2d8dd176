#include "oapi.h"

// Zero until initint copies the core's table over it.
BridgeTable oapi{};
