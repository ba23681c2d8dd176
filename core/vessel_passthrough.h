// Plain-function forms of single VESSEL methods: the arguments go to the
// host unchanged and its result comes back unchanged.
#pragma once

#include "orbiter/orbiter_sdk.h"
#include "quarrix/callconv.h"

// Here and in the functions below, vessel must point to a live vessel, since a method is called on
// it without a null test.
OBJHANDLE QX_CDECL vesselGetSurfaceRef(VESSEL* vessel);                                 // 67
// Both vectors are passed by value, so the caller's own copies stay as they were.
void QX_CDECL vesselAddForce(VESSEL* vessel, VECTOR3 F, VECTOR3 r);                     // 70
double QX_CDECL vesselGetPitch(VESSEL* vessel);                                         // 73
double QX_CDECL vesselGetBank(VESSEL* vessel);                                          // 74
double QX_CDECL vesselGetAOA(VESSEL* vessel);                                           // 75
void QX_CDECL vesselSetThrusterGroupLevel(VESSEL* vessel, THGROUP_TYPE group, double level);  // 77
double QX_CDECL vesselGetThrusterGroupLevel(VESSEL* vessel, THGROUP_TYPE group);        // 78
void QX_CDECL vesselSetControlSurfaceLevel(VESSEL* vessel, AIRCTRL_TYPE surface, double level);  // 79
double QX_CDECL vesselGetControlSurfaceLevel(VESSEL* vessel, AIRCTRL_TYPE surface);     // 80
void QX_CDECL vesselSetADCtrlMode(VESSEL* vessel, unsigned mode);                       // 81
// All three pointers must be valid, even if the caller wants only one point.
void QX_CDECL vesselGetTouchdownPoints(VESSEL* vessel, VECTOR3* pt1, VECTOR3* pt2, VECTOR3* pt3);  // 84
// The three points are set together. To move just one, read all three with
// vesselGetTouchdownPoints, change that one and pass the other two back as they were read.
void QX_CDECL vesselSetTouchdownPoints(VESSEL* vessel, const VECTOR3* pt1, const VECTOR3* pt2,
                                       const VECTOR3* pt3);                             // 85
double QX_CDECL vesselGetWheelbrakeLevel(VESSEL* vessel, int which);                    // 86
void QX_CDECL vesselSetSize(VESSEL* vessel, double size);                               // 95
double QX_CDECL vesselGetAirspeed(VESSEL* vessel);                                      // 96
double QX_CDECL vesselGetCOG_elev(VESSEL* vessel);                                      // 112
