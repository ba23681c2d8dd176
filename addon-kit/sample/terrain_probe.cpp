// QuarrixTerrainProbe: a sample plug-in that uses the Quarrix terrain API.
//
// Each step it shows the focus vessel's clearance above the terrain, the
// slope and the terrain elevation beneath it in the host's debug line (the
// altitude VSGetATL gives instead, from a collision module without the
// second set), and it switches terrain contact off for the vessels its
// configuration names. Without the terrain add-on it says so in the debug
// line and does nothing else.
#include <cstring>
#include <limits>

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
// The second set, where the collision module has it (bound with the first).
qxtTerrainApi2 terrain2;
bool bound2;

void resetState() {
    clearProbeConfig(&config);
    std::memset(disableDone, 0, sizeof disableDone);
    std::memset(&terrain, 0, sizeof terrain);
    bound = false;
    std::memset(&terrain2, 0, sizeof terrain2);
    bound2 = false;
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
    // Probed from the mean radius: the terrain beneath the vessel, however
    // high it flies.
    double elevation = terrain.VSGetElvLoc(focus, lat, lng, 0.0);

    char name[kDebugStringSize] = {};
    oapiGetObjectName(focus, name, kDebugStringSize - 1);
    name[kDebugStringSize - 1] = '\0';

    // With the second set: the clearance above the terrain, which VSGetATL
    // gives only within 5 m of it, and the slope under the vessel.
    qxtContactState contact;
    std::memset(&contact, 0, sizeof contact);
    contact.size = sizeof contact;
    if (bound2 && terrain2.VSGetContactState(focus, &contact) == QXT_OK) {
        char body[kDebugStringSize] = {};
        oapiGetObjectName(oapiGetVesselInterface(focus)->GetSurfaceRef(), body, kDebugStringSize - 1);
        qxtTerrainProbe probe;
        std::memset(&probe, 0, sizeof probe);
        probe.size = sizeof probe;
        const int probed = terrain2.VSProbeTerrain(body, lat, lng, &probe);
        const double slope = probed == QXT_OK ? probe.slope : std::numeric_limits<double>::quiet_NaN();
        formatProbeSlopeLine(line, kDebugStringSize, contact.clearance, slope, elevation, name);
        return;
    }
    formatProbeLine(line, kDebugStringSize, terrain.VSGetATL(focus), elevation, name);
}

}  // namespace

extern "C" {

QX_DLLEXPORT void QX_CDECL InitModule(HINSTANCE) {
    resetState();
    readProbeConfig(kConfigPath, &config);
    // When the terrain add-on started first, its vessels can be switched
    // off before its first step moves them.
    bound = qxtBindTerrainApi(&terrain) != 0;
    if (bound) bound2 = qxtBindTerrainApi2(&terrain2) != 0;
    if (bound) disableNamedVessels();
}

QX_DLLEXPORT void QX_CDECL opcPostStep(double, double, double) {
    // The terrain add-on may start after this plug-in: bind on the steps,
    // when every plug-in has started, and retry until it is there.
    if (!bound) {
        bound = qxtBindTerrainApi(&terrain) != 0;
        if (bound) bound2 = qxtBindTerrainApi2(&terrain2) != 0;
    }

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
