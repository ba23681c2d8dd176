// A plug-in without any of the host's entry points.
#include "quarrix/callconv.h"

extern "C" QX_DLLEXPORT int bareMarker() { return 7; }
