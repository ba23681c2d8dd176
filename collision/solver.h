// The per-step terrain contact solver behind maincall.
#pragma once

#include "quarrix/host_types.h"

void solvestep();
void pushout(OBJHANDLE vessel, OBJHANDLE body, double distance);
void applytouchdown(VESSEL* iface, VECTOR3 p1, VECTOR3 p2, VECTOR3 p3, double size);
