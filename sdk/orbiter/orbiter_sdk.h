// Our own declarations of the host API that the modules use: the oapi
// functions of the bridge table and of the core module, the VESSEL methods
// behind the core's adapters, the MFD base class and MFD-mode registration.
// The host stand-in (host/) implements them over its small world.
//
// With QUARRIX_REAL_SDK the host's own SDK headers are used instead.
#pragma once

#include <cstddef>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

#if !defined(QUARRIX_REAL_SDK)

#if defined(QX_BUILDING_HOST)
#define QX_HOST_API QX_DLLEXPORT
#else
#define QX_HOST_API QX_DLLIMPORT
#endif

// Host functions stored in the bridge table (slot numbers beside them).
QX_HOST_API double oapiGetSize(OBJHANDLE hObj);                                        // 1
QX_HOST_API double oapiGetMass(OBJHANDLE hObj);                                        // 2
QX_HOST_API void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);                 // 3
QX_HOST_API int oapiGetHeading(OBJHANDLE hVessel, double* heading);                    // 4
QX_HOST_API int oapiGetFocusHeading(double* heading);                                  // 5
QX_HOST_API int oapiGetAltitude(OBJHANDLE hVessel, double* alt);                       // 6
QX_HOST_API int oapiGetFocusAltitude(double* alt);                                     // 7
QX_HOST_API double oapiGetTimeAcceleration();                                          // 8
QX_HOST_API int oapiGetEquPos(OBJHANDLE hVessel, double* lng, double* lat, double* rad);  // 9
QX_HOST_API int oapiGetFocusEquPos(double* lng, double* lat, double* rad);             // 10
QX_HOST_API double oapiCameraAperture();                                               // 11
QX_HOST_API void oapiCameraGlobalPos(VECTOR3* gpos);                                   // 12
QX_HOST_API void oapiCameraGlobalDir(VECTOR3* gdir);                                   // 13
QX_HOST_API OBJHANDLE oapiCameraTarget();                                              // 14
QX_HOST_API OBJHANDLE oapiGetGbodyByIndex(int index);                                  // 15
QX_HOST_API OBJHANDLE oapiGetGbodyByName(char* name);                                  // 16
QX_HOST_API void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);                       // 17
QX_HOST_API void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3* vel);                       // 18
QX_HOST_API DWORD oapiGetObjectCount();                                                // 19
QX_HOST_API OBJHANDLE oapiGetObjectByIndex(int index);                                 // 20
QX_HOST_API const ATMCONST* oapiGetPlanetAtmConstants(OBJHANDLE hPlanet);              // 21
QX_HOST_API void oapiGetPlanetAtmParams(OBJHANDLE hPlanet, double rad, ATMPARAM* prm); // 22
QX_HOST_API int oapiGetObjectType(OBJHANDLE hObj);                                     // 23
QX_HOST_API OBJHANDLE oapiGetFocusObject();                                            // 24
QX_HOST_API DWORD oapiGetBaseCount(OBJHANDLE hPlanet);                                 // 25
QX_HOST_API OBJHANDLE oapiGetBaseByIndex(OBJHANDLE hPlanet, int index);                // 26
QX_HOST_API double oapiGetSimTime();                                                   // 27
QX_HOST_API double oapiGetSimMJD();                                                    // 28
QX_HOST_API int oapiCameraMode();                                                      // 30
QX_HOST_API void oapiGetRotationMatrix(OBJHANDLE hObj, MATRIX3* mat);                  // 31
QX_HOST_API bool oapiPlanetHasAtmosphere(OBJHANDLE hPlanet);                           // 33
QX_HOST_API VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);                         // 35
QX_HOST_API VESSEL* oapiGetFocusInterface();                                           // 36
QX_HOST_API void oapiDeleteMesh(MESHHANDLE hMesh);                                     // 37
QX_HOST_API DWORD oapiMeshGroupCount(MESHHANDLE hMesh);                                // 38
QX_HOST_API bool oapiCameraInternal();                                                 // 41
QX_HOST_API int oapiCockpitMode();                                                     // 42
QX_HOST_API SURFHANDLE oapiGetTextureHandle(MESHHANDLE hMesh, DWORD texidx);           // 43
QX_HOST_API void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string);   // 44
QX_HOST_API bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);               // 45
QX_HOST_API HDC oapiGetDC(SURFHANDLE surf);                                            // 46
QX_HOST_API void oapiReleaseDC(SURFHANDLE surf, HDC hDC);                              // 47
QX_HOST_API OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel);                           // 48
QX_HOST_API OBJHANDLE oapiGetObjectByName(char* name);                                 // 49
QX_HOST_API double oapiGetEmptyMass(OBJHANDLE hVessel);                                // 50
QX_HOST_API void oapiSetTimeAcceleration(double warp);                                 // 51
QX_HOST_API DWORD oapiGetVesselCount();                                                // 52
QX_HOST_API OBJHANDLE oapiGetVesselByIndex(int index);                                 // 53
QX_HOST_API bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget);  // 54
QX_HOST_API MATERIAL* oapiMeshMaterial(MESHHANDLE hMesh, DWORD idx);                   // 99
QX_HOST_API NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col);  // 100
QX_HOST_API bool oapiDelAnnotation(NOTEHANDLE hNote);                                  // 101
QX_HOST_API void oapiAnnotationSetPos(NOTEHANDLE hNote, double x1, double y1, double x2, double y2);  // 102
QX_HOST_API void oapiAnnotationSetText(NOTEHANDLE hNote, char* note);                  // 103
QX_HOST_API int oapiGetShipAirspeedVector(OBJHANDLE hVessel, VECTOR3* speedvec);       // 104
QX_HOST_API int oapiGetFocusAirspeed(double* airspeed);                                // 105
QX_HOST_API int oapiGetFocusShipAirspeedVector(VECTOR3* speedvec);                     // 106
QX_HOST_API double oapiCameraTargetDist();                                             // 107
QX_HOST_API void oapiCameraScaleDist(double scale);                                    // 108

