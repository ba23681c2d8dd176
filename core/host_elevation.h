// The host's own terrain, on the later hosts that have it: its surface
// elevation, looked up at run time from the host program (older hosts lack
// the function and load the core all the same) and handed to the collision
// module past the bridge table, in the extras record.
#pragma once

#include "quarrix/host_extras.h"

typedef double(QX_CDECL* HostSurfaceElevation)(OBJHANDLE body, double lng, double lat);

// Looks the function up in the host program by the name its binary
// interface gives it; none where the host has none.
void bindHostElevation();
// Another function (tests), or none with null.
void useHostElevation(HostSurfaceElevation elevation);
HostSurfaceElevation hostElevation();

// The record of host functions past the table, as this core has them.
void fillHostExtras(HostExtras& extras);
