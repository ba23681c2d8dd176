// The host's value and record types as both modules see them, laid out and
// named as the host has them: on 32-bit Windows every record below has the
// host's size and field offsets, checked at the end of this file, and the
// types spell the host's decorated names (DWORD is unsigned long there,
// VECTOR3 and MATRIX3 are unions, the display handles are the Windows
// handle types).
//
// With QUARRIX_REAL_SDK the host's own SDK headers provide them.
#pragma once

#if defined(QUARRIX_REAL_SDK)
#include <Orbitersdk.h>
// What a display mode's message procedure returns there.
typedef int MFDMSGRESULT;
#else

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
// The Windows SDK's, or in the freestanding host-ABI build our own
// declarations of the few Win32 types and calls the modules use.
#include <windows.h>
#else
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
struct HDC__ {
    int unused;
};
typedef HDC__* HDC;
struct HINSTANCE__ {
    int unused;
};
typedef HINSTANCE__* HINSTANCE;
#endif

// A vector as three doubles, also readable as an array.
union VECTOR3 {
    double data[3];
    struct {
        double x, y, z;
    };
};

// Nine doubles row by row: three VECTOR3 rows.
union MATRIX3 {
    double data[9];
    struct {
        double m11, m12, m13;
        double m21, m22, m23;
        double m31, m32, m33;
    };
};

// A touchdown vertex: its place in the vessel frame, its spring, damping
// and friction coefficients (lateral, and along the vessel's heading).
struct TOUCHDOWNVTX {
    VECTOR3 pos;
    double stiffness;
    double damping;
    double mu;
    double mu_lng;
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

// The result of a display mode's message procedure carries the display
// object's address: the host's int on 32 bits, its LRESULT (pointer wide)
// on 64.
typedef intptr_t MFDMSGRESULT;

struct MFDMODESPEC {
    char* name;
    DWORD key;
    MFDMSGRESULT (*msgproc)(UINT, UINT, WPARAM, LPARAM);
};

// The host reads the menu as packed records: the second entry of an array
// starts at byte 9.
#pragma pack(push, 1)
struct MFDBUTTONMENU {
    const char* line1;
    const char* line2;
    char selchar;
};
#pragma pack(pop)

// The host's layouts, byte for byte, wherever a module meets it: those of
// its 32-bit build, and below those of its 64-bit build (measured from its
// SDK's headers), where every record holding a pointer or a handle grows.
#if defined(_WIN32)
namespace qxhostlayout {
template <typename A, typename B>
struct same {
    static constexpr bool value = false;
};
template <typename A>
struct same<A, A> {
    static constexpr bool value = true;
};
}  // namespace qxhostlayout
// The same in both builds: no pointer in them.
static_assert(sizeof(DWORD) == 4 && qxhostlayout::same<DWORD, unsigned long>::value, "DWORD is unsigned long");
static_assert(sizeof(VECTOR3) == 24 && offsetof(VECTOR3, z) == 16, "VECTOR3");
static_assert(sizeof(MATRIX3) == 72 && offsetof(MATRIX3, m21) == 24 && offsetof(MATRIX3, m33) == 64, "MATRIX3");
static_assert(sizeof(ATMCONST) == 96 && offsetof(ATMCONST, color0) == 72, "ATMCONST");
static_assert(sizeof(ATMPARAM) == 24, "ATMPARAM");
static_assert(sizeof(TOUCHDOWNVTX) == 56 && offsetof(TOUCHDOWNVTX, mu_lng) == 48, "TOUCHDOWNVTX");
static_assert(sizeof(MATERIAL) == 68 && offsetof(MATERIAL, power) == 64, "MATERIAL");
#if defined(_WIN64)
static_assert(qxhostlayout::same<MFDMSGRESULT, LONG_PTR>::value,
              "a display mode's message procedure returns LRESULT (64-bit)");
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8, "a message's parameters hold a pointer");
static_assert(sizeof(VESSELSTATUS) == 504, "VESSELSTATUS size (64-bit)");
static_assert(offsetof(VESSELSTATUS, rvel) == 24 && offsetof(VESSELSTATUS, vrot) == 48 &&
                  offsetof(VESSELSTATUS, arot) == 72 && offsetof(VESSELSTATUS, fuel) == 96 &&
                  offsetof(VESSELSTATUS, eng_main) == 104 && offsetof(VESSELSTATUS, eng_hovr) == 112 &&
                  offsetof(VESSELSTATUS, rbody) == 120 && offsetof(VESSELSTATUS, base) == 128 &&
                  offsetof(VESSELSTATUS, port) == 136 && offsetof(VESSELSTATUS, status) == 140 &&
                  offsetof(VESSELSTATUS, vdata) == 144 && offsetof(VESSELSTATUS, fdata) == 384 &&
                  offsetof(VESSELSTATUS, flag) == 464,
              "VESSELSTATUS fields (64-bit)");
