// The tests' driver, loaded by the test host orbiter.exe: it hands the host
// the stand-in's world, puts the host's plug-in loader behind the
// stand-in's own, and runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hostabi_env.h"
#include "quarrix_host/plugins.h"
#include "starting_threads.h"

HostAbiWorld makeHostAbiWorld();

namespace {

const HostAbiHost* g_host = nullptr;
HostAbiWorld g_world;
qxhost::PluginLoader g_loader;

}  // namespace

const HostAbiHost& testHost() { return *g_host; }

void useHostAbiPluginLoader(bool on) {
    qxhost::setPluginLoader(on ? &g_loader : nullptr);
}

extern "C" {

__declspec(dllexport) const HostAbiWorld* QX_CDECL qxHostAbiAttach(const HostAbiHost* host) {
    if (host == nullptr) return nullptr;
    g_host = host;
    g_world = makeHostAbiWorld();
    g_loader.load = host->loadPlugin;
    g_loader.postStep = host->postStep;
    g_loader.unload = host->unloadPlugin;
    g_loader.preStep = host->preStep;
    qxhost::setPluginLoader(&g_loader);
    return &g_world;
}

__declspec(dllexport) int QX_CDECL qxHostAbiRun() {
    testing::InitGoogleTest(&__argc, __argv);
    const int result = RUN_ALL_TESTS();
    // The test host ends the process next.
    waitForStartingThreads();
    return result;
}

}  // extern "C"
