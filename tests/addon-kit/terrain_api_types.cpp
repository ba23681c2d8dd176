// The public header's types must be the collision module's own, calling
// convention included: an add-on calling through a mismatched type would
// corrupt its stack on 32-bit Windows. Checked when this file compiles.
#include <cstddef>
#include <type_traits>

#include "exports.h"

#define QXT_VECTOR3 VECTOR3
#include "quarrix/terrain_api.h"

static_assert(std::is_same<qxtHandle, OBJHANDLE>::value, "handles are the host's OBJHANDLE");

static_assert(std::is_same<qxtVSSetTouchdownPointsFn, decltype(&VSSetTouchdownPoints)>::value,
              "VSSetTouchdownPoints");
static_assert(std::is_same<qxtVSGetATLFn, decltype(&VSGetATL)>::value, "VSGetATL");
static_assert(std::is_same<qxtVSGetElvLocFn, decltype(&VSGetElvLoc)>::value, "VSGetElvLoc");
static_assert(std::is_same<qxtVSGetAbsElvLocFn, decltype(&VSGetAbsElvLoc)>::value, "VSGetAbsElvLoc");
static_assert(std::is_same<qxtVSGetAbsMaxElvLocFn, decltype(&VSGetAbsMaxElvLoc)>::value, "VSGetAbsMaxElvLoc");
static_assert(std::is_same<qxtVSDisableCollisionsFn, decltype(&VSDisableCollisions)>::value,
              "VSDisableCollisions");
static_assert(std::is_same<qxtVSEnableCollisionsFn, decltype(&VSEnableCollisions)>::value, "VSEnableCollisions");

// Without QXT_VECTOR3 the API takes the header's own vector, which must be
// passed exactly as the host's VECTOR3 is.
static_assert(sizeof(qxtVector3) == sizeof(VECTOR3), "vector size");
static_assert(alignof(qxtVector3) == alignof(VECTOR3), "vector alignment");
static_assert(offsetof(qxtVector3, x) == offsetof(VECTOR3, x), "x");
static_assert(offsetof(qxtVector3, y) == offsetof(VECTOR3, y), "y");
static_assert(offsetof(qxtVector3, z) == offsetof(VECTOR3, z), "z");
static_assert(std::is_trivially_copyable<qxtVector3>::value && std::is_standard_layout<qxtVector3>::value,
              "passed by value as plain bytes");

// The table's members in the order the exports are listed, one pointer each.
static_assert(sizeof(qxtTerrainApi) == 7 * sizeof(void*), "seven members, no padding");
static_assert(offsetof(qxtTerrainApi, VSSetTouchdownPoints) == 0 * sizeof(void*), "slot 0");
static_assert(offsetof(qxtTerrainApi, VSEnableCollisions) == 6 * sizeof(void*), "slot 6");
