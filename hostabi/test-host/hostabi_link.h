// What the test host orbiter.exe (built in the host's binary interface) and
// the tests' driver (a MinGW-built DLL over the host stand-in's world) hand
// each other: two tables of plain C functions, the only place where the two
// compilers meet. The world's table lets orbiter.exe serve every host
// function and VESSEL method the core imports from the stand-in's world; the
// host's table lets the tests load plug-ins, step them and use their
// display modes as the host does.
#pragma once

#include "orbiter/orbiter_sdk.h"

// Every host function of the declarations, as (result, name, (parameters), (arguments)).
#define QX_HOSTABI_FUNCTIONS(X) \
    X(double, oapiGetSize, (OBJHANDLE hObj), (hObj)) \
    X(double, oapiGetMass, (OBJHANDLE hObj), (hObj)) \
    X(void, oapiGetObjectName, (OBJHANDLE hObj, char* name, int n), (hObj, name, n)) \
    X(int, oapiGetHeading, (OBJHANDLE hVessel, double* heading), (hVessel, heading)) \
    X(int, oapiGetFocusHeading, (double* heading), (heading)) \
    X(int, oapiGetAltitude, (OBJHANDLE hVessel, double* alt), (hVessel, alt)) \
    X(int, oapiGetFocusAltitude, (double* alt), (alt)) \
    X(double, oapiGetTimeAcceleration, (), ()) \
    X(int, oapiGetEquPos, (OBJHANDLE hVessel, double* lng, double* lat, double* rad), (hVessel, lng, lat, rad)) \
    X(int, oapiGetFocusEquPos, (double* lng, double* lat, double* rad), (lng, lat, rad)) \
    X(double, oapiCameraAperture, (), ()) \
    X(void, oapiCameraGlobalPos, (VECTOR3* gpos), (gpos)) \
    X(void, oapiCameraGlobalDir, (VECTOR3* gdir), (gdir)) \
    X(OBJHANDLE, oapiCameraTarget, (), ()) \
    X(OBJHANDLE, oapiGetGbodyByIndex, (int index), (index)) \
    X(OBJHANDLE, oapiGetGbodyByName, (char* name), (name)) \
    X(void, oapiGetGlobalPos, (OBJHANDLE hObj, VECTOR3* pos), (hObj, pos)) \
    X(void, oapiGetGlobalVel, (OBJHANDLE hObj, VECTOR3* vel), (hObj, vel)) \
    X(DWORD, oapiGetObjectCount, (), ()) \
    X(OBJHANDLE, oapiGetObjectByIndex, (int index), (index)) \
    X(const ATMCONST*, oapiGetPlanetAtmConstants, (OBJHANDLE hPlanet), (hPlanet)) \
    X(void, oapiGetPlanetAtmParams, (OBJHANDLE hPlanet, double rad, ATMPARAM* prm), (hPlanet, rad, prm)) \
    X(int, oapiGetObjectType, (OBJHANDLE hObj), (hObj)) \
    X(OBJHANDLE, oapiGetFocusObject, (), ()) \
    X(DWORD, oapiGetBaseCount, (OBJHANDLE hPlanet), (hPlanet)) \
    X(OBJHANDLE, oapiGetBaseByIndex, (OBJHANDLE hPlanet, int index), (hPlanet, index)) \
    X(double, oapiGetSimTime, (), ()) \
    X(double, oapiGetSimMJD, (), ()) \
    X(int, oapiCameraMode, (), ()) \
    X(void, oapiGetRotationMatrix, (OBJHANDLE hObj, MATRIX3* mat), (hObj, mat)) \
    X(bool, oapiPlanetHasAtmosphere, (OBJHANDLE hPlanet), (hPlanet)) \
    X(void, oapiDeleteMesh, (MESHHANDLE hMesh), (hMesh)) \
    X(DWORD, oapiMeshGroupCount, (MESHHANDLE hMesh), (hMesh)) \
    X(bool, oapiCameraInternal, (), ()) \
    X(int, oapiCockpitMode, (), ()) \
    X(SURFHANDLE, oapiGetTextureHandle, (MESHHANDLE hMesh, DWORD texidx), (hMesh, texidx)) \
    X(void, oapiWriteScenario_string, (FILEHANDLE scn, char* item, char* string), (scn, item, string)) \
    X(bool, oapiReadScenario_nextline, (FILEHANDLE scn, char*& line), (scn, line)) \
    X(HDC, oapiGetDC, (SURFHANDLE surf), (surf)) \
    X(void, oapiReleaseDC, (SURFHANDLE surf, HDC hDC), (surf, hDC)) \
    X(OBJHANDLE, oapiSetFocusObject, (OBJHANDLE hVessel), (hVessel)) \
    X(OBJHANDLE, oapiGetObjectByName, (char* name), (name)) \
    X(double, oapiGetEmptyMass, (OBJHANDLE hVessel), (hVessel)) \
    X(void, oapiSetTimeAcceleration, (double warp), (warp)) \
    X(DWORD, oapiGetVesselCount, (), ()) \
    X(OBJHANDLE, oapiGetVesselByIndex, (int index), (index)) \
    X(bool, oapiDeleteVessel, (OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget), (hVessel, hAlternativeCameraTarget)) \
    X(MATERIAL*, oapiMeshMaterial, (MESHHANDLE hMesh, DWORD idx), (hMesh, idx)) \
    X(NOTEHANDLE, oapiCreateAnnotation, (bool exclusive, double size, const VECTOR3& col), (exclusive, size, col)) \
    X(bool, oapiDelAnnotation, (NOTEHANDLE hNote), (hNote)) \
    X(void, oapiAnnotationSetPos, (NOTEHANDLE hNote, double x1, double y1, double x2, double y2), (hNote, x1, y1, x2, y2)) \
    X(void, oapiAnnotationSetText, (NOTEHANDLE hNote, char* note), (hNote, note)) \
    X(int, oapiGetShipAirspeedVector, (OBJHANDLE hVessel, VECTOR3* speedvec), (hVessel, speedvec)) \
    X(int, oapiGetFocusAirspeed, (double* airspeed), (airspeed)) \
    X(int, oapiGetFocusShipAirspeedVector, (VECTOR3* speedvec), (speedvec)) \
    X(double, oapiCameraTargetDist, (), ()) \
    X(void, oapiCameraScaleDist, (double scale), (scale)) \
    X(char*, oapiDebugString, (), ()) \
    X(double, oapiGetPlanetObliquity, (OBJHANDLE hPlanet), (hPlanet)) \
    X(double, oapiGetPlanetTheta, (OBJHANDLE hPlanet), (hPlanet)) \
    X(double, oapiGetPlanetCurrentRotation, (OBJHANDLE hPlanet), (hPlanet)) \
    X(OBJHANDLE, oapiGetVesselByName, (char* name), (name)) \
    X(OBJHANDLE, oapiCreateVesselEx, (const char* name, const char* classname, const void* status), (name, classname, status)) \
    X(int, Date2Int, (char* date), (date)) \
    X(double, oapiSurfaceElevation, (OBJHANDLE hPlanet, double lng, double lat), (hPlanet, lng, lat)) \

