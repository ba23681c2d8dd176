// The collision module's terrain API as the runner calls it: resolved by name
// from the collision module the plug-in has already loaded, as any other
// add-on in the host process would.
#pragma once

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "quarrix/platform.h"

struct TerrainApi {
    HMODULE module = nullptr;
    double(QX_STDCALL* getATL)(OBJHANDLE) = nullptr;
    double(QX_STDCALL* getAbsElvLoc)(const char*, double, double, double) = nullptr;
    void(QX_STDCALL* disableCollisions)(OBJHANDLE) = nullptr;
};

// Binds the exports the runner uses from "modules\collision.dll"; false (and
// nothing held) when the module is not loaded or lacks one of them.
bool bindTerrainApi(TerrainApi* api, const char** missing);
void releaseTerrainApi(TerrainApi* api);
