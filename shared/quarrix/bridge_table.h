// The bridge table: 114 function addresses that the core module fills with
// host functions and its own adapters, and hands once to the collision
// module's initint. Both modules depend on the slot numbers alone, so every
// slot's offset and the total size are pinned below: a slot moved or added
// fails to build. The same list gives each function slot a named constant
// (kSlotVesselSetTouchdownPoints) and a name for messages (bridgeslotname).
#pragma once

#include <stddef.h>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

// Slots that hold nothing; they stay null and are never called.
typedef void* BridgeNullSlot;

struct BridgeTable {
    void(QX_CDECL* setDebugString)(const char* text);  // slot 0
    double(QX_CDECL* oapiGetSize)(OBJHANDLE);  // slot 1
    double(QX_CDECL* oapiGetMass)(OBJHANDLE);  // slot 2
    void(QX_CDECL* oapiGetObjectName)(OBJHANDLE, char* buffer, int length);  // slot 3
    int(QX_CDECL* oapiGetHeading)(OBJHANDLE, double* heading);  // slot 4
    int(QX_CDECL* oapiGetFocusHeading)(double* heading);  // slot 5
    int(QX_CDECL* oapiGetAltitude)(OBJHANDLE, double* altitude);  // slot 6
    int(QX_CDECL* oapiGetFocusAltitude)(double* altitude);  // slot 7
    double(QX_CDECL* oapiGetTimeAcceleration)(void);  // slot 8
    int(QX_CDECL* oapiGetEquPos)(OBJHANDLE, double* lng, double* lat, double* rad);  // slot 9
    int(QX_CDECL* oapiGetFocusEquPos)(double* lng, double* lat, double* rad);  // slot 10
    double(QX_CDECL* oapiCameraAperture)(void);  // slot 11
    void(QX_CDECL* oapiCameraGlobalPos)(VECTOR3*);  // slot 12
    void(QX_CDECL* oapiCameraGlobalDir)(VECTOR3*);  // slot 13
    OBJHANDLE(QX_CDECL* oapiCameraTarget)(void);  // slot 14
    OBJHANDLE(QX_CDECL* oapiGetGbodyByIndex)(int);  // slot 15
    OBJHANDLE(QX_CDECL* oapiGetGbodyByName)(char* name);  // slot 16
    void(QX_CDECL* oapiGetGlobalPos)(OBJHANDLE, VECTOR3*);  // slot 17
    void(QX_CDECL* oapiGetGlobalVel)(OBJHANDLE, VECTOR3*);  // slot 18
    DWORD(QX_CDECL* oapiGetObjectCount)(void);  // slot 19
    OBJHANDLE(QX_CDECL* oapiGetObjectByIndex)(int);  // slot 20
    const ATMCONST*(QX_CDECL* oapiGetPlanetAtmConstants)(OBJHANDLE);  // slot 21
    void(QX_CDECL* oapiGetPlanetAtmParams)(OBJHANDLE, double, ATMPARAM*);  // slot 22
    int(QX_CDECL* oapiGetObjectType)(OBJHANDLE);  // slot 23
    OBJHANDLE(QX_CDECL* oapiGetFocusObject)(void);  // slot 24
    DWORD(QX_CDECL* oapiGetBaseCount)(OBJHANDLE);  // slot 25
    OBJHANDLE(QX_CDECL* oapiGetBaseByIndex)(OBJHANDLE, int);  // slot 26
    double(QX_CDECL* oapiGetSimTime)(void);  // slot 27
    double(QX_CDECL* oapiGetSimMJD)(void);  // slot 28
    BridgeNullSlot null29;  // slot 29
    int(QX_CDECL* oapiCameraMode)(void);  // slot 30
    void(QX_CDECL* oapiGetRotationMatrix)(OBJHANDLE, MATRIX3*);  // slot 31
    BridgeNullSlot null32;  // slot 32
    bool(QX_CDECL* oapiPlanetHasAtmosphere)(OBJHANDLE);  // slot 33
    BridgeNullSlot null34;  // slot 34
    VESSEL*(QX_CDECL* oapiGetVesselInterface)(OBJHANDLE);  // slot 35
    VESSEL*(QX_CDECL* oapiGetFocusInterface)(void);  // slot 36
    void(QX_CDECL* oapiDeleteMesh)(MESHHANDLE);  // slot 37
    DWORD(QX_CDECL* oapiMeshGroupCount)(MESHHANDLE);  // slot 38
    BridgeNullSlot null39;  // slot 39
    BridgeNullSlot null40;  // slot 40
    bool(QX_CDECL* oapiCameraInternal)(void);  // slot 41
    int(QX_CDECL* oapiCockpitMode)(void);  // slot 42
    SURFHANDLE(QX_CDECL* oapiGetTextureHandle)(MESHHANDLE, DWORD index);  // slot 43
    void(QX_CDECL* oapiWriteScenario_string)(FILEHANDLE, char* item, char* string);  // slot 44
    bool(QX_CDECL* oapiReadScenario_nextline)(FILEHANDLE, char*& line);  // slot 45
    HDC(QX_CDECL* oapiGetDC)(SURFHANDLE);  // slot 46
    void(QX_CDECL* oapiReleaseDC)(SURFHANDLE, HDC);  // slot 47
    OBJHANDLE(QX_CDECL* oapiSetFocusObject)(OBJHANDLE);  // slot 48
    OBJHANDLE(QX_CDECL* oapiGetObjectByName)(char* name);  // slot 49
    double(QX_CDECL* oapiGetEmptyMass)(OBJHANDLE);  // slot 50
    void(QX_CDECL* oapiSetTimeAcceleration)(double);  // slot 51
    DWORD(QX_CDECL* oapiGetVesselCount)(void);  // slot 52
    OBJHANDLE(QX_CDECL* oapiGetVesselByIndex)(int);  // slot 53
    bool(QX_CDECL* oapiDeleteVessel)(OBJHANDLE, OBJHANDLE);  // slot 54
    BridgeNullSlot null55;  // slot 55
    BridgeNullSlot null56;  // slot 56
    BridgeNullSlot null57;  // slot 57
    BridgeNullSlot null58;  // slot 58
    BridgeNullSlot null59;  // slot 59
    int(QX_CDECL* vesselCreateInFlight)(char* name, char* classname, char* bodyname, VECTOR3 rpos, VECTOR3 rvel, VECTOR3 arot, VECTOR3 vrot);  // slot 60
    int(QX_CDECL* vesselCreateLanded)(char* name, char* classname, char* bodyname, double lat, double lng, double hdg);  // slot 61
    void(QX_CDECL* vesselGetClassName)(VESSEL*, char* buffer);  // slot 62
    void(QX_CDECL* vesselGetBodyAxes)(VESSEL*, VECTOR3*, VECTOR3*, VECTOR3*);  // slot 63
    void(QX_CDECL* vesselGetGlobalAxes)(VESSEL*, VECTOR3*, VECTOR3*, VECTOR3*);  // slot 64
    VECTOR3(QX_CDECL* vesselGlobal2Local)(VESSEL*, VECTOR3 glob);  // slot 65
    VECTOR3(QX_CDECL* vesselLocal2Global)(VESSEL*, VECTOR3 loc);  // slot 66
    OBJHANDLE(QX_CDECL* vesselGetSurfaceRef)(VESSEL*);  // slot 67
    double(QX_CDECL* vesselGetPeDist)(VESSEL*);  // slot 68
    double(QX_CDECL* vesselGetApDist)(VESSEL*);  // slot 69
    void(QX_CDECL* vesselAddForce)(VESSEL*, VECTOR3 F, VECTOR3 r);  // slot 70
    void(QX_CDECL* vesselSetFlightStatus)(VESSEL*, int status);  // slot 71
    VECTOR3(QX_CDECL* vesselGetHorizonAirspeedVector)(VESSEL*);  // slot 72
    double(QX_CDECL* vesselGetPitch)(VESSEL*);  // slot 73
    double(QX_CDECL* vesselGetBank)(VESSEL*);  // slot 74
    double(QX_CDECL* vesselGetAOA)(VESSEL*);  // slot 75
    double(QX_CDECL* vesselGetStatusValue)(VESSEL*, int index);  // slot 76
    void(QX_CDECL* vesselSetThrusterGroupLevel)(VESSEL*, THGROUP_TYPE, double level);  // slot 77
    double(QX_CDECL* vesselGetThrusterGroupLevel)(VESSEL*, THGROUP_TYPE);  // slot 78
    void(QX_CDECL* vesselSetControlSurfaceLevel)(VESSEL*, AIRCTRL_TYPE, double level);  // slot 79
    double(QX_CDECL* vesselGetControlSurfaceLevel)(VESSEL*, AIRCTRL_TYPE);  // slot 80
    void(QX_CDECL* vesselSetADCtrlMode)(VESSEL*, unsigned mode);  // slot 81
    VECTOR3(QX_CDECL* vesselGetArot)(VESSEL*);  // slot 82
    VECTOR3(QX_CDECL* vesselGetVrot)(VESSEL*);  // slot 83
    void(QX_CDECL* vesselGetTouchdownPoints)(VESSEL*, VECTOR3*, VECTOR3*, VECTOR3*);  // slot 84
    void(QX_CDECL* vesselSetTouchdownPoints)(VESSEL*, const VECTOR3*, const VECTOR3*, const VECTOR3*);  // slot 85
    double(QX_CDECL* vesselGetWheelbrakeLevel)(VESSEL*, int which);  // slot 86
    VECTOR3(QX_CDECL* vesselGetShipAirspeedVector)(VESSEL*);  // slot 87
    VECTOR3(QX_CDECL* vesselGetAngularVel)(VESSEL*);  // slot 88
    VECTOR3(QX_CDECL* vesselGetPMI)(VESSEL*);  // slot 89
    int(QX_CDECL* vesselGetFlightStatus)(VESSEL*);  // slot 90
    void(QX_CDECL* vesselShiftRpos)(VESSEL*, double dx, double dy, double dz);  // slot 91
    void(QX_CDECL* vesselShiftArot)(VESSEL*, double dx, double dy, double dz);  // slot 92
    void(QX_CDECL* vesselShiftRvel)(VESSEL*, double dx, double dy, double dz);  // slot 93
    void(QX_CDECL* vesselShiftVrot)(VESSEL*, double dx, double dy, double dz);  // slot 94
    void(QX_CDECL* vesselSetSize)(VESSEL*, double size);  // slot 95
    double(QX_CDECL* vesselGetAirspeed)(VESSEL*);  // slot 96
    BridgeNullSlot null97;  // slot 97
    BridgeNullSlot null98;  // slot 98
    MATERIAL*(QX_CDECL* oapiMeshMaterial)(MESHHANDLE, DWORD index);  // slot 99
    NOTEHANDLE(QX_CDECL* oapiCreateAnnotation)(bool, double, const VECTOR3&);  // slot 100
    bool(QX_CDECL* oapiDelAnnotation)(NOTEHANDLE);  // slot 101
    void(QX_CDECL* oapiAnnotationSetPos)(NOTEHANDLE, double, double, double, double);  // slot 102
    void(QX_CDECL* oapiAnnotationSetText)(NOTEHANDLE, char* text);  // slot 103
    int(QX_CDECL* oapiGetShipAirspeedVector)(OBJHANDLE, VECTOR3*);  // slot 104
    int(QX_CDECL* oapiGetFocusAirspeed)(double*);  // slot 105
    int(QX_CDECL* oapiGetFocusShipAirspeedVector)(VECTOR3*);  // slot 106
    double(QX_CDECL* oapiCameraTargetDist)(void);  // slot 107
    void(QX_CDECL* oapiCameraScaleDist)(double factor);  // slot 108
    BridgeNullSlot null109;  // slot 109
    BridgeNullSlot null110;  // slot 110
    BridgeNullSlot null111;  // slot 111
    double(QX_CDECL* vesselGetCOG_elev)(VESSEL*);  // slot 112
    void(QX_CDECL* bodyGetAxes)(OBJHANDLE body, VECTOR3*, VECTOR3*, VECTOR3*);  // slot 113
};

