#include "lifecycle.h"

#include <cstdio>

#include "bridge_fill.h"
#include "core_exports.h"
#include "held_state.h"
#include "host_elevation.h"
#include "orbiter/orbiter_sdk.h"
#include "quarrix/bridge_table.h"
#include "quarrix/platform.h"
#include "surface_mfd.h"
#include "surface_terrain.h"
#include "touchdown_vertices.h"

namespace {

typedef void(QX_STDCALL* InitintFn)(const BridgeTable* table);
typedef void(QX_STDCALL* InitextrasFn)(const HostExtras* extras);
typedef void(QX_STDCALL* MaincallFn)(double simt, double simdt, double mjd);
typedef void(QX_STDCALL* ExitintFn)();

const char kCollisionPath[] = "modules\\collision.dll";
const char kErrorTitle[] = "Error!";

// Module state. The table lives in zero-initialised static storage, so its
// null slots stay null without ever being written.
BridgeTable g_table;
int g_mfdMode = 0;
HMODULE g_collision = nullptr;
MaincallFn g_maincall = nullptr;
bool g_collisionStarted = false;
// InitModule ran and ExitModule has not yet: the SDK library's unload entry
// calls ExitModule again after the host did, and that second call must
// neither unregister the mode again nor free the collision module twice.
bool g_running = false;

void showError(const char* text) {
    QX_MESSAGE_BOX(nullptr, text, kErrorTitle, MB_OK);
}

}  // namespace

void LoadCollisionModule(const char* path) {
    g_collision = LoadLibraryA(path);
    if (g_collision == nullptr) {
        char text[512];
        std::snprintf(text, sizeof text, "%s not found. Check installation.", path);
        showError(text);
        return;
    }
    const InitintFn initint = qxGetProc<InitintFn>(g_collision, "initint");
    fillBridgeTable(g_table);
    if (initint != nullptr) {
        initint(&g_table);
        g_collisionStarted = true;
        // The host functions past the table, to a module that takes them;
        // an older one has no initextras and goes on without them.
        const InitextrasFn initextras = qxGetProc<InitextrasFn>(g_collision, "initextras");
        if (initextras != nullptr) {
            HostExtras extras;
            fillHostExtras(extras);
            initextras(&extras);
        }
        // The display's terrain values, from a module that has them.
        bindSurfaceTerrain(g_collision);
    }
}

extern "C" {

QX_DLLEXPORT void QX_CDECL InitModule(HINSTANCE) {
    if (g_running) return;
    g_running = true;
    bindHostVertexCalls();
    bindHostElevation();
    g_mfdMode = registerSurfaceMFDMode();
    LoadCollisionModule(kCollisionPath);
    if (g_collision == nullptr) {
        showError("Collision module Not Found!");
        return;
    }
    g_maincall = qxGetProc<MaincallFn>(g_collision, "maincall");
    if (g_maincall == nullptr) showError("Collision module error");
}

// The state changes the last step asked for, where the host takes them as
// asked: before its next step.
QX_DLLEXPORT void QX_CDECL opcPreStep(double, double, double) {
    if (g_collisionStarted) applyHeldState();
}

QX_DLLEXPORT void QX_CDECL opcPostStep(double simt, double simdt, double mjd) {
    if (!g_collisionStarted || g_maincall == nullptr) return;
    beginHoldingState();
    g_maincall(simt, simdt, mjd);
    endHoldingState();
}

QX_DLLEXPORT void QX_CDECL ExitModule(HINSTANCE) {
    if (!g_running) return;
    g_running = false;
    oapiUnregisterMFDMode(g_mfdMode);
    // After the release no step may reach the unloaded module.
    g_collisionStarted = false;
    g_maincall = nullptr;
    dropHeldState();
    clearSurfaceTerrain();
    if (g_collision != nullptr) {
        // A terrain add-on may hold the collision module past this release,
        // with this module's adapters in its copy of the table: it is told
        // first. A module without exitint is released all the same.
        const ExitintFn exitint = qxGetProc<ExitintFn>(g_collision, "exitint");
        if (exitint != nullptr) exitint();
        FreeLibrary(g_collision);
        g_collision = nullptr;
    }
}

}  // extern "C"
