// Calling conventions and symbol visibility at the module boundaries.
//
// Bridge-table functions use the platform's C convention; the collision
// module's exports use the Windows standard convention (callee cleans up),
// which only exists on 32-bit Windows. Elsewhere both are the default.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define QX_CDECL __cdecl
#define QX_STDCALL __stdcall
#else
#define QX_CDECL
#define QX_STDCALL
#endif

// The host's member functions called as plain functions taking the object
// first (calls a module looks up in the host program): the member
// convention puts that first argument where the host reads this.
#if defined(_WIN32) && !defined(_WIN64) && (defined(__GNUC__) || defined(__clang__))
#define QX_THISCALL __attribute__((thiscall))
#else
#define QX_THISCALL
#endif

// Exports of a loadable module. On Windows the collision module and the
// providers list their exports in a .def file so that stdcall names stay
// undecorated; the core module and the host stand-in use dllexport.
#if defined(_WIN32)
#define QX_DLLEXPORT __declspec(dllexport)
#define QX_DLLIMPORT __declspec(dllimport)
#define QX_DEF_EXPORT
#else
#define QX_DLLEXPORT __attribute__((visibility("default")))
#define QX_DLLIMPORT
#define QX_DEF_EXPORT __attribute__((visibility("default")))
#endif
