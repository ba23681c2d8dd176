// The few Win32 calls the modules make: LoadLibraryA, GetProcAddress,
// FreeLibrary and MessageBoxA. On Windows they are Win32 itself; elsewhere
// a thin stand-in over the system's dynamic loader.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

typedef void* HMODULE;
typedef void* HWND;
typedef int BOOL;
typedef void (*FARPROC)();

// Loads a library; '\' in the path is read as '/', so the modules' fixed
// relative paths ("modules\collision.dll") work unchanged.
HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned type);

#define MB_OK 0x00000000u
#define IDOK 1

#endif

#if !defined(QUARRIX_REAL_SDK) && !defined(QX_HOST_ABI)
// In the stand-in world the host stand-in shows message boxes: it records
// them in its call record for tests and tools to read, and nothing blocks.
// In the host's binary interface they are the platform's own.
#include "orbiter/orbiter_sdk.h"
QX_HOST_API int qxhostMessageBox(HWND owner, const char* text, const char* caption, unsigned type);
#define QX_MESSAGE_BOX qxhostMessageBox
#else
#define QX_MESSAGE_BOX MessageBoxA
#endif

// Resolves an export by name and casts it to the caller's function type.
template <typename Fn>
inline Fn qxGetProc(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
