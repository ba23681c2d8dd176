// Creating a vessel in flight or landed: 1 when the host made it, 0 when a
// vessel of that name exists already (nothing is created) or the host
// refused.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "quarrix/callconv.h"

int QX_CDECL vesselCreateInFlight(char* name, char* classname, char* bodyname, VECTOR3 rpos, VECTOR3 rvel,
                                  VECTOR3 arot, VECTOR3 vrot);                                     // 60
// Latitude comes first here, though the record keeps longitude first.
int QX_CDECL vesselCreateLanded(char* name, char* classname, char* bodyname, double lat, double lng,
                                double hdg);                                                      // 61