// Further host functions the core module calls itself.
QX_HOST_API char* oapiDebugString();
QX_HOST_API double oapiGetPlanetObliquity(OBJHANDLE hPlanet);
QX_HOST_API double oapiGetPlanetTheta(OBJHANDLE hPlanet);
QX_HOST_API double oapiGetPlanetCurrentRotation(OBJHANDLE hPlanet);
QX_HOST_API OBJHANDLE oapiGetVesselByName(char* name);
QX_HOST_API OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status);
QX_HOST_API int oapiRegisterMFDMode(MFDMODESPEC& modeSpec);
QX_HOST_API bool oapiUnregisterMFDMode(int mode);

// The host's date-stamp conversion ("Apr 25 2006" style) behind
// GetModuleVersion, and the module announcement of the SDK library.
QX_HOST_API int Date2Int(char* date);
QX_HOST_API void InitLib(HINSTANCE hModule);

#if !defined(QX_HOST_ABI)
// Drawing text on a display: length characters of text at (x, y) in the
// display's pixels, on the drawing context the host handed to Update. In the
// host's binary interface displays draw with the platform's text call (Win32
// GDI's TextOutA); the stand-in's drawing contexts are not GDI's, so it
// keeps the text per display instead. Nonzero when the text was taken.
QX_HOST_API int qxTextOut(HDC hDC, int x, int y, const char* text, int length);

// A function of the host program by name, as GetProcAddress on the host's
// executable finds it there: the host builds have such calls that a module
// looks up rather than imports (a host without them still loads it). The
// stand-in is a library of the process, not its program, so it answers
// here instead; null for a name it has not.
QX_HOST_API void* qxHostProgramProc(const char* name);
// The display's other GDI calls, kept the same way: the colour of the text
// drawn after it (GDI's 0x00BBGGRR), giving the one before; a pen of that
// colour and width for the lines drawn after it; the pen moved to (x, y),
// and a line from its place to (x, y), where it is left. Nonzero when taken.
QX_HOST_API unsigned qxSetTextColor(HDC hDC, unsigned colour);
QX_HOST_API int qxSelectPen(HDC hDC, unsigned colour, int width);
QX_HOST_API int qxMoveTo(HDC hDC, int x, int y);
QX_HOST_API int qxLineTo(HDC hDC, int x, int y);
#endif

// The host's own terrain, its later releases only: the elevation above the
// mean radius of hPlanet at lng, lat (radians); 0 everywhere with its
// terrain off. Modules find it at run time (qxHostProgramProc, or the host
// program's exports), never import it: the older hosts lack it.
QX_HOST_API double oapiSurfaceElevation(OBJHANDLE hPlanet, double lng, double lat);

