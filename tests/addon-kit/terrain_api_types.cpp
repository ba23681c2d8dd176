// The public header's types must be the collision module's own, calling
// convention included: an add-on calling through a mismatched type would
// corrupt its stack on 32-bit Windows. Checked when this file compiles.
#include <cstddef>
#include <type_traits>

#include "collision_exports.h"

// The macro must be defined before the header is included, since the header picks its vector type
// while declaring the function types. VECTOR3 itself has to be declared by then, so
// collision_exports.h comes first. The header still declares qxtVector3 as well, which is why both
// vectors can be compared further down.
#define QXT_VECTOR3 VECTOR3
#include "quarrix/terrain_api.h"

// The signature checks need the identical type here, not just a pointer of the same width:
// std::is_same on function pointers compares every parameter exactly.
static_assert(std::is_same<qxtHandle, OBJHANDLE>::value, "handles are the host's OBJHANDLE");

// decltype only reads the declaration, so the module is neither called nor linked. The return
// type, the parameters and their order must match, and so must the calling convention. On 64-bit
// Windows stdcall and cdecl are one convention, so a mismatch between those two shows only in a
// 32-bit build.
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
// Equal size does not imply equal alignment, and alignment decides the padding in front of a
// vector held in a record.
static_assert(alignof(qxtVector3) == alignof(VECTOR3), "vector alignment");
// Two vectors with swapped members would still agree in size and alignment, so each component's
// place is compared too.
static_assert(offsetof(qxtVector3, x) == offsetof(VECTOR3, x), "x");
static_assert(offsetof(qxtVector3, y) == offsetof(VECTOR3, y), "y");
static_assert(offsetof(qxtVector3, z) == offsetof(VECTOR3, z), "z");
// A copy constructor or destructor that does work could make the compiler pass the vector by
// hidden address instead of by value. Standard layout is also what makes the offsetof checks above
// well defined.
static_assert(std::is_trivially_copyable<qxtVector3>::value && std::is_standard_layout<qxtVector3>::value,
              "passed by value as plain bytes");

// The table's members in the order the exports are listed, one pointer each.
static_assert(sizeof(qxtTerrainApi) == 7 * sizeof(void*), "seven members, no padding");
// The two ends of the table are pinned, and the total size leaves exactly five pointer slots
// between them. Slot 6 lies at byte 24 of 28 in a 32-bit build and at byte 48 of 56 in a 64-bit
// one.
static_assert(offsetof(qxtTerrainApi, VSSetTouchdownPoints) == 0 * sizeof(void*), "slot 0");
static_assert(offsetof(qxtTerrainApi, VSEnableCollisions) == 6 * sizeof(void*), "slot 6");

// The second set: function types, and records laid out member for member as
// the module's own.
// The records are distinct types on either side (checked member for member
// below), so each function type is checked against the same shape.
static_assert(std::is_same<qxtVSProbeTerrainFn, int(QXT_CALL*)(const char*, double, double, qxtTerrainProbe*)>::value &&
                  std::is_same<decltype(&VSProbeTerrain),
                               int32_t(QX_STDCALL*)(const char*, double, double, VSTerrainProbe*)>::value,
              "VSProbeTerrain");
// Both halves must hold, each spelled in its own side's types. The five doubles are latitude,
// longitude, radius, footprint and slope limit in the test's calls. The type fixes their number
// but not their meaning, so a reordering has to be made on both sides together.
static_assert(std::is_same<qxtVSCheckLandingSiteFn, int(QXT_CALL*)(const char*, double, double, double, double, double,
                                                                    qxtLandingSite*)>::value &&
                  std::is_same<decltype(&VSCheckLandingSite), int32_t(QX_STDCALL*)(const char*, double, double, double,
                                                                                  double, double, VSLandingSite*)>::value,
              "VSCheckLandingSite");
static_assert(std::is_same<qxtVSGetContactStateFn, int(QXT_CALL*)(qxtHandle, qxtContactState*)>::value &&
                  std::is_same<decltype(&VSGetContactState), int32_t(QX_STDCALL*)(OBJHANDLE, VSContactState*)>::value,
              "VSGetContactState");
// The header's function types return int and the module's int32_t, so the paired checks describe
// one shape only while these are the same type. The integer parameters of the batch call depend on
// it too.
static_assert(std::is_same<int, int32_t>::value, "the result is 32 bits on either side");
static_assert(sizeof(qxtTerrainApi2) == 3 * sizeof(void*), "three members, no padding");

