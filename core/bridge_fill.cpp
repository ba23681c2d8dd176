/*
 * Fills the table of function pointers through which the collision module reaches the host and
 * this module. LoadCollisionModule runs it after the library has loaded and before initint
 * receives the table's address, so the module starts with every store below already made. Some
 * slots take the host's oapi functions directly; others take adapters such as vesselGlobal2Local,
 * which receive the VESSEL pointer as an argument because a member function's address does not fit
 * a plain function pointer. Nothing is called or allocated here, so filling again only rewrites
 * the same addresses.
 */
#include "bridge_fill.h"

#include "body_axes.h"
#include "debug_string.h"
#include "orbiter/orbiter_sdk.h"
#include "vessel_creation.h"
#include "vessel_out_params.h"
#include "vessel_passthrough.h"
#include "vessel_status.h"

// Each store takes the function's address into a member of the slot's own
// type, so a function whose signature differs from its slot does not build.
void fillBridgeTable(BridgeTable& t) {
    // The host gives its debug line as a bare buffer, so this slot needs an adapter that does the
    // bounded copy.
    t.setDebugString = &setDebugString;
    // Stores go by member name, so their order here is free; the order of members in BridgeTable
    // is what the collision module relies on. A store left out still builds and leaves its slot
    // null.
    t.oapiGetSize = &oapiGetSize;
    t.oapiGetMass = &oapiGetMass;
    t.oapiGetObjectName = &oapiGetObjectName;
    t.oapiGetHeading = &oapiGetHeading;
    t.oapiGetFocusHeading = &oapiGetFocusHeading;
    t.oapiGetAltitude = &oapiGetAltitude;
    t.oapiGetFocusAltitude = &oapiGetFocusAltitude;
    t.oapiGetTimeAcceleration = &oapiGetTimeAcceleration;
    t.oapiGetEquPos = &oapiGetEquPos;
    t.oapiGetFocusEquPos = &oapiGetFocusEquPos;
    t.oapiCameraAperture = &oapiCameraAperture;
    t.oapiCameraGlobalPos = &oapiCameraGlobalPos;
    t.oapiCameraGlobalDir = &oapiCameraGlobalDir;
    t.oapiCameraTarget = &oapiCameraTarget;
    t.oapiGetGbodyByIndex = &oapiGetGbodyByIndex;
    t.oapiGetGbodyByName = &oapiGetGbodyByName;
    t.oapiGetGlobalPos = &oapiGetGlobalPos;
    t.oapiGetGlobalVel = &oapiGetGlobalVel;
    t.oapiGetObjectCount = &oapiGetObjectCount;
    t.oapiGetObjectByIndex = &oapiGetObjectByIndex;
    t.oapiGetPlanetAtmConstants = &oapiGetPlanetAtmConstants;
    t.oapiGetPlanetAtmParams = &oapiGetPlanetAtmParams;
    t.oapiGetObjectType = &oapiGetObjectType;
    t.oapiGetFocusObject = &oapiGetFocusObject;
    t.oapiGetBaseCount = &oapiGetBaseCount;
    t.oapiGetBaseByIndex = &oapiGetBaseByIndex;
    t.oapiGetSimTime = &oapiGetSimTime;
    t.oapiGetSimMJD = &oapiGetSimMJD;
    t.oapiCameraMode = &oapiCameraMode;
    t.oapiGetRotationMatrix = &oapiGetRotationMatrix;
    t.oapiPlanetHasAtmosphere = &oapiPlanetHasAtmosphere;
    t.oapiGetVesselInterface = &oapiGetVesselInterface;
    t.oapiGetFocusInterface = &oapiGetFocusInterface;
    t.oapiDeleteMesh = &oapiDeleteMesh;
    t.oapiMeshGroupCount = &oapiMeshGroupCount;
    t.oapiCameraInternal = &oapiCameraInternal;
    t.oapiCockpitMode = &oapiCockpitMode;
    t.oapiGetTextureHandle = &oapiGetTextureHandle;
    t.oapiWriteScenario_string = &oapiWriteScenario_string;
    t.oapiReadScenario_nextline = &oapiReadScenario_nextline;
    t.oapiGetDC = &oapiGetDC;
    t.oapiReleaseDC = &oapiReleaseDC;
    t.oapiSetFocusObject = &oapiSetFocusObject;
    t.oapiGetObjectByName = &oapiGetObjectByName;
    t.oapiGetEmptyMass = &oapiGetEmptyMass;
    t.oapiSetTimeAcceleration = &oapiSetTimeAcceleration;
    t.oapiGetVesselCount = &oapiGetVesselCount;
    t.oapiGetVesselByIndex = &oapiGetVesselByIndex;
    t.oapiDeleteVessel = &oapiDeleteVessel;
    t.vesselCreateInFlight = &vesselCreateInFlight;
    t.vesselCreateLanded = &vesselCreateLanded;
    t.vesselGetClassName = &vesselGetClassName;
    // Answers in the vessel's frame. For a position whose largest component is 1.5e11 m, the axes
    // are taken over a step of 2^38, about 2.75e11, and divided by it again.
    t.vesselGetBodyAxes = &vesselGetBodyAxes;
    // Each axis is the image of the point one metre along it from the vessel; the host's own
    // subtraction of the vessel's position turns that point into a direction.
    t.vesselGetGlobalAxes = &vesselGetGlobalAxes;
    // Returns the point by value, where the host's method writes it through a reference; the axis
    // functions above use this same adapter.
    t.vesselGlobal2Local = &vesselGlobal2Local;
    t.vesselLocal2Global = &vesselLocal2Global;
    t.vesselGetSurfaceRef = &vesselGetSurfaceRef;
    t.vesselGetPeDist = &vesselGetPeDist;
    t.vesselGetApDist = &vesselGetApDist;
    t.vesselAddForce = &vesselAddForce;
    t.vesselSetFlightStatus = &vesselSetFlightStatus;
    t.vesselGetHorizonAirspeedVector = &vesselGetHorizonAirspeedVector;
    t.vesselGetPitch = &vesselGetPitch;
    t.vesselGetBank = &vesselGetBank;
    t.vesselGetAOA = &vesselGetAOA;
    t.vesselGetStatusValue = &vesselGetStatusValue;
    t.vesselSetThrusterGroupLevel = &vesselSetThrusterGroupLevel;
    t.vesselGetThrusterGroupLevel = &vesselGetThrusterGroupLevel;
    t.vesselSetControlSurfaceLevel = &vesselSetControlSurfaceLevel;
    t.vesselGetControlSurfaceLevel = &vesselGetControlSurfaceLevel;
    t.vesselSetADCtrlMode = &vesselSetADCtrlMode;
    t.vesselGetArot = &vesselGetArot;
    t.vesselGetVrot = &vesselGetVrot;
    t.vesselGetTouchdownPoints = &vesselGetTouchdownPoints;
    t.vesselSetTouchdownPoints = &vesselSetTouchdownPoints;
    t.vesselGetWheelbrakeLevel = &vesselGetWheelbrakeLevel;
    t.vesselGetShipAirspeedVector = &vesselGetShipAirspeedVector;
    t.vesselGetAngularVel = &vesselGetAngularVel;
    t.vesselGetPMI = &vesselGetPMI;
    t.vesselGetFlightStatus = &vesselGetFlightStatus;
    t.vesselShiftRpos = &vesselShiftRpos;
    t.vesselShiftArot = &vesselShiftArot;
    t.vesselShiftRvel = &vesselShiftRvel;
    t.vesselShiftVrot = &vesselShiftVrot;
    t.vesselSetSize = &vesselSetSize;
    t.vesselGetAirspeed = &vesselGetAirspeed;
    t.oapiMeshMaterial = &oapiMeshMaterial;
    t.oapiCreateAnnotation = &oapiCreateAnnotation;
    t.oapiDelAnnotation = &oapiDelAnnotation;
    t.oapiAnnotationSetPos = &oapiAnnotationSetPos;
    t.oapiAnnotationSetText = &oapiAnnotationSetText;
    t.oapiGetShipAirspeedVector = &oapiGetShipAirspeedVector;
    t.oapiGetFocusAirspeed = &oapiGetFocusAirspeed;
    t.oapiGetFocusShipAirspeedVector = &oapiGetFocusShipAirspeedVector;
    t.oapiCameraTargetDist = &oapiCameraTargetDist;
    t.oapiCameraScaleDist = &oapiCameraScaleDist;
    t.vesselGetCOG_elev = &vesselGetCOG_elev;
    // Takes the body itself and answers in the global frame, so it cannot stand in for
    // vesselGetBodyAxes. Its short pi leaves cos(pi/2) at about 1.6e-15 instead of zero.
    t.bodyGetAxes = &bodyGetAxes;
}