// Length of the host's debug-line buffer, terminator included.
constexpr int kDebugStringSize = 256;

// Classes of the host. Where the host's compiler builds a module, only the
// members the host exports are imported one by one: the MFD's default
// virtual functions below are the module's own code, as in the host's
// header, and a class-wide import would ask the host for them.
#if defined(QX_HOST_ABI)
#define QX_HOST_CLASS
#define QX_HOST_MEMBER QX_HOST_API
#else
#define QX_HOST_CLASS QX_HOST_API
#define QX_HOST_MEMBER
#endif

#if defined(__GNUC__) || defined(__clang__)
// The host returns some handles as const values, which its decorated names
// carry; the qualifier means nothing to callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunused-private-field"
#endif

// A vessel's interface: no virtual functions and no declared destructor, as
// in the host; what it holds is the host's.
class QX_HOST_CLASS VESSEL {
public:
    QX_HOST_MEMBER VESSEL(OBJHANDLE hVessel, int fmodel = 1);

    QX_HOST_MEMBER const OBJHANDLE GetHandle() const;
    QX_HOST_MEMBER char* GetName() const;
    // The host's header declares GetClassName after <windows.h>, whose macro
    // (the host is built without UNICODE) turns it into GetClassNameA, the
    // name the host exports. Declared under that name, so every build asks
    // for it whether or not a windows.h has renamed it.
    QX_HOST_MEMBER char* GetClassNameA() const;
    QX_HOST_MEMBER const OBJHANDLE GetSurfaceRef() const;
    QX_HOST_MEMBER void GetGlobalPos(VECTOR3& pos) const;
    QX_HOST_MEMBER void Global2Local(const VECTOR3& glob, VECTOR3& loc) const;
    QX_HOST_MEMBER void Local2Global(const VECTOR3& loc, VECTOR3& glob) const;
    QX_HOST_MEMBER OBJHANDLE GetPeDist(double& pedist) const;
    QX_HOST_MEMBER OBJHANDLE GetApDist(double& apdist) const;
    QX_HOST_MEMBER void AddForce(const VECTOR3& F, const VECTOR3& r) const;
    QX_HOST_MEMBER bool GetHorizonAirspeedVector(VECTOR3& v) const;
    QX_HOST_MEMBER bool GetShipAirspeedVector(VECTOR3& v) const;
    QX_HOST_MEMBER double GetPitch() const;
    QX_HOST_MEMBER double GetBank() const;
    QX_HOST_MEMBER double GetAOA() const;
    QX_HOST_MEMBER double GetAirspeed() const;
    QX_HOST_MEMBER void GetStatus(VESSELSTATUS& status) const;
    QX_HOST_MEMBER void GetStatusEx(void* status) const;
    QX_HOST_MEMBER void DefSetStateEx(const void* status) const;
    QX_HOST_MEMBER void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const;
    QX_HOST_MEMBER double GetThrusterGroupLevel(THGROUP_TYPE thgt) const;
    QX_HOST_MEMBER void SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const;
    QX_HOST_MEMBER double GetControlSurfaceLevel(AIRCTRL_TYPE type) const;
    QX_HOST_MEMBER void SetADCtrlMode(DWORD mode) const;
    QX_HOST_MEMBER void GetTouchdownPoints(VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3) const;
    QX_HOST_MEMBER void SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const;
#if !defined(QX_HOST_ABI)
    // The vertex calls of the host's later builds. A module looks them up
    // in the host program (touchdown_vertices.h), never imports them.
    QX_HOST_MEMBER DWORD GetTouchdownPointCount() const;
    QX_HOST_MEMBER bool GetTouchdownPoint(TOUCHDOWNVTX& tdvtx, DWORD idx) const;
    QX_HOST_MEMBER void SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) const;
#endif
    QX_HOST_MEMBER double GetWheelbrakeLevel(int which) const;
    QX_HOST_MEMBER void GetAngularVel(VECTOR3& avel) const;
    QX_HOST_MEMBER void GetPMI(VECTOR3& pmi) const;
    QX_HOST_MEMBER double GetSize() const;
    QX_HOST_MEMBER void SetSize(double size) const;
    QX_HOST_MEMBER double GetCOG_elev() const;

