/* Compiled as C (strict ISO, warnings as errors): the public header must
 * serve C add-ons as it serves C++ ones. */
#include "quarrix/terrain_api.h"

/* Wraps the binder in plain C functions that the C++ tests can call. Each function binds a fresh
   local table and drops it on return, so no address is carried over a module being loaded or
   unloaded between calls. The counting functions leave the table uninitialised on purpose: their
   count makes sense only if the binder writes each member, on failure too. The calling functions
   return their not-bound value before touching the table or the arguments. */
int cBindCount(void) {
    qxtTerrainApi api;
    int bound = qxtBindTerrainApi(&api);
    int set = (api.VSSetTouchdownPoints != NULL) + (api.VSGetATL != NULL) + (api.VSGetElvLoc != NULL) +
              (api.VSGetAbsElvLoc != NULL) + (api.VSGetAbsMaxElvLoc != NULL) +
              (api.VSDisableCollisions != NULL) + (api.VSEnableCollisions != NULL);
    /* Success demands all seven and failure demands none. A result of 1 with six members set gives
       -1, while 0 with none set gives 0. */
    if (bound ? set != 7 : set != 0) return -1;
    return set;
}

/* Because the bind comes first, vessel and coords are not looked at when no module is present.
   Once bound, coords must hold nine doubles. */
int cSetTouchdownPoints(void* vessel, const double coords[9]) {
    qxtTerrainApi api;
    qxtVector3 p[3];
    int i;
    if (!qxtBindTerrainApi(&api)) return 0;
    for (i = 0; i < 3; ++i) {
        /* Point i starts at index 3 * i, so the last point takes coords[6], coords[7] and
           coords[8]. */
        p[i].x = coords[3 * i];
        p[i].y = coords[3 * i + 1];
        p[i].z = coords[3 * i + 2];
    }
    api.VSSetTouchdownPoints(vessel, p[0], p[1], p[2]);
    return 1;
}

double cGetElvLoc(void* vessel, double lat, double lng, double alt) {
    qxtTerrainApi api;
    if (!qxtBindTerrainApi(&api)) return -1.0;
    return api.VSGetElvLoc(vessel, lat, lng, alt);
}

/* Same agreement check as cBindCount, with three members: a bind that reports success but sets
   only two gives -1. */
int cBindCount2(void) {
    qxtTerrainApi2 api;
    int bound = qxtBindTerrainApi2(&api);
    int set = (api.VSProbeTerrain != NULL) + (api.VSCheckLandingSite != NULL) + (api.VSGetContactState != NULL);
    if (bound ? set != 3 : set != 0) return -1;
    return set;
}

/* Passes the export's own return value on unchanged. When not bound, out is left as the caller had
   it. */
int cProbeTerrain(const char* body, double lat, double lng, qxtTerrainProbe* out) {
    qxtTerrainApi2 api;
    if (!qxtBindTerrainApi2(&api)) return -1;
    return api.VSProbeTerrain(body, lat, lng, out);
}

int cCheckLandingSite(const char* body, double lat, double lng, double radius, double footprint, double maxslope,
                      qxtLandingSite* out) {
    qxtTerrainApi2 api;
    if (!qxtBindTerrainApi2(&api)) return -1;
    return api.VSCheckLandingSite(body, lat, lng, radius, footprint, maxslope, out);
}

int cGetContactState(void* vessel, qxtContactState* out) {
    qxtTerrainApi2 api;
    if (!qxtBindTerrainApi2(&api)) return -1;
    return api.VSGetContactState(vessel, out);
}

/* Accepts only five members with success or none with failure. */
int cBindCount3(void) {
    qxtTerrainApi3 api;
    int bound = qxtBindTerrainApi3(&api);
    int set = (api.VSGetTerrainApiVersion != NULL) + (api.VSCastTerrainRay != NULL) +
              (api.VSCastTerrainRayFromVessel != NULL) + (api.VSProbeTerrainBatch != NULL) +
              (api.VSGetSurfaceVelocity != NULL);
    if (bound ? set != 5 : set != 0) return -1;
    return set;
}

int cGetTerrainApiVersion(void) {
    qxtTerrainApi3 api;
    if (!qxtBindTerrainApi3(&api)) return -1;
    return api.VSGetTerrainApiVersion();
}

/* Turns the two arrays into vectors, which the export takes by value. Both arrays must hold three
   doubles, but they are read only after a successful bind. */
int cCastTerrainRay(const char* body, const double origin[3], const double dir[3], double length, qxtRayHit* out) {
    qxtTerrainApi3 api;
    qxtVector3 o, d;
    if (!qxtBindTerrainApi3(&api)) return -1;
    o.x = origin[0];
    o.y = origin[1];
    o.z = origin[2];
    d.x = dir[0];
    d.y = dir[1];
    d.z = dir[2];
    return api.VSCastTerrainRay(body, o, d, length, out);
}

/* Takes only a direction; the vessel stands in the place of the body name and origin that
   cCastTerrainRay passes. */
int cCastTerrainRayFromVessel(void* vessel, const double dir[3], double length, qxtRayHit* out) {
    qxtTerrainApi3 api;
    qxtVector3 d;
    if (!qxtBindTerrainApi3(&api)) return -1;
    d.x = dir[0];
    d.y = dir[1];
    d.z = dir[2];
    return api.VSCastTerrainRayFromVessel(vessel, d, length, out);
}

/* The arrays are handed on as they are, and nothing here checks count against their size. */
int cProbeTerrainBatch(const char* body, const double* latlng, int count, int flags, qxtTerrainProbe* out) {
    qxtTerrainApi3 api;
    if (!qxtBindTerrainApi3(&api)) return -1;
    return api.VSProbeTerrainBatch(body, latlng, count, flags, out);
}

int cGetSurfaceVelocity(const char* body, double lat, double lng, qxtSurfaceVelocity* out) {
    qxtTerrainApi3 api;
    if (!qxtBindTerrainApi3(&api)) return -1;
    return api.VSGetSurfaceVelocity(body, lat, lng, out);
}