static_assert(sizeof(VESSELSTATUS2) == 208, "VESSELSTATUS2 size (64-bit)");
static_assert(offsetof(VESSELSTATUS2, flag) == 4 && offsetof(VESSELSTATUS2, rbody) == 8 &&
                  offsetof(VESSELSTATUS2, base) == 16 && offsetof(VESSELSTATUS2, port) == 24 &&
                  offsetof(VESSELSTATUS2, status) == 28 && offsetof(VESSELSTATUS2, rpos) == 32 &&
                  offsetof(VESSELSTATUS2, rvel) == 56 && offsetof(VESSELSTATUS2, vrot) == 80 &&
                  offsetof(VESSELSTATUS2, arot) == 104 && offsetof(VESSELSTATUS2, surf_lng) == 128 &&
                  offsetof(VESSELSTATUS2, surf_lat) == 136 && offsetof(VESSELSTATUS2, surf_hdg) == 144 &&
                  offsetof(VESSELSTATUS2, nfuel) == 152 && offsetof(VESSELSTATUS2, fuel) == 160 &&
                  offsetof(VESSELSTATUS2, nthruster) == 168 && offsetof(VESSELSTATUS2, thruster) == 176 &&
                  offsetof(VESSELSTATUS2, ndockinfo) == 184 && offsetof(VESSELSTATUS2, dockinfo) == 192 &&
                  offsetof(VESSELSTATUS2, xpdr) == 200,
              "VESSELSTATUS2 fields (64-bit)");
static_assert(sizeof(MFDMODESPEC) == 24 && offsetof(MFDMODESPEC, key) == 8 && offsetof(MFDMODESPEC, msgproc) == 16,
              "MFDMODESPEC (64-bit)");
static_assert(sizeof(MFDBUTTONMENU) == 17 && offsetof(MFDBUTTONMENU, line2) == 8 &&
                  offsetof(MFDBUTTONMENU, selchar) == 16,
              "MFDBUTTONMENU is packed to 17 bytes (64-bit)");
#else
static_assert(qxhostlayout::same<MFDMSGRESULT, int>::value, "a display mode's message procedure returns int");
static_assert(sizeof(WPARAM) == 4 && sizeof(LPARAM) == 4, "a message's parameters hold a pointer");
static_assert(sizeof(VESSELSTATUS) == 496, "VESSELSTATUS size");
static_assert(offsetof(VESSELSTATUS, rvel) == 24 && offsetof(VESSELSTATUS, vrot) == 48 &&
                  offsetof(VESSELSTATUS, arot) == 72 && offsetof(VESSELSTATUS, fuel) == 96 &&
                  offsetof(VESSELSTATUS, eng_main) == 104 && offsetof(VESSELSTATUS, eng_hovr) == 112 &&
                  offsetof(VESSELSTATUS, rbody) == 120 && offsetof(VESSELSTATUS, base) == 124 &&
                  offsetof(VESSELSTATUS, port) == 128 && offsetof(VESSELSTATUS, status) == 132 &&
                  offsetof(VESSELSTATUS, vdata) == 136 && offsetof(VESSELSTATUS, fdata) == 376 &&
                  offsetof(VESSELSTATUS, flag) == 456,
              "VESSELSTATUS fields");
static_assert(sizeof(VESSELSTATUS2) == 176, "VESSELSTATUS2 size");
static_assert(offsetof(VESSELSTATUS2, flag) == 4 && offsetof(VESSELSTATUS2, rbody) == 8 &&
                  offsetof(VESSELSTATUS2, base) == 12 && offsetof(VESSELSTATUS2, port) == 16 &&
                  offsetof(VESSELSTATUS2, status) == 20 && offsetof(VESSELSTATUS2, rpos) == 24 &&
                  offsetof(VESSELSTATUS2, rvel) == 48 && offsetof(VESSELSTATUS2, vrot) == 72 &&
                  offsetof(VESSELSTATUS2, arot) == 96 && offsetof(VESSELSTATUS2, surf_lng) == 120 &&
                  offsetof(VESSELSTATUS2, surf_lat) == 128 && offsetof(VESSELSTATUS2, surf_hdg) == 136 &&
                  offsetof(VESSELSTATUS2, nfuel) == 144 && offsetof(VESSELSTATUS2, fuel) == 148 &&
                  offsetof(VESSELSTATUS2, nthruster) == 152 && offsetof(VESSELSTATUS2, thruster) == 156 &&
                  offsetof(VESSELSTATUS2, ndockinfo) == 160 && offsetof(VESSELSTATUS2, dockinfo) == 164 &&
                  offsetof(VESSELSTATUS2, xpdr) == 168,
              "VESSELSTATUS2 fields");
static_assert(sizeof(MFDMODESPEC) == 12 && offsetof(MFDMODESPEC, key) == 4 && offsetof(MFDMODESPEC, msgproc) == 8,
              "MFDMODESPEC");
static_assert(sizeof(MFDBUTTONMENU) == 9 && offsetof(MFDBUTTONMENU, line2) == 4 &&
                  offsetof(MFDBUTTONMENU, selchar) == 8,
              "MFDBUTTONMENU is packed to 9 bytes");
#endif
#endif

#endif