// Every VESSEL method, as (result, name, (parameters), (arguments)), and the
// same with the interface first, for plain functions; all const.
// GetHandle and GetSurfaceRef return the host's const handle and are listed apart.
#define QX_HOSTABI_VESSEL_METHODS(X) \
    X(char*, GetName, (), (), (VESSEL* self), (self)) \
    X(char*, GetClassNameA, (), (), (VESSEL* self), (self)) \
    X(void, GetGlobalPos, (VECTOR3& pos), (pos), (VESSEL* self, VECTOR3& pos), (self, pos)) \
    X(void, Global2Local, (const VECTOR3& glob, VECTOR3& loc), (glob, loc), (VESSEL* self, const VECTOR3& glob, VECTOR3& loc), (self, glob, loc)) \
    X(void, Local2Global, (const VECTOR3& loc, VECTOR3& glob), (loc, glob), (VESSEL* self, const VECTOR3& loc, VECTOR3& glob), (self, loc, glob)) \
    X(OBJHANDLE, GetPeDist, (double& pedist), (pedist), (VESSEL* self, double& pedist), (self, pedist)) \
    X(OBJHANDLE, GetApDist, (double& apdist), (apdist), (VESSEL* self, double& apdist), (self, apdist)) \
    X(void, AddForce, (const VECTOR3& F, const VECTOR3& r), (F, r), (VESSEL* self, const VECTOR3& F, const VECTOR3& r), (self, F, r)) \
    X(bool, GetHorizonAirspeedVector, (VECTOR3& v), (v), (VESSEL* self, VECTOR3& v), (self, v)) \
    X(bool, GetShipAirspeedVector, (VECTOR3& v), (v), (VESSEL* self, VECTOR3& v), (self, v)) \
    X(double, GetPitch, (), (), (VESSEL* self), (self)) \
    X(double, GetBank, (), (), (VESSEL* self), (self)) \
    X(double, GetAOA, (), (), (VESSEL* self), (self)) \
    X(double, GetAirspeed, (), (), (VESSEL* self), (self)) \
    X(void, GetStatus, (VESSELSTATUS& status), (status), (VESSEL* self, VESSELSTATUS& status), (self, status)) \
    X(void, GetStatusEx, (void* status), (status), (VESSEL* self, void* status), (self, status)) \
    X(void, DefSetStateEx, (const void* status), (status), (VESSEL* self, const void* status), (self, status)) \
    X(void, SetThrusterGroupLevel, (THGROUP_TYPE thgt, double level), (thgt, level), (VESSEL* self, THGROUP_TYPE thgt, double level), (self, thgt, level)) \
    X(double, GetThrusterGroupLevel, (THGROUP_TYPE thgt), (thgt), (VESSEL* self, THGROUP_TYPE thgt), (self, thgt)) \
    X(void, SetControlSurfaceLevel, (AIRCTRL_TYPE type, double level), (type, level), (VESSEL* self, AIRCTRL_TYPE type, double level), (self, type, level)) \
    X(double, GetControlSurfaceLevel, (AIRCTRL_TYPE type), (type), (VESSEL* self, AIRCTRL_TYPE type), (self, type)) \
    X(void, SetADCtrlMode, (DWORD mode), (mode), (VESSEL* self, DWORD mode), (self, mode)) \
    X(void, GetTouchdownPoints, (VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3), (pt1, pt2, pt3), (VESSEL* self, VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3), (self, pt1, pt2, pt3)) \
    X(void, SetTouchdownPoints, (const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3), (pt1, pt2, pt3), (VESSEL* self, const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3), (self, pt1, pt2, pt3)) \
    X(double, GetWheelbrakeLevel, (int which), (which), (VESSEL* self, int which), (self, which)) \
    X(void, GetAngularVel, (VECTOR3& avel), (avel), (VESSEL* self, VECTOR3& avel), (self, avel)) \
    X(void, GetPMI, (VECTOR3& pmi), (pmi), (VESSEL* self, VECTOR3& pmi), (self, pmi)) \
    X(double, GetSize, (), (), (VESSEL* self), (self)) \
    X(void, SetSize, (double size), (size), (VESSEL* self, double size), (self, size)) \
    X(double, GetCOG_elev, (), (), (VESSEL* self), (self)) \