private:
    friend struct HostLayoutCheck;
    // The host's own record of the vessel (the stand-in keeps the handle
    // there, the host-ABI test host its world's interface).
    void* hVessel_;
    short fmodel_;
    short version_;
};

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The host's MFD base class; display modes derive from it. Its virtual
// functions in the host's order; all but Update are defined here, as the
// host's header does, and do nothing.
class QX_HOST_CLASS MFD {
public:
    QX_HOST_MEMBER MFD(DWORD w, DWORD h, VESSEL* vessel);
    QX_HOST_MEMBER virtual ~MFD();
    virtual void Update(HDC hDC) = 0;
    virtual bool ConsumeKeyBuffered(DWORD) { return false; }
    virtual bool ConsumeKeyImmediate(char*) { return false; }
    virtual bool ConsumeButton(int, int) { return false; }
    virtual char* ButtonLabel(int) { return nullptr; }
    virtual int ButtonMenu(const MFDBUTTONMENU**) const { return 0; }
    virtual void WriteStatus(FILEHANDLE) const {}
    virtual void ReadStatus(FILEHANDLE) {}
    virtual void StoreStatus() const {}
    virtual void RecallStatus() {}

    // The title line, drawn through the host's record of the display.
    QX_HOST_MEMBER void Title(HDC hDC, const char* title) const;

    DWORD Width() const { return W; }
    DWORD Height() const { return H; }
    VESSEL* Vessel() const { return pV; }

protected:
    DWORD W, H;  // display size in pixels
    int cw, ch;  // width and height of a character of the display font
    VESSEL* pV;

private:
    friend struct HostLayoutCheck;
    void* host_;  // the host's own record of the display
};

// Mouse-event flag of ConsumeButton: the left button going down.
constexpr int PANEL_MOUSE_LBDOWN = 0x01;

#if defined(_WIN32)
// The host writes the whole base into every display object: 28 bytes in
// its 32-bit build, 40 in its 64-bit one (from its SDK's headers).
#if defined(_WIN64)
static_assert(sizeof(VESSEL) == 16, "VESSEL is the host's 16 bytes (64-bit)");
static_assert(sizeof(MFD) == 40, "MFD is the host's 40 bytes (64-bit)");
#else
static_assert(sizeof(VESSEL) == 8, "VESSEL is the host's 8 bytes");
static_assert(sizeof(MFD) == 28, "MFD is the host's 28 bytes");
#endif

// Each member where the host reads and writes it. A friend sees them all;
// offsetof of a class with virtual functions is what both our compilers
// give for this ABI, hence the warning silenced here only.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
struct HostLayoutCheck {
#if defined(_WIN64)
    static_assert(offsetof(MFD, W) == 8, "MFD::W at byte 8 (64-bit)");
    static_assert(offsetof(MFD, H) == 12, "MFD::H at byte 12 (64-bit)");
    static_assert(offsetof(MFD, cw) == 16, "MFD::cw at byte 16 (64-bit)");
    static_assert(offsetof(MFD, ch) == 20, "MFD::ch at byte 20 (64-bit)");
    static_assert(offsetof(MFD, pV) == 24, "MFD::pV at byte 24 (64-bit)");
    static_assert(offsetof(MFD, host_) == 32, "the host's record of the display at byte 32 (64-bit)");
    static_assert(offsetof(VESSEL, hVessel_) == 0, "the host's record of the vessel at byte 0");
    static_assert(offsetof(VESSEL, fmodel_) == 8, "VESSEL's first short at byte 8 (64-bit)");
    static_assert(offsetof(VESSEL, version_) == 10, "VESSEL's second short at byte 10 (64-bit)");
#else
    static_assert(offsetof(MFD, W) == 4, "MFD::W at byte 4");
    static_assert(offsetof(MFD, H) == 8, "MFD::H at byte 8");
    static_assert(offsetof(MFD, cw) == 12, "MFD::cw at byte 12");
    static_assert(offsetof(MFD, ch) == 16, "MFD::ch at byte 16");
    static_assert(offsetof(MFD, pV) == 20, "MFD::pV at byte 20");
    static_assert(offsetof(MFD, host_) == 24, "the host's record of the display at byte 24");
    static_assert(offsetof(VESSEL, hVessel_) == 0, "the host's record of the vessel at byte 0");
    static_assert(offsetof(VESSEL, fmodel_) == 4, "VESSEL's first short at byte 4");
    static_assert(offsetof(VESSEL, version_) == 6, "VESSEL's second short at byte 6");
#endif
};
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

#endif
