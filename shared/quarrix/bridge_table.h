// The bridge table: 114 function addresses that the core module fills with
// host functions and its own adapters, and hands once to the collision
// module's initint. Both modules depend on the slot numbers alone, so every
// slot's offset and the total size are pinned below: a slot moved or added
// fails to build.
#pragma once

#include <cstddef>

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
    unsigned(QX_CDECL* oapiGetObjectCount)(void);  // slot 19
    OBJHANDLE(QX_CDECL* oapiGetObjectByIndex)(int);  // slot 20
    const ATMCONST*(QX_CDECL* oapiGetPlanetAtmConstants)(OBJHANDLE);  // slot 21
    void(QX_CDECL* oapiGetPlanetAtmParams)(OBJHANDLE, double, ATMPARAM*);  // slot 22
    int(QX_CDECL* oapiGetObjectType)(OBJHANDLE);  // slot 23
    OBJHANDLE(QX_CDECL* oapiGetFocusObject)(void);  // slot 24
    unsigned(QX_CDECL* oapiGetBaseCount)(OBJHANDLE);  // slot 25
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
    unsigned(QX_CDECL* oapiMeshGroupCount)(MESHHANDLE);  // slot 38
    BridgeNullSlot null39;  // slot 39
    BridgeNullSlot null40;  // slot 40
    bool(QX_CDECL* oapiCameraInternal)(void);  // slot 41
    int(QX_CDECL* oapiCockpitMode)(void);  // slot 42
    SURFHANDLE(QX_CDECL* oapiGetTextureHandle)(MESHHANDLE, unsigned index);  // slot 43
    void(QX_CDECL* oapiWriteScenario_string)(FILEHANDLE, char* item, char* string);  // slot 44
    bool(QX_CDECL* oapiReadScenario_nextline)(FILEHANDLE, char*& line);  // slot 45
    HDC(QX_CDECL* oapiGetDC)(SURFHANDLE);  // slot 46
    void(QX_CDECL* oapiReleaseDC)(SURFHANDLE, HDC);  // slot 47
    OBJHANDLE(QX_CDECL* oapiSetFocusObject)(OBJHANDLE);  // slot 48
    OBJHANDLE(QX_CDECL* oapiGetObjectByName)(char* name);  // slot 49
    double(QX_CDECL* oapiGetEmptyMass)(OBJHANDLE);  // slot 50
    void(QX_CDECL* oapiSetTimeAcceleration)(double);  // slot 51
    unsigned(QX_CDECL* oapiGetVesselCount)(void);  // slot 52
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
    MATERIAL*(QX_CDECL* oapiMeshMaterial)(MESHHANDLE, unsigned index);  // slot 99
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

constexpr std::size_t kBridgeSlotCount = 114;
static_assert(sizeof(BridgeTable) == kBridgeSlotCount * sizeof(void*), "the bridge table is 114 slots of one pointer each");

