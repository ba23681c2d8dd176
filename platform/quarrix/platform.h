// The Win32 calls of quarrix/win32_calls.h, and the message box as the core
// and the tools show it: the host stand-in's in the stand-in world, Win32's
// with a real host SDK.
#pragma once

#include "quarrix/win32_calls.h"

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
