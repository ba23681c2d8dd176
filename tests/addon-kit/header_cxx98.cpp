// The header as an add-on built by an older C++ compiler compiles it: ISO
// C++98, pedantic, warnings as errors (no nullptr, no C++11 at all).
#include "header_cxx98.h"

#include "quarrix/terrain_api.h"

int cxx98BindCount() {
    qxtTerrainApi api;
    qxtTerrainApi2 api2;
    qxtTerrainApi3 api3;
    int bound = qxtBindTerrainApi(&api) + qxtBindTerrainApi2(&api2) + qxtBindTerrainApi3(&api3);
    int set = (api.VSGetATL != QXT_NULL) + (api2.VSProbeTerrain != QXT_NULL) + (api3.VSCastTerrainRay != QXT_NULL);
    if (bound != set) return -1;
    return QXT_TERRAIN_API_VERSION == 3 && QXT_TERRAIN_API2_VERSION == QXT_TERRAIN_API_VERSION ? set : -2;
}
