// QuarrixTerrainProbe: a sample plug-in that uses the Quarrix terrain API.
//
// Each step it shows the focus vessel's altitude above the terrain and the
// terrain elevation beneath it in the host's debug line, and it switches
// terrain contact off for the vessels its configuration names. Without the
// terrain add-on it says so in the debug line and does nothing else.
#include <cstring>

#include "orbiter/orbiter_sdk.h"
#include "probe_config.h"
#include "probe_line.h"
#include "quarrix/callconv.h"

// The API then takes the host's own vector type.
#define QXT_VECTOR3 VECTOR3
#include "quarrix/terrain_api.h"

namespace {

#if defined(_WIN32)
const char* const kConfigPath = "modules\\plugin\\QuarrixTerrainProbe.cfg";
#else
const char* const kConfigPath = "modules/plugin/QuarrixTerrainProbe.cfg";
#endif

ProbeConfig config;
bool disableDone[kProbeMaxDisabled];
qxtTerrainApi terrain;
bool bound;

void resetState() {
    clearProbeConfig(&config);
    std::memset(disableDone, 0, sizeof disableDone);
    std::memset(&terrain, 0, sizeof terrain);
    bound = false;
}

// A vessel named in the configuration may appear at any time; each is
// switched off once, when it is first found.
void disableNamedVessels() {
    for (int i = 0; i < config.disableCount && i < kProbeMaxDisabled; ++i) {
        if (disableDone[i]) continue;
        OBJHANDLE vessel = oapiGetVesselByName(config.disable[i]);
        if (vessel == nullptr) continue;
        terrain.VSDisableCollisions(vessel);
        disableDone[i] = true;
    }
}

void showFocusTerrain(char* line) {
    OBJHANDLE focus = oapiGetFocusObject();
    if (focus == nullptr) {
        std::strncpy(line, kProbeNoFocusText, kDebugStringSize - 1);
        line[kDebugStringSize - 1] = '\0';
        return;
    }
    double lng = 0.0, lat = 0.0, rad = 0.0;
    oapiGetEquPos(focus, &lng, &lat, &rad);
    double atl = terrain.VSGetATL(focus);
    // Probed from the mean radius: the terrain beneath the vessel, however
    // high it flies.
    double elevation = terrain.VSGetElvLoc(focus, lat, lng, 0.0);

    char name[kDebugStringSize] = {};
    oapiGetObjectName(focus, name, kDebugStringSize - 1);
    name[kDebugStringSize - 1] = '\0';
    formatProbeLine(line, kDebugStringSize, atl, elevation, name);
}

}  // namespace

extern "C" {

QX_DLLEXPORT void QX_CDECL InitModule(HINSTANCE) {
    resetState();
    readProbeConfig(kConfigPath, &config);
    // When the terrain add-on started first, its vessels can be switched
    // off before its first step moves them.
    bound = qxtBindTerrainApi(&terrain) != 0;
    if (bound) disableNamedVessels();
}

QX_DLLEXPORT void QX_CDECL opcPostStep(double, double, double) {
    // The terrain add-on may start after this plug-in: bind on the steps,
    // when every plug-in has started, and retry until it is there.
    if (!bound) bound = qxtBindTerrainApi(&terrain) != 0;

    char* line = oapiDebugString();
    if (line == nullptr) return;
    if (!bound) {
        std::strncpy(line, kProbeNotInstalledText, kDebugStringSize - 1);
        line[kDebugStringSize - 1] = '\0';
        return;
    }
    disableNamedVessels();
    showFocusTerrain(line);
}

QX_DLLEXPORT void QX_CDECL ExitModule(HINSTANCE) { resetState(); }
}
