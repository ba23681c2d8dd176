/*
 * Fills a table of function pointers by export name; its module handle owns one library reference,
 * held from a successful bind until release.
 */
#include "terrain_api.h"

bool bindTerrainApi(TerrainApi* api, const char** missing) {
    *api = TerrainApi();
    *missing = "modules\\collision.dll";
    // The same path the plug-in loaded it by: this gives the loaded module.
    HMODULE m = LoadLibraryA("modules\\collision.dll");
    if (m == nullptr) return false;
    // Filled locally so that a failed bind leaves the caller's table empty.
    TerrainApi a;
    a.module = m;
    a.getATL = qxGetProc<decltype(a.getATL)>(m, "VSGetATL");
    a.getAbsElvLoc = qxGetProc<decltype(a.getAbsElvLoc)>(m, "VSGetAbsElvLoc");
    a.disableCollisions = qxGetProc<decltype(a.disableCollisions)>(m, "VSDisableCollisions");
    const struct {
        const void* fn;
        const char* name;
    } needed[] = {{reinterpret_cast<const void*>(a.getATL), "VSGetATL"},
                  {reinterpret_cast<const void*>(a.getAbsElvLoc), "VSGetAbsElvLoc"},
                  {reinterpret_cast<const void*>(a.disableCollisions), "VSDisableCollisions"}};
    for (const auto& n : needed) {
        if (n.fn == nullptr) {
            *missing = n.name;
            // Gives back the reference LoadLibraryA took, since the caller gets no handle to
            // release.
            FreeLibrary(m);
            return false;
        }
    }
    *api = a;
    *missing = "";
    return true;
}

// Clearing the table makes a second call, or one after a failed bind, do nothing.
void releaseTerrainApi(TerrainApi* api) {
    if (api->module != nullptr) FreeLibrary(api->module);
    *api = TerrainApi();
}
