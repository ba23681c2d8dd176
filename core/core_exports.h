// The core module's exports as the host calls them: start, every step, end,
// and the version stamp. All in the C convention of the host's module
// callbacks.
#pragma once

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"

extern "C" {

QX_DLLEXPORT void QX_CDECL InitModule(HINSTANCE hModule);
QX_DLLEXPORT void QX_CDECL opcPreStep(double simt, double simdt, double mjd);
QX_DLLEXPORT void QX_CDECL opcPostStep(double simt, double simdt, double mjd);
QX_DLLEXPORT void QX_CDECL ExitModule(HINSTANCE hModule);

#if !defined(QUARRIX_REAL_SDK)
// With a real host SDK its own library provides this one.
QX_DLLEXPORT int QX_CDECL GetModuleVersion();
#endif
}
