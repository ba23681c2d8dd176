/*
 * Quarrix terrain API for other add-ons.
 *
 * The Quarrix collision module ("modules\collision.dll") exports seven
 * functions through which any module in the host process can read a vessel's
 * altitude above the terrain, ask for terrain elevations, give a vessel's own
 * touchdown points, and switch terrain contact off and on for one vessel.
 *
 * This header declares their exact function types and a binder that finds
 * them in the collision module ALREADY LOADED in the process. It never loads
 * the module itself: an add-on that uses it keeps working, without terrain
 * values, when Quarrix is not installed. The binder gives either all seven
 * functions or none.
 *
 * A second set (terrain probe, landing-site check, a vessel's contact state)
 * has a binder of its own, qxtBindTerrainApi2, and a third (the records'
 * version, rays, batch probes, the ground's velocity) another,
 * qxtBindTerrainApi3, both at the end of this header.
 *
 * Usable from C (C99 or later, or any compiler with __inline) and C++ (C++98
 * or later). It
 * depends on nothing of Quarrix's own and on no host SDK header.
 *
 * Vector type. VSSetTouchdownPoints takes three vectors by value. By default
 * the header declares qxtVector3, three doubles x, y, z, laid out exactly as
 * the host SDK's VECTOR3. To have the API take the SDK's VECTOR3 itself,
 * include the SDK first and define QXT_VECTOR3 before this header:
 *
 *     #include <Orbitersdk.h>
 *     #define QXT_VECTOR3 VECTOR3
 *     #include "quarrix/terrain_api.h"
 *
 * Handles. qxtHandle is void*, the same type as the host SDK's OBJHANDLE:
 * pass the host's handles unchanged.
 *
 * Threading: call the bound functions on the host's simulation thread only
 * (from the host's callbacks), never from a thread of your own.
 *
 * Linking: on Windows nothing extra; elsewhere link the system's dynamic
 * loader library (-ldl on older glibc).
 */
#ifndef QUARRIX_TERRAIN_API_H
#define QUARRIX_TERRAIN_API_H

#include <stddef.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* The version of the records and calls this header describes: what
 * VSGetTerrainApiVersion (third set) answers for a module that has all of
 * them. A module without that export has version 1. */
#define QXT_TERRAIN_API_VERSION 3

/* The collision module's exports use the Windows standard calling convention
 * (the callee removes its arguments). It exists only on 32-bit Windows;
 * elsewhere the platform's one convention applies. */
#if defined(_WIN32) && !defined(_WIN64)
#define QXT_CALL __stdcall
#else
#define QXT_CALL
#endif

