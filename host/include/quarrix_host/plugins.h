// The host stand-in's plug-in loader: loads plug-in modules as the host
// does, calls InitModule once, opcPostStep after every world step, and
// ExitModule before unloading.
//
// Entry points looked up by name, all with the C calling convention:
//   void InitModule(HINSTANCE module)
//   void opcPostStep(double simt, double simdt, double mjd)
//   void ExitModule(HINSTANCE module)
// Each is optional.
#pragma once

#include "quarrix/platform.h"
#include "quarrix_host/world.h"

namespace qxhost {

typedef void(QX_CDECL* PluginInitFn)(HINSTANCE);
typedef void(QX_CDECL* PluginPostStepFn)(double simt, double simdt, double mjd);
typedef void(QX_CDECL* PluginExitFn)(HINSTANCE);

struct PluginInfo {
    int id;
    char path[kNameLength];  // as given to loadPlugin
    HMODULE module;
    bool hasInit, hasPostStep, hasExit;
    bool loaded;             // false once unloaded
};

// A plug-in loader of another binary interface (the host-ABI test host,
// whose orbiter.exe loads, steps and unloads the modules it serves): once
// set, loadPlugin, postStepPlugins and unloadPlugin hand their plug-ins to
// it, and everything else stays as it is. Null sets the stand-in's own back.
struct PluginLoader {
    HMODULE(QX_CDECL* load)(const char* path);  // null when it did not load
    void(QX_CDECL* postStep)(HMODULE module, double simt, double simdt, double mjd);
    bool(QX_CDECL* unload)(HMODULE module);
    void(QX_CDECL* preStep)(HMODULE module, double simt, double simdt, double mjd);
};
QX_HOST_API void setPluginLoader(const PluginLoader* loader);

// Loads a plug-in by path through LoadLibraryA ("modules\\plugin\\X.dll"
// style paths work on every target) and calls its InitModule with the
// library handle. Returns the plug-in's id (0, 1, ... in load order since
// the process started), or -1 when the path is null or too long or the
// library does not load.
QX_HOST_API int loadPlugin(const char* path);
// Calls ExitModule, then FreeLibrary. False for an id not loaded.
QX_HOST_API bool unloadPlugin(int id);
// Unloads every loaded plug-in, the last loaded first.
QX_HOST_API void unloadAllPlugins();
QX_HOST_API int loadedPluginCount();
// Info of a plug-in by id (also of unloaded ones).
QX_HOST_API bool pluginInfo(int id, PluginInfo* out);

// Calls opcPreStep(simt, simdt, mjd) of every loaded plug-in, in load order:
// simt and mjd as they stand before the step, simdt the step to come.
QX_HOST_API void preStepPlugins(double simt, double simdt, double mjd);
// Calls opcPostStep(simt, simdt, mjd) of every loaded plug-in, in load order.
QX_HOST_API void postStepPlugins(double simt, double simdt, double mjd);

// One step as the host makes it: every plug-in's opcPreStep, the world step
// of dt, then every plug-in's opcPostStep with the new simulated time, dt
// and the new MJD, and last the step's end (contact flags and the rest
// test of the dynamic contact model: a vessel landing there is seen landed
// from the next step's opcPreStep on, as in the host).
QX_HOST_API void runStep(double dt);
// runStep n times.
QX_HOST_API void runSteps(int n, double dt);

}  // namespace qxhost