struct HostAbiWorld {
#define QX_HOSTABI_WORLD_FN(ret, name, params, args) ret(QX_CDECL* name) params;
    QX_HOSTABI_FUNCTIONS(QX_HOSTABI_WORLD_FN)
#undef QX_HOSTABI_WORLD_FN
    // The world's interface of a vessel (the stand-in's VESSEL).
    VESSEL*(QX_CDECL* oapiGetVesselInterface)(OBJHANDLE hVessel);
    VESSEL*(QX_CDECL* oapiGetFocusInterface)();
    int(QX_CDECL* oapiRegisterMFDMode)(MFDMODESPEC& modespec);
    bool(QX_CDECL* oapiUnregisterMFDMode)(int mode);
    // VESSEL methods on the world's interface.
    OBJHANDLE(QX_CDECL* vesselGetHandle)(VESSEL* self);
    OBJHANDLE(QX_CDECL* vesselGetSurfaceRef)(VESSEL* self);
#define QX_HOSTABI_WORLD_METHOD(ret, name, params, args, selfparams, selfargs) ret(QX_CDECL* vessel##name) selfparams;
    QX_HOSTABI_VESSEL_METHODS(QX_HOSTABI_WORLD_METHOD)
#undef QX_HOSTABI_WORLD_METHOD
    // The module announcement and the message box, recorded in the world's
    // call record as the stand-in records its own.
    void(QX_CDECL* InitLib)(HINSTANCE hModule);
    int(QX_CDECL* messageBox)(void* owner, const char* text, const char* caption, unsigned type);
};

