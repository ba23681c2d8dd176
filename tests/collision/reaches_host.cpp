// A call past the table, straight to a host function, as the collision
// module must never make: the module built with it must fail to link
// (collision_link_stops_host_calls). The host's declaration is written out
// here because the module sees no host header; the host stand-in exports
// the function under this very name.
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

QX_DLLIMPORT double oapiGetSize(OBJHANDLE hObj);

extern "C" QX_DEF_EXPORT double QX_STDCALL qxreacheshost(OBJHANDLE hObj) { return oapiGetSize(hObj); }