constexpr size_t kBridgeSlotCount = 114;
static_assert(sizeof(BridgeTable) == kBridgeSlotCount * sizeof(void*), "the bridge table is 114 slots of one pointer each");

// Every slot that holds a function, as (constant, member, slot number): the
// named constants below, the check of each member's offset against its
// number and the names printed for slots all come from this one list.
#define QX_BRIDGE_FUNCTION_SLOTS(X) \
    X(SetDebugString, setDebugString, 0) \
    X(OapiGetSize, oapiGetSize, 1) \
    X(OapiGetMass, oapiGetMass, 2) \
    X(OapiGetObjectName, oapiGetObjectName, 3) \
    X(OapiGetHeading, oapiGetHeading, 4) \
    X(OapiGetFocusHeading, oapiGetFocusHeading, 5) \
    X(OapiGetAltitude, oapiGetAltitude, 6) \
    X(OapiGetFocusAltitude, oapiGetFocusAltitude, 7) \
    X(OapiGetTimeAcceleration, oapiGetTimeAcceleration, 8) \
    X(OapiGetEquPos, oapiGetEquPos, 9) \
    X(OapiGetFocusEquPos, oapiGetFocusEquPos, 10) \
    X(OapiCameraAperture, oapiCameraAperture, 11) \
    X(OapiCameraGlobalPos, oapiCameraGlobalPos, 12) \
    X(OapiCameraGlobalDir, oapiCameraGlobalDir, 13) \
    X(OapiCameraTarget, oapiCameraTarget, 14) \
    X(OapiGetGbodyByIndex, oapiGetGbodyByIndex, 15) \
    X(OapiGetGbodyByName, oapiGetGbodyByName, 16) \
    X(OapiGetGlobalPos, oapiGetGlobalPos, 17) \
    X(OapiGetGlobalVel, oapiGetGlobalVel, 18) \
    X(OapiGetObjectCount, oapiGetObjectCount, 19) \
    X(OapiGetObjectByIndex, oapiGetObjectByIndex, 20) \
    X(OapiGetPlanetAtmConstants, oapiGetPlanetAtmConstants, 21) \
    X(OapiGetPlanetAtmParams, oapiGetPlanetAtmParams, 22) \
    X(OapiGetObjectType, oapiGetObjectType, 23) \
    X(OapiGetFocusObject, oapiGetFocusObject, 24) \
    X(OapiGetBaseCount, oapiGetBaseCount, 25) \
    X(OapiGetBaseByIndex, oapiGetBaseByIndex, 26) \
    X(OapiGetSimTime, oapiGetSimTime, 27) \
    X(OapiGetSimMJD, oapiGetSimMJD, 28) \
    X(OapiCameraMode, oapiCameraMode, 30) \
    X(OapiGetRotationMatrix, oapiGetRotationMatrix, 31) \
    X(OapiPlanetHasAtmosphere, oapiPlanetHasAtmosphere, 33) \
    X(OapiGetVesselInterface, oapiGetVesselInterface, 35) \
    X(OapiGetFocusInterface, oapiGetFocusInterface, 36) \
    X(OapiDeleteMesh, oapiDeleteMesh, 37) \
    X(OapiMeshGroupCount, oapiMeshGroupCount, 38) \
    X(OapiCameraInternal, oapiCameraInternal, 41) \
    X(OapiCockpitMode, oapiCockpitMode, 42) \
    X(OapiGetTextureHandle, oapiGetTextureHandle, 43) \
    X(OapiWriteScenario_string, oapiWriteScenario_string, 44) \
    X(OapiReadScenario_nextline, oapiReadScenario_nextline, 45) \
    X(OapiGetDC, oapiGetDC, 46) \
    X(OapiReleaseDC, oapiReleaseDC, 47) \
    X(OapiSetFocusObject, oapiSetFocusObject, 48) \
    X(OapiGetObjectByName, oapiGetObjectByName, 49) \
    X(OapiGetEmptyMass, oapiGetEmptyMass, 50) \
    X(OapiSetTimeAcceleration, oapiSetTimeAcceleration, 51) \
    X(OapiGetVesselCount, oapiGetVesselCount, 52) \
    X(OapiGetVesselByIndex, oapiGetVesselByIndex, 53) \
    X(OapiDeleteVessel, oapiDeleteVessel, 54) \
    X(VesselCreateInFlight, vesselCreateInFlight, 60) \
    X(VesselCreateLanded, vesselCreateLanded, 61) \
    X(VesselGetClassName, vesselGetClassName, 62) \
    X(VesselGetBodyAxes, vesselGetBodyAxes, 63) \
    X(VesselGetGlobalAxes, vesselGetGlobalAxes, 64) \
    X(VesselGlobal2Local, vesselGlobal2Local, 65) \
    X(VesselLocal2Global, vesselLocal2Global, 66) \
    X(VesselGetSurfaceRef, vesselGetSurfaceRef, 67) \
    X(VesselGetPeDist, vesselGetPeDist, 68) \
    X(VesselGetApDist, vesselGetApDist, 69) \
    X(VesselAddForce, vesselAddForce, 70) \
    X(VesselSetFlightStatus, vesselSetFlightStatus, 71) \
    X(VesselGetHorizonAirspeedVector, vesselGetHorizonAirspeedVector, 72) \
    X(VesselGetPitch, vesselGetPitch, 73) \
    X(VesselGetBank, vesselGetBank, 74) \
    X(VesselGetAOA, vesselGetAOA, 75) \
    X(VesselGetStatusValue, vesselGetStatusValue, 76) \
    X(VesselSetThrusterGroupLevel, vesselSetThrusterGroupLevel, 77) \
    X(VesselGetThrusterGroupLevel, vesselGetThrusterGroupLevel, 78) \
    X(VesselSetControlSurfaceLevel, vesselSetControlSurfaceLevel, 79) \
    X(VesselGetControlSurfaceLevel, vesselGetControlSurfaceLevel, 80) \
    X(VesselSetADCtrlMode, vesselSetADCtrlMode, 81) \
    X(VesselGetArot, vesselGetArot, 82) \
    X(VesselGetVrot, vesselGetVrot, 83) \
    X(VesselGetTouchdownPoints, vesselGetTouchdownPoints, 84) \
    X(VesselSetTouchdownPoints, vesselSetTouchdownPoints, 85) \
    X(VesselGetWheelbrakeLevel, vesselGetWheelbrakeLevel, 86) \
    X(VesselGetShipAirspeedVector, vesselGetShipAirspeedVector, 87) \
    X(VesselGetAngularVel, vesselGetAngularVel, 88) \
    X(VesselGetPMI, vesselGetPMI, 89) \
    X(VesselGetFlightStatus, vesselGetFlightStatus, 90) \
    X(VesselShiftRpos, vesselShiftRpos, 91) \
    X(VesselShiftArot, vesselShiftArot, 92) \
    X(VesselShiftRvel, vesselShiftRvel, 93) \
    X(VesselShiftVrot, vesselShiftVrot, 94) \
    X(VesselSetSize, vesselSetSize, 95) \
    X(VesselGetAirspeed, vesselGetAirspeed, 96) \
    X(OapiMeshMaterial, oapiMeshMaterial, 99) \
    X(OapiCreateAnnotation, oapiCreateAnnotation, 100) \
    X(OapiDelAnnotation, oapiDelAnnotation, 101) \
    X(OapiAnnotationSetPos, oapiAnnotationSetPos, 102) \
    X(OapiAnnotationSetText, oapiAnnotationSetText, 103) \
    X(OapiGetShipAirspeedVector, oapiGetShipAirspeedVector, 104) \
    X(OapiGetFocusAirspeed, oapiGetFocusAirspeed, 105) \
    X(OapiGetFocusShipAirspeedVector, oapiGetFocusShipAirspeedVector, 106) \
    X(OapiCameraTargetDist, oapiCameraTargetDist, 107) \
    X(OapiCameraScaleDist, oapiCameraScaleDist, 108) \
    X(VesselGetCOG_elev, vesselGetCOG_elev, 112) \
    X(BodyGetAxes, bodyGetAxes, 113)

