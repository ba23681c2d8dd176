// The collision module's exports: the start and per-step entries the core
// calls, and the terrain API for other add-ons. All use the Windows standard
// calling convention; on Windows collision.def gives them undecorated names.
#pragma once

#include "quarrix/bridge_table.h"
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

extern "C" {

// Copies the table (handed as the address of slot 0), binds the provider,
// sets the defaults and marks the module ready.
QX_DEF_EXPORT void QX_STDCALL initint(const BridgeTable* table);
// One simulation step: rests every vessel on the focus body on the terrain.
QX_DEF_EXPORT void QX_STDCALL maincall(double simt, double simdt, double mjd);

QX_DEF_EXPORT void QX_STDCALL VSSetTouchdownPoints(OBJHANDLE vessel, VECTOR3 pt1, VECTOR3 pt2, VECTOR3 pt3);
QX_DEF_EXPORT double QX_STDCALL VSGetATL(OBJHANDLE vessel);
QX_DEF_EXPORT double QX_STDCALL VSGetElvLoc(OBJHANDLE vessel, double lat, double lng, double alt);
QX_DEF_EXPORT double QX_STDCALL VSGetAbsElvLoc(const char* bodyName, double lat, double lng, double alt);
QX_DEF_EXPORT double QX_STDCALL VSGetAbsMaxElvLoc(const char* bodyName, double lat, double lng);
QX_DEF_EXPORT void QX_STDCALL VSDisableCollisions(OBJHANDLE vessel);
QX_DEF_EXPORT void QX_STDCALL VSEnableCollisions(OBJHANDLE vessel);

}
