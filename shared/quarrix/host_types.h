// The host's value and record types as both modules see them.
//
// With QUARRIX_REAL_SDK the host's own SDK headers provide them; otherwise
// these are our own declarations, laid out as the host passes them.
#pragma once

#if defined(QUARRIX_REAL_SDK)
#include <Orbitersdk.h>
#else

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef void* HDC;
typedef void* HINSTANCE;
#endif

struct VECTOR3 {
    double x, y, z;
};

// Nine doubles row by row: three VECTOR3 rows.
struct MATRIX3 {
    double m11, m12, m13;
    double m21, m22, m23;
    double m31, m32, m33;
};

typedef void* OBJHANDLE;
typedef void* MESHHANDLE;
typedef void* SURFHANDLE;
typedef void* FILEHANDLE;
typedef void* NOTEHANDLE;

class VESSEL;

enum THGROUP_TYPE : int32_t {
    THGROUP_MAIN,
    THGROUP_RETRO,
    THGROUP_HOVER,
    THGROUP_USER = 0x40
};

enum AIRCTRL_TYPE : int32_t {
    AIRCTRL_ELEVATOR,
    AIRCTRL_RUDDER,
    AIRCTRL_AILERON,
    AIRCTRL_FLAP,
    AIRCTRL_ELEVATORTRIM,
    AIRCTRL_RUDDERTRIM
};

struct ATMCONST {
    double p0, rho0, R, gamma, C, O2pp, altlimit, radlimit, horizonalt;
    VECTOR3 color0;
};

struct ATMPARAM {
    double T, p, rho;
};

struct COLOUR4 {
    float r, g, b, a;
};

struct MATERIAL {
    COLOUR4 diffuse, ambient, specular, emissive;
    float power;
};

// Version-1 state record. The doubles from vrot on are read by index.
struct VESSELSTATUS {
    VECTOR3 rpos, rvel, vrot, arot;
    double fuel, eng_main, eng_hovr;
    OBJHANDLE rbody, base;
    int port;
    int status;
    VECTOR3 vdata[10];
    double fdata[10];
    DWORD flag[10];
};

// Version-2 state record; this system always uses version 2 and flag 0,
// so the list pointers stay null.
struct VESSELSTATUS2 {
    DWORD version;
    DWORD flag;
    OBJHANDLE rbody;
    OBJHANDLE base;
    int port;
    int status;  // 0 free flight, 1 landed
    VECTOR3 rpos, rvel, vrot, arot;
    double surf_lng, surf_lat, surf_hdg;
    DWORD nfuel;
    void* fuel;
    DWORD nthruster;
    void* thruster;
    DWORD ndockinfo;
    void* dockinfo;
    DWORD xpdr;
};

struct MFDMODESPEC {
    char* name;
    DWORD key;
    // The result carries the display object's address, so it is pointer wide.
    intptr_t (*msgproc)(UINT, UINT, WPARAM, LPARAM);
};

struct MFDBUTTONMENU {
    const char* line1;
    const char* line2;
    char selchar;
};

#endif