// The slots that hold nothing, as (member, slot number).
#define QX_BRIDGE_NULL_SLOTS(X) \
    X(null29, 29) \
    X(null32, 32) \
    X(null34, 34) \
    X(null39, 39) \
    X(null40, 40) \
    X(null55, 55) \
    X(null56, 56) \
    X(null57, 57) \
    X(null58, 58) \
    X(null59, 59) \
    X(null97, 97) \
    X(null98, 98) \
    X(null109, 109) \
    X(null110, 110) \
    X(null111, 111)

// One constant per function slot, named for its host function:
// kSlotVesselSetTouchdownPoints is 85.
enum BridgeSlot : int {
#define QX_SLOT_CONSTANT(constant, member, slot) kSlot##constant = (slot),
    QX_BRIDGE_FUNCTION_SLOTS(QX_SLOT_CONSTANT)
#undef QX_SLOT_CONSTANT
};

// Each constant is its member's offset in slots, and each null slot sits at
// its number: a slot moved, or a constant that disagrees with the table,
// fails to build.
#define QX_SLOT_PIN(constant, member, slot)                                            \
    static_assert(offsetof(BridgeTable, member) == kSlot##constant * sizeof(void*), \
                  "bridge slot " #slot " (" #member ") moved");
#define QX_NULL_SLOT_PIN(member, slot) \
    static_assert(offsetof(BridgeTable, member) == (slot) * sizeof(void*), "bridge slot " #slot " moved");
QX_BRIDGE_FUNCTION_SLOTS(QX_SLOT_PIN)
QX_BRIDGE_NULL_SLOTS(QX_NULL_SLOT_PIN)
#undef QX_SLOT_PIN
#undef QX_NULL_SLOT_PIN

// Null slot numbers, for checks that they stay null.
#define QX_NULL_SLOT_NUMBER(member, slot) (slot),
constexpr int kBridgeNullSlots[] = {QX_BRIDGE_NULL_SLOTS(QX_NULL_SLOT_NUMBER)};
#undef QX_NULL_SLOT_NUMBER

// The member's name of every slot ("null29" for a null one), for messages:
// a failed check then names the host function, not a number.
struct BridgeSlotNames {
    const char* name[kBridgeSlotCount];
};

constexpr BridgeSlotNames makebridgeslotnames() {
    BridgeSlotNames names{};
#define QX_SLOT_NAME(constant, member, slot) names.name[slot] = #member;
#define QX_NULL_SLOT_NAME(member, slot) names.name[slot] = #member;
    QX_BRIDGE_FUNCTION_SLOTS(QX_SLOT_NAME)
    QX_BRIDGE_NULL_SLOTS(QX_NULL_SLOT_NAME)
#undef QX_SLOT_NAME
#undef QX_NULL_SLOT_NAME
    return names;
}

// True when the two lists name every slot exactly once.
constexpr bool bridgeslotslistedonce() {
    int listed[kBridgeSlotCount]{};
#define QX_SLOT_LISTED(constant, member, slot) ++listed[slot];
#define QX_NULL_SLOT_LISTED(member, slot) ++listed[slot];
    QX_BRIDGE_FUNCTION_SLOTS(QX_SLOT_LISTED)
    QX_BRIDGE_NULL_SLOTS(QX_NULL_SLOT_LISTED)
#undef QX_SLOT_LISTED
#undef QX_NULL_SLOT_LISTED
    for (size_t i = 0; i < kBridgeSlotCount; ++i)
        if (listed[i] != 1) return false;
    return true;
}
static_assert(bridgeslotslistedonce(), "every bridge slot is listed once, as a function slot or a null slot");

constexpr BridgeSlotNames kBridgeSlotNames = makebridgeslotnames();

// The name of a slot's member, or "no slot" for a number outside the table.
constexpr const char* bridgeslotname(int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < kBridgeSlotCount ? kBridgeSlotNames.name[slot] : "no slot";
}
