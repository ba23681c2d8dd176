// The Win32 types, constants and calls of the host-ABI build (see README.md).
#pragma once

#include <stddef.h>

// Stays 32 bits in a 64-bit build too, since long does not grow on Windows; pointers must
// therefore go through the pointer-wide types below.
typedef unsigned long DWORD;
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef long LONG;
typedef unsigned int UINT;
// Pointer-wide, as Windows has them: a message's lparam carries a VESSEL*.
#if defined(_WIN64)
typedef unsigned long long UINT_PTR;
typedef long long LONG_PTR;
typedef unsigned long long SIZE_T;
#else
typedef unsigned int UINT_PTR;
typedef long LONG_PTR;
typedef unsigned long SIZE_T;
#endif
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef void* LPVOID;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef char* LPSTR;

// Makes a separate struct for each handle, so that the compiler refuses an HDC where an HWND is
// wanted. The struct is only a tag; the handle is an opaque value and must not be dereferenced.
#define QX_WIN32_HANDLE(name) \
    struct name##__ {         \
        int unused;           \
    };                        \
    typedef name##__* name
QX_WIN32_HANDLE(HINSTANCE);
QX_WIN32_HANDLE(HWND);
QX_WIN32_HANDLE(HDC);
QX_WIN32_HANDLE(HFONT);
QX_WIN32_HANDLE(HPEN);
QX_WIN32_HANDLE(HBITMAP);
#undef QX_WIN32_HANDLE
// The same type as HINSTANCE, so the instance passed to DllMain can be given to GetProcAddress
// without a cast.
typedef HINSTANCE HMODULE;
// As a void pointer it accepts pens, fonts and bitmaps without a cast, but turning one back into
// its own type needs a cast.
typedef void* HGDIOBJ;
// Only a placeholder signature: cast the result to the function's real type and calling convention
// before calling it.
typedef int(__stdcall* FARPROC)();

#define WINAPI __stdcall
#define TRUE 1
#define FALSE 0
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define MB_OK 0x00000000u
#define IDOK 1
#define PAGE_NOACCESS 0x01
#define PAGE_READWRITE 0x04
// A modifier added to another protection, as in 0x104 for a guarded read-write page, so test it as
// a bit.
#define PAGE_GUARD 0x100
#define MEM_COMMIT 0x1000
#define HEAP_ZERO_MEMORY 0x00000008
#define TRANSPARENT 1
#define PS_SOLID 0
typedef DWORD COLORREF;
struct POINT {
    LONG x, y;
};

// VirtualQuery fills this by layout, so the order and widths of the fields must stay. RegionSize
// falls at offset 12 in a 32-bit build and, after padding, at 24 in a 64-bit one.
typedef struct _MEMORY_BASIC_INFORMATION {
    LPVOID BaseAddress;
    LPVOID AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION;

extern "C" {
// kernel32
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(LPCSTR name);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE module);
__declspec(dllimport) HMODULE WINAPI GetModuleHandleA(LPCSTR name);
__declspec(dllimport) HANDLE WINAPI GetProcessHeap(void);
__declspec(dllimport) LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
__declspec(dllimport) BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block);
__declspec(dllimport) SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, const void* block);
__declspec(dllimport) BOOL WINAPI VirtualProtect(LPVOID address, SIZE_T size, DWORD protect, DWORD* old);
// Returns the number of bytes written to info, and zero on failure, when info must not be read.
__declspec(dllimport) SIZE_T WINAPI VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T size);
__declspec(dllimport) void WINAPI ExitProcess(UINT code);
__declspec(dllimport) DWORD WINAPI GetLastError(void);
__declspec(dllimport) LPSTR WINAPI GetCommandLineA(void);
__declspec(dllimport) BOOL WINAPI HeapValidate(HANDLE heap, DWORD flags, const void* block);
// user32
__declspec(dllimport) int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// gdi32
__declspec(dllimport) BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
__declspec(dllimport) HDC WINAPI CreateCompatibleDC(HDC dc);
__declspec(dllimport) BOOL WINAPI DeleteDC(HDC dc);
__declspec(dllimport) COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
__declspec(dllimport) int WINAPI SetBkMode(HDC dc, int mode);
__declspec(dllimport) HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
// Returns the object selected before; put it back before deleting the new one.
__declspec(dllimport) HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
__declspec(dllimport) BOOL WINAPI DeleteObject(HGDIOBJ object);
__declspec(dllimport) BOOL WINAPI MoveToEx(HDC dc, int x, int y, POINT* previous);
__declspec(dllimport) BOOL WINAPI LineTo(HDC dc, int x, int y);
}