#define QX_BRIDGE_SLOT(member, slot) \
    static_assert(offsetof(BridgeTable, member) == (slot) * sizeof(void*), "bridge slot " #slot " moved")
QX_BRIDGE_SLOT(setDebugString, 0);
QX_BRIDGE_SLOT(oapiGetSize, 1);
QX_BRIDGE_SLOT(oapiGetMass, 2);
QX_BRIDGE_SLOT(oapiGetObjectName, 3);
QX_BRIDGE_SLOT(oapiGetHeading, 4);
QX_BRIDGE_SLOT(oapiGetFocusHeading, 5);
QX_BRIDGE_SLOT(oapiGetAltitude, 6);
QX_BRIDGE_SLOT(oapiGetFocusAltitude, 7);
QX_BRIDGE_SLOT(oapiGetTimeAcceleration, 8);
QX_BRIDGE_SLOT(oapiGetEquPos, 9);
QX_BRIDGE_SLOT(oapiGetFocusEquPos, 10);
QX_BRIDGE_SLOT(oapiCameraAperture, 11);
QX_BRIDGE_SLOT(oapiCameraGlobalPos, 12);
QX_BRIDGE_SLOT(oapiCameraGlobalDir, 13);
QX_BRIDGE_SLOT(oapiCameraTarget, 14);
QX_BRIDGE_SLOT(oapiGetGbodyByIndex, 15);
QX_BRIDGE_SLOT(oapiGetGbodyByName, 16);
QX_BRIDGE_SLOT(oapiGetGlobalPos, 17);
QX_BRIDGE_SLOT(oapiGetGlobalVel, 18);
QX_BRIDGE_SLOT(oapiGetObjectCount, 19);
QX_BRIDGE_SLOT(oapiGetObjectByIndex, 20);
QX_BRIDGE_SLOT(oapiGetPlanetAtmConstants, 21);
QX_BRIDGE_SLOT(oapiGetPlanetAtmParams, 22);
QX_BRIDGE_SLOT(oapiGetObjectType, 23);
QX_BRIDGE_SLOT(oapiGetFocusObject, 24);
QX_BRIDGE_SLOT(oapiGetBaseCount, 25);
QX_BRIDGE_SLOT(oapiGetBaseByIndex, 26);
QX_BRIDGE_SLOT(oapiGetSimTime, 27);
QX_BRIDGE_SLOT(oapiGetSimMJD, 28);
QX_BRIDGE_SLOT(null29, 29);
QX_BRIDGE_SLOT(oapiCameraMode, 30);
QX_BRIDGE_SLOT(oapiGetRotationMatrix, 31);
QX_BRIDGE_SLOT(null32, 32);
QX_BRIDGE_SLOT(oapiPlanetHasAtmosphere, 33);
QX_BRIDGE_SLOT(null34, 34);
QX_BRIDGE_SLOT(oapiGetVesselInterface, 35);
QX_BRIDGE_SLOT(oapiGetFocusInterface, 36);
QX_BRIDGE_SLOT(oapiDeleteMesh, 37);
QX_BRIDGE_SLOT(oapiMeshGroupCount, 38);
QX_BRIDGE_SLOT(null39, 39);
QX_BRIDGE_SLOT(null40, 40);
QX_BRIDGE_SLOT(oapiCameraInternal, 41);
QX_BRIDGE_SLOT(oapiCockpitMode, 42);
QX_BRIDGE_SLOT(oapiGetTextureHandle, 43);
QX_BRIDGE_SLOT(oapiWriteScenario_string, 44);
QX_BRIDGE_SLOT(oapiReadScenario_nextline, 45);
QX_BRIDGE_SLOT(oapiGetDC, 46);
QX_BRIDGE_SLOT(oapiReleaseDC, 47);
QX_BRIDGE_SLOT(oapiSetFocusObject, 48);
QX_BRIDGE_SLOT(oapiGetObjectByName, 49);
QX_BRIDGE_SLOT(oapiGetEmptyMass, 50);
QX_BRIDGE_SLOT(oapiSetTimeAcceleration, 51);
QX_BRIDGE_SLOT(oapiGetVesselCount, 52);
QX_BRIDGE_SLOT(oapiGetVesselByIndex, 53);
QX_BRIDGE_SLOT(oapiDeleteVessel, 54);
QX_BRIDGE_SLOT(null55, 55);
QX_BRIDGE_SLOT(null56, 56);
QX_BRIDGE_SLOT(null57, 57);
QX_BRIDGE_SLOT(null58, 58);
QX_BRIDGE_SLOT(null59, 59);
QX_BRIDGE_SLOT(vesselCreateInFlight, 60);
QX_BRIDGE_SLOT(vesselCreateLanded, 61);
QX_BRIDGE_SLOT(vesselGetClassName, 62);
QX_BRIDGE_SLOT(vesselGetBodyAxes, 63);
QX_BRIDGE_SLOT(vesselGetGlobalAxes, 64);
QX_BRIDGE_SLOT(vesselGlobal2Local, 65);
QX_BRIDGE_SLOT(vesselLocal2Global, 66);
QX_BRIDGE_SLOT(vesselGetSurfaceRef, 67);
QX_BRIDGE_SLOT(vesselGetPeDist, 68);
QX_BRIDGE_SLOT(vesselGetApDist, 69);
QX_BRIDGE_SLOT(vesselAddForce, 70);
QX_BRIDGE_SLOT(vesselSetFlightStatus, 71);
QX_BRIDGE_SLOT(vesselGetHorizonAirspeedVector, 72);
QX_BRIDGE_SLOT(vesselGetPitch, 73);
QX_BRIDGE_SLOT(vesselGetBank, 74);
QX_BRIDGE_SLOT(vesselGetAOA, 75);
QX_BRIDGE_SLOT(vesselGetStatusValue, 76);
QX_BRIDGE_SLOT(vesselSetThrusterGroupLevel, 77);
QX_BRIDGE_SLOT(vesselGetThrusterGroupLevel, 78);
QX_BRIDGE_SLOT(vesselSetControlSurfaceLevel, 79);
QX_BRIDGE_SLOT(vesselGetControlSurfaceLevel, 80);
QX_BRIDGE_SLOT(vesselSetADCtrlMode, 81);
QX_BRIDGE_SLOT(vesselGetArot, 82);
QX_BRIDGE_SLOT(vesselGetVrot, 83);
QX_BRIDGE_SLOT(vesselGetTouchdownPoints, 84);
QX_BRIDGE_SLOT(vesselSetTouchdownPoints, 85);
QX_BRIDGE_SLOT(vesselGetWheelbrakeLevel, 86);
QX_BRIDGE_SLOT(vesselGetShipAirspeedVector, 87);
QX_BRIDGE_SLOT(vesselGetAngularVel, 88);
QX_BRIDGE_SLOT(vesselGetPMI, 89);
QX_BRIDGE_SLOT(vesselGetFlightStatus, 90);
QX_BRIDGE_SLOT(vesselShiftRpos, 91);
QX_BRIDGE_SLOT(vesselShiftArot, 92);
QX_BRIDGE_SLOT(vesselShiftRvel, 93);
QX_BRIDGE_SLOT(vesselShiftVrot, 94);
QX_BRIDGE_SLOT(vesselSetSize, 95);
QX_BRIDGE_SLOT(vesselGetAirspeed, 96);
QX_BRIDGE_SLOT(null97, 97);
QX_BRIDGE_SLOT(null98, 98);
QX_BRIDGE_SLOT(oapiMeshMaterial, 99);
QX_BRIDGE_SLOT(oapiCreateAnnotation, 100);
QX_BRIDGE_SLOT(oapiDelAnnotation, 101);
QX_BRIDGE_SLOT(oapiAnnotationSetPos, 102);
QX_BRIDGE_SLOT(oapiAnnotationSetText, 103);
QX_BRIDGE_SLOT(oapiGetShipAirspeedVector, 104);
QX_BRIDGE_SLOT(oapiGetFocusAirspeed, 105);
QX_BRIDGE_SLOT(oapiGetFocusShipAirspeedVector, 106);
QX_BRIDGE_SLOT(oapiCameraTargetDist, 107);
QX_BRIDGE_SLOT(oapiCameraScaleDist, 108);
QX_BRIDGE_SLOT(null109, 109);
QX_BRIDGE_SLOT(null110, 110);
QX_BRIDGE_SLOT(null111, 111);
QX_BRIDGE_SLOT(vesselGetCOG_elev, 112);
QX_BRIDGE_SLOT(bodyGetAxes, 113);
#undef QX_BRIDGE_SLOT

// Null slot numbers, for checks that they stay null.
constexpr int kBridgeNullSlots[] = {29, 32, 34, 39, 40, 55, 56, 57, 58, 59, 97, 98, 109, 110, 111};
