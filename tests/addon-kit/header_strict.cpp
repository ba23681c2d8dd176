// Built with -Wpedantic -Wold-style-cast -Wzero-as-null-pointer-constant
// -Wuseless-cast -Wshadow -Wconversion -Wsign-conversion -Werror: the header
// must not put warnings into the add-ons that include it.
#include "header_strict.h"

#include "quarrix/terrain_api.h"

// Uses the binder from C++ under strict warnings, so that the header's inline code and types are
// compiled with them. Each function binds an uninitialised table, counts the members set and
// returns -1 unless the count matches the result. For the first set this means seven on success
// and zero on failure.
int strictBindCount() {
    qxtTerrainApi api;
    int bound = qxtBindTerrainApi(&api);
    int set = (api.VSSetTouchdownPoints != nullptr) + (api.VSGetATL != nullptr) + (api.VSGetElvLoc != nullptr) +
              (api.VSGetAbsElvLoc != nullptr) + (api.VSGetAbsMaxElvLoc != nullptr) +
              (api.VSDisableCollisions != nullptr) + (api.VSEnableCollisions != nullptr);
    if (bound != 0 ? set != 7 : set != 0) return -1;
    return set;
}

// A successful bind must set all three members; one or two would give -1.
int strictBindCount2() {
    qxtTerrainApi2 api;
    int bound = qxtBindTerrainApi2(&api);
    int set = (api.VSProbeTerrain != nullptr) + (api.VSCheckLandingSite != nullptr) + (api.VSGetContactState != nullptr);
    if (bound != 0 ? set != 3 : set != 0) return -1;
    return set;
}

// The allowed pairs here are success with five members and failure with none.
int strictBindCount3() {
    qxtTerrainApi3 api;
    int bound = qxtBindTerrainApi3(&api);
    int set = (api.VSGetTerrainApiVersion != nullptr) + (api.VSCastTerrainRay != nullptr) +
              (api.VSCastTerrainRayFromVessel != nullptr) + (api.VSProbeTerrainBatch != nullptr) +
              (api.VSGetSurfaceVelocity != nullptr);
    if (bound != 0 ? set != 5 : set != 0) return -1;
    return set;
}
