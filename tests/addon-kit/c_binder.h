// The binder as a C add-on uses it: these functions are compiled as C from
// c_binder.c, with the header's own vector type.
#pragma once

#include "quarrix/terrain_api.h"

extern "C" {
// Binds into a fresh table; the number of members set (0 or 7), or -1 when
// the result and the members disagree.
int cBindCount(void);
// Binds, then calls VSSetTouchdownPoints(vessel, ...) with the nine
// coordinates as three vectors. 0 when not bound.
int cSetTouchdownPoints(void* vessel, const double coords[9]);
// Binds, then returns VSGetElvLoc(vessel, lat, lng, alt); -1 when not bound.
double cGetElvLoc(void* vessel, double lat, double lng, double alt);

// The second set the same way: the number of members set (0 or 3, -1 when
// the result and the members disagree), and each export called through a
// fresh binding; -1 when not bound.
int cBindCount2(void);
int cProbeTerrain(const char* body, double lat, double lng, qxtTerrainProbe* out);
int cCheckLandingSite(const char* body, double lat, double lng, double radius, double footprint, double maxslope,
                      qxtLandingSite* out);
int cGetContactState(void* vessel, qxtContactState* out);

// The third set the same way (0 or 5 members); vectors as three doubles.
int cBindCount3(void);
int cGetTerrainApiVersion(void);
int cCastTerrainRay(const char* body, const double origin[3], const double dir[3], double length, qxtRayHit* out);
int cCastTerrainRayFromVessel(void* vessel, const double dir[3], double length, qxtRayHit* out);
int cProbeTerrainBatch(const char* body, const double* latlng, int count, int flags, qxtTerrainProbe* out);
int cGetSurfaceVelocity(const char* body, double lat, double lng, qxtSurfaceVelocity* out);
}
