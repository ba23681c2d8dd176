// What the stand-in collision modules of the binder tests saw of the last
// call of one of their exports.
#pragma once

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

enum FixtureExport : int {
    kFixtureNone,
    kFixtureSetTouchdownPoints,
    kFixtureGetATL,
    kFixtureGetElvLoc,
    kFixtureGetAbsElvLoc,
    kFixtureGetAbsMaxElvLoc,
    kFixtureDisableCollisions,
    kFixtureEnableCollisions,
};

// The stand-in answers each double-valued export with a value of its own, so
// a result that reached the caller by the wrong route shows.
constexpr double kFixtureATL = 1234.5;
constexpr double kFixtureElvLoc = -56.7;
constexpr double kFixtureAbsElvLoc = 8848.1;
constexpr double kFixtureAbsMaxElvLoc = 21229.3;

struct FixtureRecord {
    int which;
    int calls;
    OBJHANDLE vessel;
    char body[64];  // the body name handed in, cut to fit; "(null)" for null
    double lat, lng, alt;
    VECTOR3 pts[3];
};

extern "C" typedef const FixtureRecord*(QX_CDECL* FixtureRecordFn)();