/* Static inline: every module gets its own private copy of the binder, so two
 * add-ons built with different versions of this header cannot collide. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define QXT_INLINE static inline
#else
#define QXT_INLINE static __inline
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
#define QXT_NULL nullptr
#define QXT_PROC_CAST(type, proc) reinterpret_cast<type>(proc)
extern "C" {
#elif defined(__cplusplus)
/* C++98: no nullptr. */
#define QXT_NULL 0
#define QXT_PROC_CAST(type, proc) reinterpret_cast<type>(proc)
extern "C" {
#else
#define QXT_NULL NULL
#define QXT_PROC_CAST(type, proc) ((type)(proc))
#endif

/* Three doubles x, y, z: 24 bytes, passed by value like the SDK's VECTOR3. */
typedef struct qxtVector3 {
    double x, y, z;
} qxtVector3;

#if !defined(QXT_VECTOR3)
#define QXT_VECTOR3 qxtVector3
#endif

/* The host's object handle (OBJHANDLE). */
typedef void* qxtHandle;

/* Sets the vessel's own touchdown points (vessel frame, metres) that the
 * terrain offsets are applied to. The host's points change at the next step
 * in which the terrain moves them. */
typedef void(QXT_CALL* qxtVSSetTouchdownPointsFn)(qxtHandle vessel, QXT_VECTOR3 pt1, QXT_VECTOR3 pt2,
                                                 QXT_VECTOR3 pt3);
/* The host's altitude less the height the vessel would rest at (cogelev plus
 * the highest terrain height the latest step kept), metres: the clearance
 * above the terrain only within 5 m of it; higher up, over terrain at or
 * above the mean radius, the heights are not kept and this is the altitude
 * above the mean radius less cogelev. The host's own altitude where no
 * terrain value of the latest step exists for it. */
typedef double(QXT_CALL* qxtVSGetATLFn)(qxtHandle vessel);
/* Terrain elevation above the mean radius of the vessel's body, metres, at
 * latitude lat and longitude lng (radians, latitude FIRST), probed from
 * altitude alt (metres above the mean radius). */
typedef double(QXT_CALL* qxtVSGetElvLocFn)(qxtHandle vessel, double lat, double lng, double alt);
/* The same on a body given by name. */
typedef double(QXT_CALL* qxtVSGetAbsElvLocFn)(const char* bodyName, double lat, double lng, double alt);
/* The highest terrain on a body given by name at lat, lng (radians). */
typedef double(QXT_CALL* qxtVSGetAbsMaxElvLocFn)(const char* bodyName, double lat, double lng);
/* Terrain contact off / on for one vessel, from the next step on. */
typedef void(QXT_CALL* qxtVSDisableCollisionsFn)(qxtHandle vessel);
typedef void(QXT_CALL* qxtVSEnableCollisionsFn)(qxtHandle vessel);

/* The seven exports, named as the collision module exports them. After
 * qxtBindTerrainApi either every member is set or every member is null. */
typedef struct qxtTerrainApi {
    qxtVSSetTouchdownPointsFn VSSetTouchdownPoints;
    qxtVSGetATLFn VSGetATL;
    qxtVSGetElvLocFn VSGetElvLoc;
    qxtVSGetAbsElvLocFn VSGetAbsElvLoc;
    qxtVSGetAbsMaxElvLocFn VSGetAbsMaxElvLoc;
    qxtVSDisableCollisionsFn VSDisableCollisions;
    qxtVSEnableCollisionsFn VSEnableCollisions;
} qxtTerrainApi;

/* Any function address, before it is cast to its real type. */
typedef void (*qxtProc)(void);

/* The collision module's file, as the process already has it loaded. */
#if defined(_WIN32)
#define QXT_COLLISION_MODULE "collision.dll"
#else
#define QXT_COLLISION_MODULE "modules/collision.dll"
#endif

/* Looks up count exports by name in the loaded collision module; each one
 * unset where the module is not loaded or lacks it. Takes no reference on
 * the module: it stays the terrain add-on's to unload. */
QXT_INLINE void qxtLookupNamed(const char* const* names, int count, qxtProc* procs) {
    int i;
#if defined(_WIN32)
    HMODULE module = GetModuleHandleA(QXT_COLLISION_MODULE);
#else
    /* RTLD_NOLOAD: only a library the process has loaded already; the path
     * is resolved from the working directory, as the terrain add-on loads it. */
    void* module = dlopen(QXT_COLLISION_MODULE, RTLD_NOW | RTLD_NOLOAD);
#endif
    for (i = 0; i < count; ++i) procs[i] = QXT_NULL;
    if (module == QXT_NULL) return;
    for (i = 0; i < count; ++i) {
#if defined(_WIN32)
        FARPROC address = GetProcAddress(module, names[i]);
#else
        void* address = dlsym(module, names[i]);
#endif
        /* Copied, not cast: a data pointer does not convert to a function
         * pointer in ISO C, and FARPROC's type would draw cast warnings. */
        memcpy(&procs[i], &address, sizeof procs[i]);
    }
#if !defined(_WIN32)
    /* Drops the reference RTLD_NOLOAD added; the module stays loaded for as
     * long as the terrain add-on keeps it. */
    dlclose(module);
#endif
}

/* Looks up the seven exports of the first set. */
QXT_INLINE void qxtLookupExports(qxtProc procs[7]) {
    static const char* const names[7] = {"VSSetTouchdownPoints", "VSGetATL",
                                         "VSGetElvLoc",          "VSGetAbsElvLoc",
                                         "VSGetAbsMaxElvLoc",    "VSDisableCollisions",
                                         "VSEnableCollisions"};
    qxtLookupNamed(names, 7, procs);
}

/* Binds the terrain API. Returns 1 with all seven functions set, or 0 with
 * all seven null when the terrain add-on is not installed (the collision
 * module is not loaded, or it lacks any of the seven exports). api may not be
 * null; a null api returns 0.
 *
 * The functions stay valid while the collision module stays loaded: bind
 * during the simulation (for example at the first step), not before the
 * terrain add-on has started, and do not keep them past the host's end of the
 * simulation. */
QXT_INLINE int qxtBindTerrainApi(qxtTerrainApi* api) {
    qxtProc procs[7];
    int i;
    if (api == QXT_NULL) return 0;
    qxtLookupExports(procs);
    for (i = 0; i < 7; ++i) {
        if (procs[i] == QXT_NULL) break;
    }
    if (i < 7) {
        api->VSSetTouchdownPoints = QXT_NULL;
        api->VSGetATL = QXT_NULL;
        api->VSGetElvLoc = QXT_NULL;
        api->VSGetAbsElvLoc = QXT_NULL;
        api->VSGetAbsMaxElvLoc = QXT_NULL;
        api->VSDisableCollisions = QXT_NULL;
        api->VSEnableCollisions = QXT_NULL;
        return 0;
    }
    api->VSSetTouchdownPoints = QXT_PROC_CAST(qxtVSSetTouchdownPointsFn, procs[0]);
    api->VSGetATL = QXT_PROC_CAST(qxtVSGetATLFn, procs[1]);
    api->VSGetElvLoc = QXT_PROC_CAST(qxtVSGetElvLocFn, procs[2]);
    api->VSGetAbsElvLoc = QXT_PROC_CAST(qxtVSGetAbsElvLocFn, procs[3]);
    api->VSGetAbsMaxElvLoc = QXT_PROC_CAST(qxtVSGetAbsMaxElvLocFn, procs[4]);
    api->VSDisableCollisions = QXT_PROC_CAST(qxtVSDisableCollisionsFn, procs[5]);
    api->VSEnableCollisions = QXT_PROC_CAST(qxtVSEnableCollisionsFn, procs[6]);
    return 1;
}


/* ---- The second set: terrain probe, landing-site check, contact state -----
 *
 * Bound on its own with qxtBindTerrainApi2, so that an add-on using only the
 * seven functions above is unaffected by a collision module without these.
 *
 * Each function fills a record whose first member, size, the caller sets to
 * the record's size (sizeof). A size below this first version's gives
 * QXT_BAD_SIZE and nothing is written; a larger one gets every whole version
 * its size holds, and the rest of the caller's record is left as it was. Every
 * other failure fills the record with its fallback values. The result says
 * which case the caller got: below 10 the call was done (QXT_OK, or what
 * was missing), from 10 on it was refused.
 *
 * Records grow by versions, each appending members: a record gets every
 * whole version its size holds, and nothing past the last one. The records
 * of this header are version QXT_TERRAIN_API_VERSION; the members a
 * version added are marked below. A module answers its own version through
 * VSGetTerrainApiVersion (third set); a module without that export has
 * version 1. */

/* Deprecated: the same version under its former name, for add-ons that
 * use it. */
#define QXT_TERRAIN_API2_VERSION QXT_TERRAIN_API_VERSION

#define QXT_OK 0
#define QXT_NO_TERRAIN_DATA 1 /* done: no terrain data at the point or area */
#define QXT_PARTIAL_DATA 2    /* done: data at the point, not all around it */
#define QXT_NOT_CURRENT 3     /* done: the latest step did not compute these values */
#define QXT_CONTACT_OFF 4     /* done: terrain contact is off for the vessel */
#define QXT_NOT_STARTED 10    /* Quarrix has not started (or is being unloaded) */
#define QXT_NULL_POINTER 11   /* the record pointer is null */
#define QXT_BAD_SIZE 12       /* the record's size is below this version's */
#define QXT_BAD_ARGUMENT 13   /* a number not finite or out of range */
#define QXT_UNKNOWN_BODY 14   /* neither Quarrix nor the host has a body of that name */
#define QXT_UNKNOWN_VESSEL 15 /* Quarrix has no record of the vessel, or the host no longer has it */

/* The terrain at one point. Heights in metres above the body's mean radius;
 * the normal in the local frame (north, east, up) at the point. */
typedef struct qxtTerrainProbe {
    unsigned int size; /* set by the caller: sizeof(qxtTerrainProbe) */
    int hasdata;       /* 1: the terrain provider has terrain at the point */
    int hasslope;      /* 1: ... and at the four points around it */
    int spare;
    double height;     /* as the provider gives it, not rounded; 0 without data */
    double gridheight; /* on the 0.1 m grid (VSGetAbsElvLoc from the mean radius) */
    double north, east, up; /* unit surface normal; 0, 0, 1 without a slope */
    double slope;      /* radians between the normal and up */
    double spacing;    /* metres from the point to each of the four around it (1.0) */
    double maxalt;     /* the provider's altitude limit; 0 without a provider or a finite one */
    /* Version 2. */
    double nx, ny, nz; /* the same normal in the body frame; 0, 0, 0 without a slope */
    double downhill;   /* azimuth of steepest descent, radians clockwise from north, 0 to 2 pi; 0 level */
} qxtTerrainProbe;

/* The terrain over a round area, and where a footprint fits in it. */
typedef struct qxtLandingSite {
    unsigned int size; /* set by the caller: sizeof(qxtLandingSite) */
    int fits;          /* 1: the footprint fits on ground no steeper than the limit */
    int samples;       /* points sampled inside the area */
    int nodata;        /* of them, points without terrain data or slope */
    double highest, lowest; /* metres above the mean radius, over the samples with a height */
    double steepest;   /* radians */
    double spotlat, spotlng; /* centre of the fitting footprint nearest the area's centre */
    double spotslope;  /* the steepest slope under that footprint, radians */
    double spacing;    /* metres between samples */
} qxtLandingSite;

/* One touchdown point of a vessel. */
typedef struct qxtContactPoint {
    double terrain;   /* terrain height under the point, metres above the mean radius */
    double clearance; /* the point's height above that terrain; negative below it */
    int contact;      /* 1: the point touches the terrain (within 0.1 m) */
    int hasdata;      /* 1: the provider has terrain under the point (else terrain is 0) */
} qxtContactPoint;

/* What the contact solver did for a vessel in its latest step. */
typedef struct qxtContactState {
    unsigned int size; /* set by the caller: sizeof(qxtContactState) */
    int current;       /* 1: the latest step computed these values */
    int contacts;      /* points in contact, 0 to 3 */
    int collide;       /* 1: terrain contact on for the vessel */
    double clearance;  /* the lowest touchdown point's height above the ground beneath it */
    double atl;        /* what VSGetATL gives while the values are current */
    double simt;       /* simulation time of the step the values are from */
    qxtContactPoint points[3];
    unsigned int updates;    /* touchdown-point changes handed to the host so far */
    unsigned int pushouts;   /* push-outs of the sunken vessel so far */
    unsigned int touchdowns; /* landings so far */
    int onground;            /* 1: from a touchdown until the vessel lifts off */
    double lasttouchdown;    /* simulation time of the last touchdown; 0 before one */
    /* Version 2. */
    double abovehighest; /* altitude less cogelev less the highest terrain under any point */
    /* Version 3. */
    int restson;         /* which terrain is under the points: QXT_RESTS_OURS | QXT_RESTS_HOST, 0 neither */
    int spare3;
} qxtContactState;

/* qxtContactState's restson: a point lies on Quarrix's terrain where the
 * provider has data under it, on the host's own where it has none and the
 * host's elevation there is not 0 (later hosts, their terrain on). Neither:
 * the host's smooth sphere. */
#define QXT_RESTS_OURS 1
#define QXT_RESTS_HOST 2

/* The terrain at lat, lng (radians, latitude FIRST) of the body named. */
typedef int(QXT_CALL* qxtVSProbeTerrainFn)(const char* bodyName, double lat, double lng, qxtTerrainProbe* out);
/* The terrain within radius metres of lat, lng, and whether a footprint of
 * footprint metres across fits on ground no steeper than maxslope radians. */
typedef int(QXT_CALL* qxtVSCheckLandingSiteFn)(const char* bodyName, double lat, double lng, double radius,
                                               double footprint, double maxslope, qxtLandingSite* out);
/* The vessel's contact state. */
typedef int(QXT_CALL* qxtVSGetContactStateFn)(qxtHandle vessel, qxtContactState* out);

/* The second set. After qxtBindTerrainApi2 either every member is set or
 * every member is null. */
typedef struct qxtTerrainApi2 {
    qxtVSProbeTerrainFn VSProbeTerrain;
    qxtVSCheckLandingSiteFn VSCheckLandingSite;
    qxtVSGetContactStateFn VSGetContactState;
} qxtTerrainApi2;

/* Binds the second set: 1 with all three set, or 0 with all three null when
 * the collision module is not loaded or lacks any of them (an older one).
 * A null api returns 0. When to bind: as qxtBindTerrainApi. */
QXT_INLINE int qxtBindTerrainApi2(qxtTerrainApi2* api) {
    static const char* const names[3] = {"VSProbeTerrain", "VSCheckLandingSite", "VSGetContactState"};
    qxtProc procs[3];
    if (api == QXT_NULL) return 0;
    qxtLookupNamed(names, 3, procs);
    if (procs[0] == QXT_NULL || procs[1] == QXT_NULL || procs[2] == QXT_NULL) {
        api->VSProbeTerrain = QXT_NULL;
        api->VSCheckLandingSite = QXT_NULL;
        api->VSGetContactState = QXT_NULL;
        return 0;
    }
    api->VSProbeTerrain = QXT_PROC_CAST(qxtVSProbeTerrainFn, procs[0]);
    api->VSCheckLandingSite = QXT_PROC_CAST(qxtVSCheckLandingSiteFn, procs[1]);
    api->VSGetContactState = QXT_PROC_CAST(qxtVSGetContactStateFn, procs[2]);
    return 1;
}


/* ---- The third set: version, rays, batch probes, the ground's velocity -----
 *
 * Bound on its own with qxtBindTerrainApi3, so that an add-on using the
 * first two sets is unaffected by a module without these. Records and
 * results as in the second set. */

/* The first terrain along a ray (body frame: x toward latitude 0,
 * longitude 0; y toward latitude 0, longitude 90 degrees east; z toward the
 * north pole; metres from the body's centre). */
typedef struct qxtRayHit {
    unsigned int size; /* set by the caller: sizeof(qxtRayHit) */
    int hit;           /* 1: the ray meets the terrain within its length */
    int samples;       /* terrain heights asked along the ray */
    int nodata;        /* of them, points without terrain data */
    double distance;   /* metres along the ray to the hit; the length without one */
    double x, y, z;    /* the hit, body frame; the ray's end without one */
    double lat, lng;   /* of that point, radians */
    double height;     /* the ground's own height at the hit above the mean radius; 0 without data or a hit */
    double nx, ny, nz; /* unit terrain normal at the hit, body frame; 0 without a slope there */
    double slope;      /* radians between that normal and up */
    int hasnormal;     /* 1: the normal is there */
    int spare;
    double ox, oy, oz; /* the ray's origin, body frame */
    double dx, dy, dz; /* its unit direction, body frame */
} qxtRayHit;

/* The ground's velocity at a point of a rotating body. */
typedef struct qxtSurfaceVelocity {
    unsigned int size;  /* set by the caller: sizeof(qxtSurfaceVelocity) */
    int hasdata;        /* 1: the ground's height is the provider's; else the mean radius */
    double north, east, up; /* metres per second, local frame */
    double vx, vy, vz;  /* the same along the body frame's axes */
    double rate;        /* the body's rotation about its pole, rad/s, positive eastward */
    double height;      /* the ground's height above the mean radius used */
} qxtSurfaceVelocity;

/* VSProbeTerrainBatch flag: heights only, no slopes. */
#define QXT_BATCH_HEIGHTS_ONLY 1

/* The module's version of the records and of the calls after the first set. */
typedef int(QXT_CALL* qxtVSGetTerrainApiVersionFn)(void);
/* The first terrain along the ray from origin along dir (body frame, any
 * finite length but zero) up to length metres (more than 0, at most 1e8),
 * on the body named; where the provider has no terrain the ground is the
 * mean radius, and the result QXT_PARTIAL_DATA or QXT_NO_TERRAIN_DATA says
 * that some or all heights lacked data (with a hit or without one). The
 * hit's distance is within 0.01 m; the first crossing is found wherever the
 * terrain along the ray is no steeper than 63 degrees; at most 4157 heights
 * are asked, and 5 for the normal. */
typedef int(QXT_CALL* qxtVSCastTerrainRayFn)(const char* bodyName, QXT_VECTOR3 origin, QXT_VECTOR3 dir,
                                             double length, qxtRayHit* out);
/* The same from the vessel's centre of gravity, dir in the vessel's own
 * frame, on the vessel's surface-reference body. */
typedef int(QXT_CALL* qxtVSCastTerrainRayFromVesselFn)(qxtHandle vessel, QXT_VECTOR3 dir, double length,
                                                       qxtRayHit* out);
/* The probe at count points (0 to 1000000): latlng holds count pairs
 * (latitude FIRST), out count records, each of the size the caller sets in
 * the first (written into the others). Five provider questions a point, one
 * with QXT_BATCH_HEIGHTS_ONLY, against eight for a single probe. */
typedef int(QXT_CALL* qxtVSProbeTerrainBatchFn)(const char* bodyName, const double* latlng, int count, int flags,
                                                qxtTerrainProbe* out);
/* The velocity of the ground at lat, lng (radians) of the body named. The
 * body's turn is measured between steps: the first call for a body gives
 * QXT_NOT_CURRENT with the velocities and rate 0 (hasdata and height filled),
 * the calls after the next step the velocity; a first step over which the
 * body turned more than a quarter turn measures nothing (QXT_NOT_CURRENT
 * still), and once measured the rate carries through longer steps. */
typedef int(QXT_CALL* qxtVSGetSurfaceVelocityFn)(const char* bodyName, double lat, double lng,
                                                 qxtSurfaceVelocity* out);

/* The third set. After qxtBindTerrainApi3 either every member is set or
 * every member is null. */
typedef struct qxtTerrainApi3 {
    qxtVSGetTerrainApiVersionFn VSGetTerrainApiVersion;
    qxtVSCastTerrainRayFn VSCastTerrainRay;
    qxtVSCastTerrainRayFromVesselFn VSCastTerrainRayFromVessel;
    qxtVSProbeTerrainBatchFn VSProbeTerrainBatch;
    qxtVSGetSurfaceVelocityFn VSGetSurfaceVelocity;
} qxtTerrainApi3;

/* Binds the third set: 1 with all five set, or 0 with all five null when
 * the collision module is not loaded or lacks any of them (an older one).
 * A null api returns 0. When to bind: as qxtBindTerrainApi. */
QXT_INLINE int qxtBindTerrainApi3(qxtTerrainApi3* api) {
    static const char* const names[5] = {"VSGetTerrainApiVersion", "VSCastTerrainRay", "VSCastTerrainRayFromVessel",
                                         "VSProbeTerrainBatch", "VSGetSurfaceVelocity"};
    qxtProc procs[5];
    int i;
    if (api == QXT_NULL) return 0;
    qxtLookupNamed(names, 5, procs);
    for (i = 0; i < 5; ++i) {
        if (procs[i] == QXT_NULL) break;
    }
    if (i < 5) {
        api->VSGetTerrainApiVersion = QXT_NULL;
        api->VSCastTerrainRay = QXT_NULL;
        api->VSCastTerrainRayFromVessel = QXT_NULL;
        api->VSProbeTerrainBatch = QXT_NULL;
        api->VSGetSurfaceVelocity = QXT_NULL;
        return 0;
    }
    api->VSGetTerrainApiVersion = QXT_PROC_CAST(qxtVSGetTerrainApiVersionFn, procs[0]);
    api->VSCastTerrainRay = QXT_PROC_CAST(qxtVSCastTerrainRayFn, procs[1]);
    api->VSCastTerrainRayFromVessel = QXT_PROC_CAST(qxtVSCastTerrainRayFromVesselFn, procs[2]);
    api->VSProbeTerrainBatch = QXT_PROC_CAST(qxtVSProbeTerrainBatchFn, procs[3]);
    api->VSGetSurfaceVelocity = QXT_PROC_CAST(qxtVSGetSurfaceVelocityFn, procs[4]);
    return 1;
}

#if defined(__cplusplus)
}
#endif

#endif