// The host's display base, which it writes whole into every display
// object, and where in it the members lie: its 32-bit and 64-bit builds.
#if defined(_WIN64)
constexpr int kMfdBaseBytes = 40;
constexpr int kMfdW = 8, kMfdH = 12, kMfdCw = 16, kMfdCh = 20, kMfdPV = 24, kMfdHost = 32;
#else
constexpr int kMfdBaseBytes = 28;
constexpr int kMfdW = 4, kMfdH = 8, kMfdCw = 12, kMfdCh = 16, kMfdPV = 20, kMfdHost = 24;
#endif

// One display of the test host, as the tests read it back.
struct HostAbiDisplay {
    MFD* object;             // as the mode's message procedure returned it
    unsigned long heapBytes;  // the object's block on the process heap
    int titles;              // calls of MFD::Title
    char title[64];          // the latest title
    int texts;               // TextOutA calls in the latest Update
    char text[16][64];
    int textX[16], textY[16];
    int destroyed;           // MFD::~MFD ran for it
};

struct HostAbiHost {
    // Loads a plug-in as the host does: LoadLibraryA, whose DllMain calls
    // InitLib, which calls its InitModule. Null when it did not load.
    HINSTANCE(QX_CDECL* loadPlugin)(const char* path);
    // The plug-in's opcPostStep, if it has one.
    void(QX_CDECL* postStep)(HINSTANCE module, double simt, double simdt, double mjd);
    // FreeLibrary: DllMain calls ExitModule. False for a module not loaded.
    bool(QX_CDECL* unloadPlugin)(HINSTANCE module);
    // What InitLib saw of a module: 1 when it found InitModule, and the
    // module's GetModuleVersion (0 without one).
    int(QX_CDECL* pluginVersion)(HINSTANCE module, int* hasInit);
    // The host's interface of a vessel, as the core gets it.
    VESSEL*(QX_CDECL* vesselInterface)(OBJHANDLE hVessel);
    // Displays: message 1 to the mode's procedure (size and vessel as the
    // host packs them), the base's 28 bytes filled; then Update through a
    // drawing context of the host, buttons, the menu read as the host reads
    // it (9-byte records) and deletion through the virtual destructor.
    int(QX_CDECL* openDisplay)(int mode, unsigned width, unsigned height, VESSEL* vessel);
    bool(QX_CDECL* displayInfo)(int display, HostAbiDisplay* out);
    void(QX_CDECL* updateDisplay)(int display);
    const char*(QX_CDECL* buttonLabel)(int display, int bt);
    bool(QX_CDECL* consumeButton)(int display, int bt, int event);
    // Up to max entries of the menu: line1, line2 and selchar of each, read
    // at 9-byte strides. Returns the count the display gave.
    int(QX_CDECL* buttonMenu)(int display, const char** line1, const char** line2, char* selchar, int max);
    // The defaults of slots 2, 3 and 7 to 10 as the display answers them:
    // nonzero when any of them did something.
    int(QX_CDECL* defaultVirtuals)(int display);
    bool(QX_CDECL* closeDisplay)(int display);
    // The raw base of a display: its 28 bytes as the host sees them.
    bool(QX_CDECL* displayBase)(int display, unsigned char out[kMfdBaseBytes]);
    // The display's class as the host asks for it: its run-time type record
    // read as the system's runtime reads it (the decorated class name into
    // name), then the host's dynamic_cast to its newer display class MFD2.
    // 1 when it is one, 0 when not, -1 when the object has no record the
    // runtime could read (where the host's cast faults or throws).
    int(QX_CDECL* displayClass)(int display, char* name, int size);
    // The same for a display of the newer class that the test host makes itself.
    int(QX_CDECL* ownNewerDisplayClass)(char* name, int size);
    // The plug-in's opcPreStep, if it has one.
    void(QX_CDECL* preStep)(HINSTANCE module, double simt, double simdt, double mjd);
};

// The driver's entry: orbiter.exe hands it its table and asks for the
// world's; then the tests run and their result is the exit code.
typedef const HostAbiWorld*(QX_CDECL* HostAbiAttachFn)(const HostAbiHost* host);
typedef int(QX_CDECL* HostAbiRunFn)();
