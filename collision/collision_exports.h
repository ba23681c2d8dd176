// The collision module's exports: the start and per-step entries the core
// calls, and the terrain API for other add-ons. All use the Windows standard
// calling convention; on Windows collision.def gives them undecorated names.
#pragma once

#include "quarrix/bridge_table.h"
#include "quarrix/callconv.h"
#include "quarrix/host_extras.h"
#include "quarrix/host_types.h"

#include <stdint.h>

extern "C" {

// Copies the table (handed as the address of slot 0), binds the provider,
// sets the defaults and marks the module ready.
QX_DEF_EXPORT void QX_STDCALL initint(const BridgeTable* table);
// After initint, from a core that has them: the host functions past the
// table (quarrix/host_extras.h), copied as far as this module knows the
// record. A null record, one too small for its first version, or a call
// before initint leaves none.
QX_DEF_EXPORT void QX_STDCALL initextras(const HostExtras* extras);
// One simulation step: rests every vessel on the focus body on the terrain.
QX_DEF_EXPORT void QX_STDCALL maincall(double simt, double simdt, double mjd);
// The core's end, before it releases the module: the module is not ready,
// its registries are freed and its copy of the table is emptied, so an
// add-on still holding the module gets every export's refusal and nothing
// calls into the core that is gone. initint starts it again.
QX_DEF_EXPORT void QX_STDCALL exitint();

QX_DEF_EXPORT void QX_STDCALL VSSetTouchdownPoints(OBJHANDLE vessel, VECTOR3 pt1, VECTOR3 pt2, VECTOR3 pt3);
QX_DEF_EXPORT double QX_STDCALL VSGetATL(OBJHANDLE vessel);
QX_DEF_EXPORT double QX_STDCALL VSGetElvLoc(OBJHANDLE vessel, double lat, double lng, double alt);
QX_DEF_EXPORT double QX_STDCALL VSGetAbsElvLoc(const char* bodyName, double lat, double lng, double alt);
QX_DEF_EXPORT double QX_STDCALL VSGetAbsMaxElvLoc(const char* bodyName, double lat, double lng);
QX_DEF_EXPORT void QX_STDCALL VSDisableCollisions(OBJHANDLE vessel);
QX_DEF_EXPORT void QX_STDCALL VSEnableCollisions(OBJHANDLE vessel);


// ---- the second set: terrain probe, landing-site check, contact state ------
//
// Each fills a plain record whose first field is its size in bytes, set by
// the caller. A size below the first version's fails with VS_BAD_SIZE and
// nothing is written; a larger one gets every whole version its size holds
// and nothing past the last, so records can grow without breaking older
// callers. Every other failure writes the record's fallback values (listed
// in the add-on kit's reference). The result tells the caller which case it
// got.

enum VSResult : int32_t {
    VS_OK = 0,
    VS_NO_TERRAIN_DATA = 1,  // done: the provider has no terrain at the point
    VS_PARTIAL_DATA = 2,     // done: terrain at the point, but not all around it
    VS_NOT_CURRENT = 3,      // done: the latest step did not compute these values
    VS_CONTACT_OFF = 4,      // done: terrain contact is off for the vessel
    VS_NOT_STARTED = 10,
    VS_NULL_POINTER = 11,
    VS_BAD_SIZE = 12,
    VS_BAD_ARGUMENT = 13,    // not finite, or out of range
    VS_UNKNOWN_BODY = 14,
    VS_UNKNOWN_VESSEL = 15,
};

struct VSTerrainProbe {
    uint32_t size;
    int32_t hasdata;   // the provider has terrain at the point
    int32_t hasslope;  // ... and at the four points around it
    int32_t spare;
    double height;     // above the mean radius, as the provider gives it
    double gridheight; // the same on the 0.1 m grid
    double north, east, up;  // unit surface normal, local frame
    double slope;      // radians between the normal and up
    double spacing;    // metres from the point to each of the four around it
    double maxalt;     // the provider's altitude limit; 0 without a provider or a finite one
    // Version 2.
    double nx, ny, nz; // the same normal in the body frame
    double downhill;   // azimuth of steepest descent, radians clockwise from north; 0 without a slope
};

struct VSLandingSite {
    uint32_t size;
    int32_t fits;      // a footprint fits on ground no steeper than the limit
    int32_t samples;   // points sampled in the area
    int32_t nodata;    // of them, points without terrain data or slope
    double highest, lowest;  // terrain above the mean radius in the area
    double steepest;   // radians
    double spotlat, spotlng;  // centre of the fitting footprint nearest the point
    double spotslope;  // steepest slope under that footprint
    double spacing;    // metres between samples
};

struct VSContactPoint {
    double terrain;    // terrain height under the point, before the lift-off rule
    double clearance;  // the point's height above it; negative below it
    int32_t contact;   // the point touches the terrain
    int32_t hasdata;   // the provider has terrain under the point
};

struct VSContactState {
    uint32_t size;
    int32_t current;   // the latest step computed these values
    int32_t contacts;  // points in contact, 0 to 3
    int32_t collide;   // terrain contact on for the vessel
    double clearance;  // the least of the points' clearances: the lowest point's height above the ground
    double atl;        // what VSGetATL answers
    double simt;       // simulation time of the step the values are from
    VSContactPoint points[3];
    uint32_t updates;  // touchdown-point changes handed to the host
    uint32_t pushouts; // push-outs of a sunken vessel
    uint32_t touchdowns;  // landings: steps a point came into contact after none was
    int32_t onground;  // between a touchdown and the lift-off after it
    double lasttouchdown;  // simulation time of the last touchdown; 0 before one
    // Version 2.
    double abovehighest;  // altitude less cogelev less the highest terrain under any point
    // Version 3.
    int32_t restson;   // which terrain is under the points: VS_RESTS_OURS, VS_RESTS_HOST, both or neither
    int32_t spare3;
};

// VSContactState's restson: a point lies on our terrain where the provider
// has data under it (the host's own terrain there is then overruled), on
// the host's where the provider has none and the host's elevation there is
// not 0. Neither: the host's smooth sphere.
constexpr int32_t VS_RESTS_OURS = 1;
constexpr int32_t VS_RESTS_HOST = 2;

// The first terrain along a ray.
struct VSRayHit {
    uint32_t size;
    int32_t hit;        // the ray meets the terrain within its length
    int32_t samples;    // terrain heights asked along the ray
    int32_t nodata;     // of them, points without terrain data
    double distance;    // along the ray to the hit; the length without one
    double x, y, z;     // the hit, body frame, metres; the ray's end without one
    double lat, lng;    // of the hit (or the end)
    double height;      // terrain there above the mean radius; 0 without a hit
    double nx, ny, nz;  // unit terrain normal at the hit, body frame; 0 without a slope there
    double slope;       // radians between that normal and up
    int32_t hasnormal;  // the normal is there
    int32_t spare;
    double ox, oy, oz;  // the ray's origin, body frame
    double dx, dy, dz;  // its unit direction, body frame
};

// The velocity of the ground at a point of a rotating body.
struct VSSurfaceVelocity {
    uint32_t size;
    int32_t hasdata;    // the ground height is the provider's; else the mean radius
    double north, east, up;  // metres per second, local frame
    double vx, vy, vz;  // the same along the body frame's axes
    double rate;        // the body's rotation about its pole, rad/s, positive eastward
    double height;      // the ground's height above the mean radius that was used
};

// The version of the terrain API's records and of the calls after the
// first set, as VSGetTerrainApiVersion gives it.
constexpr int32_t kTerrainApiVersion = 3;
// VSProbeTerrainBatch: heights only, no slope (one provider question a point).
constexpr int32_t kBatchHeightsOnly = 1;

QX_DEF_EXPORT int32_t QX_STDCALL VSProbeTerrain(const char* bodyName, double lat, double lng, VSTerrainProbe* out);
QX_DEF_EXPORT int32_t QX_STDCALL VSCheckLandingSite(const char* bodyName, double lat, double lng, double radius,
                                                    double footprint, double maxslope, VSLandingSite* out);
QX_DEF_EXPORT int32_t QX_STDCALL VSGetContactState(OBJHANDLE vessel, VSContactState* out);

// ---- the third set: version, rays, batches, surface velocity ---------------
QX_DEF_EXPORT int32_t QX_STDCALL VSGetTerrainApiVersion();
QX_DEF_EXPORT int32_t QX_STDCALL VSCastTerrainRay(const char* bodyName, VECTOR3 origin, VECTOR3 dir, double length,
                                                  VSRayHit* out);
QX_DEF_EXPORT int32_t QX_STDCALL VSCastTerrainRayFromVessel(OBJHANDLE vessel, VECTOR3 dir, double length,
                                                            VSRayHit* out);
QX_DEF_EXPORT int32_t QX_STDCALL VSProbeTerrainBatch(const char* bodyName, const double* latlng, int32_t count,
                                                     int32_t flags, VSTerrainProbe* out);
QX_DEF_EXPORT int32_t QX_STDCALL VSGetSurfaceVelocity(const char* bodyName, double lat, double lng,
                                                      VSSurfaceVelocity* out);

}
