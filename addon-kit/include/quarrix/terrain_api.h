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
 * Usable from C (C99 or later, or any compiler with __inline) and C++. It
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

#define QXT_TERRAIN_API_VERSION 1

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

#if defined(__cplusplus)
#define QXT_NULL nullptr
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

/* Looks up every export in the loaded collision module; unset where the
 * module is not loaded or lacks an export. Takes no reference on the module:
 * it stays the terrain add-on's to unload. */
QXT_INLINE void qxtLookupExports(qxtProc procs[7]) {
    static const char* const names[7] = {"VSSetTouchdownPoints", "VSGetATL",
                                         "VSGetElvLoc",          "VSGetAbsElvLoc",
                                         "VSGetAbsMaxElvLoc",    "VSDisableCollisions",
                                         "VSEnableCollisions"};
    int i;
#if defined(_WIN32)
    HMODULE module = GetModuleHandleA(QXT_COLLISION_MODULE);
#else
    /* RTLD_NOLOAD: only a library the process has loaded already; the path
     * is resolved from the working directory, as the terrain add-on loads it. */
    void* module = dlopen(QXT_COLLISION_MODULE, RTLD_NOW | RTLD_NOLOAD);
#endif
    for (i = 0; i < 7; ++i) procs[i] = QXT_NULL;
    if (module == QXT_NULL) return;
    for (i = 0; i < 7; ++i) {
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

#if defined(__cplusplus)
}
#endif

#endif