// Offsets alone can miss a change: an int followed by a double may grow from 4 to 8 bytes into the
// padding and move nothing, so the size is compared as well. Equal size is still not equal type,
// as a double and a 64-bit integer both pass. The last assertion has no semicolon because each use
// supplies it.
#define QXT_SAME_MEMBER(ours, theirs, member)                                                  \
    static_assert(offsetof(ours, member) == offsetof(theirs, member), #ours "." #member);    \
    static_assert(sizeof(ours::member) == sizeof(theirs::member), #ours "." #member " size")

// The total size catches a member appended on one side only, which no line below would mention,
// unless it fits into the tail padding.
static_assert(sizeof(qxtTerrainProbe) == sizeof(VSTerrainProbe), "probe record");
// The caller fills this in before the call, and a value that is too small is refused with
// QXT_BAD_SIZE, so both sides must find it in the same place.
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, size);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, hasdata);
// This is separate from hasdata because a point can have a height but no slope: the partial-data
// probe in the second-set test expects 1 and 0.
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, hasslope);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, height);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, gridheight);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, north);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, east);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, up);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, slope);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, spacing);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, maxalt);
// The part added after the first version begins here. The second-set test treats this offset as
// the smallest accepted size and expects one byte less to be refused, so moving it changes which
// callers are served.
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, nx);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, ny);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, nz);
QXT_SAME_MEMBER(qxtTerrainProbe, VSTerrainProbe, downhill);

static_assert(sizeof(qxtLandingSite) == sizeof(VSLandingSite), "landing-site record");
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, size);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, fits);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, samples);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, nodata);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, highest);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, lowest);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, steepest);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, spotlat);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, spotlng);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, spotslope);
QXT_SAME_MEMBER(qxtLandingSite, VSLandingSite, spacing);

// The points are embedded in the contact state, where only the whole array's offset and size are
// compared, so the element's own layout is checked first.
static_assert(sizeof(qxtContactPoint) == sizeof(VSContactPoint), "contact point");
QXT_SAME_MEMBER(qxtContactPoint, VSContactPoint, terrain);
QXT_SAME_MEMBER(qxtContactPoint, VSContactPoint, clearance);
QXT_SAME_MEMBER(qxtContactPoint, VSContactPoint, contact);
QXT_SAME_MEMBER(qxtContactPoint, VSContactPoint, hasdata);
static_assert(sizeof(qxtContactState) == sizeof(VSContactState), "contact state record");
QXT_SAME_MEMBER(qxtContactState, VSContactState, size);
QXT_SAME_MEMBER(qxtContactState, VSContactState, current);
QXT_SAME_MEMBER(qxtContactState, VSContactState, contacts);
QXT_SAME_MEMBER(qxtContactState, VSContactState, collide);
QXT_SAME_MEMBER(qxtContactState, VSContactState, clearance);
QXT_SAME_MEMBER(qxtContactState, VSContactState, atl);
QXT_SAME_MEMBER(qxtContactState, VSContactState, simt);
// With the element sizes already equal, an equal array size means the same number of points on
// both sides.
QXT_SAME_MEMBER(qxtContactState, VSContactState, points);
QXT_SAME_MEMBER(qxtContactState, VSContactState, updates);
QXT_SAME_MEMBER(qxtContactState, VSContactState, pushouts);
QXT_SAME_MEMBER(qxtContactState, VSContactState, touchdowns);
QXT_SAME_MEMBER(qxtContactState, VSContactState, onground);
QXT_SAME_MEMBER(qxtContactState, VSContactState, lasttouchdown);
// As with nx in the probe record, the first version ends just before this member.
QXT_SAME_MEMBER(qxtContactState, VSContactState, abovehighest);
QXT_SAME_MEMBER(qxtContactState, VSContactState, restson);
// Layout checks say nothing about values, so the bits are compared by themselves.
static_assert(QXT_RESTS_OURS == VS_RESTS_OURS && QXT_RESTS_HOST == VS_RESTS_HOST, "restson's bits");

// The third set's records and function types.
static_assert(std::is_same<qxtVSGetTerrainApiVersionFn, int(QXT_CALL*)()>::value &&
                  std::is_same<decltype(&VSGetTerrainApiVersion), int32_t(QX_STDCALL*)()>::value,
              "VSGetTerrainApiVersion");
