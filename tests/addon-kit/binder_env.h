// Shared by the binder tests: a table filled with stray addresses, to show
// that a failed bind leaves no member set, and a count of set members. A
// test that wants the host's VECTOR3 in the API defines QXT_VECTOR3 first.
#pragma once

#include "quarrix/host_types.h"
#include "quarrix/terrain_api.h"

inline void strayTarget() {}

template <typename Fn>
Fn strayAddress() {
    return reinterpret_cast<Fn>(&strayTarget);
}

inline qxtTerrainApi strayTable() {
    qxtTerrainApi api;
    // Any non-null function address will do: none of them is called.
    api.VSSetTouchdownPoints = strayAddress<qxtVSSetTouchdownPointsFn>();
    api.VSGetATL = strayAddress<qxtVSGetATLFn>();
    api.VSGetElvLoc = strayAddress<qxtVSGetElvLocFn>();
    api.VSGetAbsElvLoc = strayAddress<qxtVSGetAbsElvLocFn>();
    api.VSGetAbsMaxElvLoc = strayAddress<qxtVSGetAbsMaxElvLocFn>();
    api.VSDisableCollisions = strayAddress<qxtVSDisableCollisionsFn>();
    api.VSEnableCollisions = strayAddress<qxtVSEnableCollisionsFn>();
    return api;
}

inline int setMembers(const qxtTerrainApi& api) {
    return (api.VSSetTouchdownPoints != nullptr) + (api.VSGetATL != nullptr) + (api.VSGetElvLoc != nullptr) +
           (api.VSGetAbsElvLoc != nullptr) + (api.VSGetAbsMaxElvLoc != nullptr) +
           (api.VSDisableCollisions != nullptr) + (api.VSEnableCollisions != nullptr);
}

inline qxtTerrainApi2 strayTable2() {
    qxtTerrainApi2 api;
    api.VSProbeTerrain = strayAddress<qxtVSProbeTerrainFn>();
    api.VSCheckLandingSite = strayAddress<qxtVSCheckLandingSiteFn>();
    api.VSGetContactState = strayAddress<qxtVSGetContactStateFn>();
    return api;
}

inline int setMembers(const qxtTerrainApi2& api) {
    return (api.VSProbeTerrain != nullptr) + (api.VSCheckLandingSite != nullptr) + (api.VSGetContactState != nullptr);
}
