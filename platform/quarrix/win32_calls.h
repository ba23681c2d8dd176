// The few Win32 calls the modules make: LoadLibraryA, GetProcAddress,
// FreeLibrary and MessageBoxA. On Windows they are Win32 itself; elsewhere
// a thin stand-in over the system's dynamic loader. Nothing of the host's
// here: the collision module, which may reach the host only through its
// table, sees this and not quarrix/platform.h.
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

// Resolves an export by name and casts it to the caller's function type.
template <typename Fn>
inline Fn qxGetProc(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