// The vectors travel by value, and a stdcall function removes its own arguments, so a difference
// in their size would unbalance the caller's stack in a 32-bit build.
static_assert(std::is_same<qxtVSCastTerrainRayFn,
                           int(QXT_CALL*)(const char*, QXT_VECTOR3, QXT_VECTOR3, double, qxtRayHit*)>::value &&
                  std::is_same<decltype(&VSCastTerrainRay),
                               int32_t(QX_STDCALL*)(const char*, VECTOR3, VECTOR3, double, VSRayHit*)>::value,
              "VSCastTerrainRay");
static_assert(std::is_same<qxtVSCastTerrainRayFromVesselFn, int(QXT_CALL*)(qxtHandle, QXT_VECTOR3, double,
                                                                            qxtRayHit*)>::value &&
                  std::is_same<decltype(&VSCastTerrainRayFromVessel),
                               int32_t(QX_STDCALL*)(OBJHANDLE, VECTOR3, double, VSRayHit*)>::value,
              "VSCastTerrainRayFromVessel");
static_assert(std::is_same<qxtVSProbeTerrainBatchFn,
                           int(QXT_CALL*)(const char*, const double*, int, int, qxtTerrainProbe*)>::value &&
                  std::is_same<decltype(&VSProbeTerrainBatch),
                               int32_t(QX_STDCALL*)(const char*, const double*, int32_t, int32_t,
                                                    VSTerrainProbe*)>::value,
              "VSProbeTerrainBatch");
static_assert(std::is_same<qxtVSGetSurfaceVelocityFn,
                           int(QXT_CALL*)(const char*, double, double, qxtSurfaceVelocity*)>::value &&
                  std::is_same<decltype(&VSGetSurfaceVelocity),
                               int32_t(QX_STDCALL*)(const char*, double, double, VSSurfaceVelocity*)>::value,
              "VSGetSurfaceVelocity");
// One pointer for each of the five function types checked above.
static_assert(sizeof(qxtTerrainApi3) == 5 * sizeof(void*), "five members, no padding");
// Raising the version on one side alone stops the build here.
static_assert(QXT_TERRAIN_API_VERSION == kTerrainApiVersion, "the header's records are the module's");
static_assert(QXT_TERRAIN_API2_VERSION == QXT_TERRAIN_API_VERSION, "the former name is the same version");
// The flag is passed as a plain integer, so no type check would notice differing values.
static_assert(QXT_BATCH_HEIGHTS_ONLY == kBatchHeightsOnly, "batch flag");

static_assert(sizeof(qxtRayHit) == sizeof(VSRayHit), "ray record");
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, size);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, hit);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, samples);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, nodata);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, distance);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, x);
// Together with x this pins both ends of a run: whatever lies between them spans the same bytes on
// either side. The pairs nx and nz, ox and dz, and vx and vz work the same way.
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, z);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, lat);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, lng);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, height);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, nx);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, nz);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, slope);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, hasnormal);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, ox);
QXT_SAME_MEMBER(qxtRayHit, VSRayHit, dz);
static_assert(sizeof(qxtSurfaceVelocity) == sizeof(VSSurfaceVelocity), "surface velocity record");
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, size);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, hasdata);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, north);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, east);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, up);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, vx);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, vz);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, rate);
QXT_SAME_MEMBER(qxtSurfaceVelocity, VSSurfaceVelocity, height);

// The result codes are the module's.
static_assert(QXT_OK == VS_OK && QXT_NO_TERRAIN_DATA == VS_NO_TERRAIN_DATA && QXT_PARTIAL_DATA == VS_PARTIAL_DATA &&
                  QXT_NOT_CURRENT == VS_NOT_CURRENT && QXT_CONTACT_OFF == VS_CONTACT_OFF &&
                  QXT_NOT_STARTED == VS_NOT_STARTED && QXT_NULL_POINTER == VS_NULL_POINTER &&
                  QXT_BAD_SIZE == VS_BAD_SIZE && QXT_BAD_ARGUMENT == VS_BAD_ARGUMENT &&
                  QXT_UNKNOWN_BODY == VS_UNKNOWN_BODY && QXT_UNKNOWN_VESSEL == VS_UNKNOWN_VESSEL,
              "result codes");
