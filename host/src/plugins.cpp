// The plug-in loader: InitModule at load, opcPostStep after every step,
// ExitModule and FreeLibrary at unload.
#include <cmath>
#include <cstring>
#include <string>

#include "host_state.h"
#include "quarrix_host/plugins.h"

namespace qxhost {

using namespace detail;

namespace {

struct PluginRec {
    PluginInfo info;
    PluginInitFn init;
    PluginPostStepFn postStep;
    PluginPostStepFn preStep;
    PluginExitFn exit;
    const PluginLoader* loader;  // null: loaded by the stand-in itself
};

// Affects later loads only: each record remembers the loader it came from, and unloading and
// stepping go through that one.
const PluginLoader* g_loader = nullptr;

std::vector<PluginRec>& plugins() {
    static std::vector<PluginRec>* list = new std::vector<PluginRec>();  // outlives static destructors
    return *list;
}

// The pointer leads into a vector, so a load that makes the list grow can invalidate it. Copy what
// is needed before calling into a plug-in.
PluginRec* loaded(int id) {
    auto& list = plugins();
    if (id < 0 || id >= static_cast<int>(list.size()) || !list[static_cast<size_t>(id)].info.loaded) return nullptr;
    return &list[static_cast<size_t>(id)];
}

// A plug-in that changed the debug line leaves a record of the new text.
void noteDebugLine() {
    World& w = world();
    w.debug[kDebugStringSize - 1] = '\0';
    // Only a changed text is recorded; writing the same line at each step leaves a single record.
    if (w.lastDebugSeen == w.debug) return;
    w.lastDebugSeen = w.debug;
    recordCall(CallKind::DebugString).text = w.debug;
}

}  // namespace

void setPluginLoader(const PluginLoader* loader) { g_loader = loader; }

int loadPlugin(const char* path) {
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= static_cast<size_t>(kNameLength)) return -1;
    // The other loader starts the module itself, as its host does.
    HMODULE module = g_loader != nullptr ? g_loader->load(path) : LoadLibraryA(path);
    if (module == nullptr) return -1;
    PluginRec p;
    std::memset(&p.info, 0, sizeof(p.info));
    p.info.id = static_cast<int>(plugins().size());
    copyText(p.info.path, kNameLength, path);
    p.info.module = module;
    p.loader = g_loader;
    p.init = p.loader == nullptr ? qxGetProc<PluginInitFn>(module, "InitModule") : nullptr;
    p.postStep = p.loader == nullptr ? qxGetProc<PluginPostStepFn>(module, "opcPostStep") : nullptr;
    p.preStep = p.loader == nullptr ? qxGetProc<PluginPostStepFn>(module, "opcPreStep") : nullptr;
    p.exit = p.loader == nullptr ? qxGetProc<PluginExitFn>(module, "ExitModule") : nullptr;
    // What the module exports, whoever calls it.
    p.info.hasInit = qxGetProc<PluginInitFn>(module, "InitModule") != nullptr;
    p.info.hasPostStep = qxGetProc<PluginPostStepFn>(module, "opcPostStep") != nullptr;
    p.info.hasExit = qxGetProc<PluginExitFn>(module, "ExitModule") != nullptr;
    p.info.loaded = true;
    plugins().push_back(p);
    const int id = p.info.id;
    if (p.init != nullptr) p.init(reinterpret_cast<HINSTANCE>(module));
    if (p.init != nullptr || p.loader != nullptr) noteDebugLine();
    return id;
}

bool unloadPlugin(int id) {
    PluginRec* p = loaded(id);
    if (p == nullptr) return false;
    // Cleared before any plug-in code runs, so an unload requested from within ExitModule returns
    // false and does not run the exit a second time.
    p->info.loaded = false;
    HMODULE module = p->info.module;
    if (p->loader != nullptr) return p->loader->unload(module);
    PluginExitFn exitFn = p->exit;
    if (exitFn != nullptr) exitFn(reinterpret_cast<HINSTANCE>(module));
    // Must follow the exit call, whose code lives in the module being released.
    FreeLibrary(module);
    return true;
}

void unloadAllPlugins() {
    // Last loaded goes first, so a plug-in is unloaded before those that were there when it
    // arrived.
    for (int id = static_cast<int>(plugins().size()) - 1; id >= 0; --id) unloadPlugin(id);
}

int loadedPluginCount() {
    int n = 0;
    for (const PluginRec& p : plugins()) n += p.info.loaded ? 1 : 0;
    return n;
}

bool pluginInfo(int id, PluginInfo* out) {
    auto& list = plugins();
    if (out == nullptr || id < 0 || id >= static_cast<int>(list.size())) return false;
    *out = list[static_cast<size_t>(id)].info;
    return true;
}

void preStepPlugins(double simt, double simdt, double mjd) {
    for (size_t i = 0; i < plugins().size(); ++i) {
        PluginRec p = plugins()[i];
        if (!p.info.loaded) continue;
        if (p.loader != nullptr) {
            if (p.loader->preStep != nullptr) p.loader->preStep(p.info.module, simt, simdt, mjd);
        } else if (p.preStep != nullptr) {
            p.preStep(simt, simdt, mjd);
        } else {
            continue;
        }
        noteDebugLine();
    }
}

void postStepPlugins(double simt, double simdt, double mjd) {
    // The host's state records taken here count as from before the step.
    struct PostStepPhase {
        PostStepPhase() { world().inPostStep = true; }
        ~PostStepPhase() { world().inPostStep = false; }
    } phase;
    // By index: a plug-in may load another while it is called.
    for (size_t i = 0; i < plugins().size(); ++i) {
        PluginRec p = plugins()[i];
        if (!p.info.loaded) continue;
        if (p.loader != nullptr) {
            p.loader->postStep(p.info.module, simt, simdt, mjd);
        } else if (p.postStep != nullptr) {
            p.postStep(simt, simdt, mjd);
        } else {
            continue;
        }
        noteDebugLine();
    }
}

void runStep(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    preStepPlugins(simTime(), dt, simMJD());
    // The host ends its step (contact flags, the rest test) after the
    // plug-ins' post-step calls.
    stepWorld(dt);
    postStepPlugins(simTime(), lastStepLength(), simMJD());
    endStep();
}

void runSteps(int n, double dt) {
    for (int i = 0; i < n; ++i) runStep(dt);
}

}  // namespace qxhost
