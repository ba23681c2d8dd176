// QuarrixTerrainProbe: a sample plug-in that uses the Quarrix terrain API.
//
// Each step it shows in the host's debug line the focus vessel's clearance
// above the terrain, the slope and the terrain height beneath it, and, from
// a collision module with the third set, the distance to the terrain along
// the vessel's down axis, the ground's speed under it and the relief around
// it (from a module with the first set only, the altitude VSGetATL gives).
// It switches terrain contact off for the vessels its configuration names.
// Without the terrain add-on it says so in the debug line and does nothing
// else.
#include <cmath>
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
// The third set, likewise.
qxtTerrainApi3 terrain3;
bool bound3;

// The radar's range along the vessel's down axis, metres, and the radius of
// the ring of points whose heights give the relief around the vessel.
constexpr double kRadarRange = 10000.0;
constexpr double kReliefRadius = 50.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void resetState() {
    clearProbeConfig(&config);
    std::memset(disableDone, 0, sizeof disableDone);
    std::memset(&terrain, 0, sizeof terrain);
    bound = false;
    std::memset(&terrain2, 0, sizeof terrain2);
    bound2 = false;
    std::memset(&terrain3, 0, sizeof terrain3);
    bound3 = false;
}

void bindAll() {
    bound = qxtBindTerrainApi(&terrain) != 0;
    if (!bound) return;
    bound2 = qxtBindTerrainApi2(&terrain2) != 0;
    bound3 = bound2 && qxtBindTerrainApi3(&terrain3) != 0;
}

// Along the vessel's own down axis (-y): the terrain's distance, +infinity
// where there is none within range, not a number without terrain data.
double radarDistance(OBJHANDLE vessel) {
    qxtRayHit hit;
    std::memset(&hit, 0, sizeof hit);
    hit.size = sizeof hit;
    const VECTOR3 down = {0.0, -1.0, 0.0};
    const int result = terrain3.VSCastTerrainRayFromVessel(vessel, down, kRadarRange, &hit);
    if (result != QXT_OK && result != QXT_PARTIAL_DATA) return kNaN;
    return hit.hit ? hit.distance : std::numeric_limits<double>::infinity();
}

// The ground's eastward speed under the vessel (the body turning under it).
double groundSpeed(const char* body, double lat, double lng) {
    qxtSurfaceVelocity v;
    std::memset(&v, 0, sizeof v);
    v.size = sizeof v;
    const int result = terrain3.VSGetSurfaceVelocity(body, lat, lng, &v);
    return result == QXT_OK || result == QXT_NO_TERRAIN_DATA ? v.east : kNaN;
}

// Highest less lowest terrain at the vessel's point and eight points on a
// ring around it, in one batch of heights.
double relief(const char* body, OBJHANDLE bodyHandle, double lat, double lng) {
    const double radius = oapiGetSize(bodyHandle);
    if (!(radius > 0.0)) return kNaN;
    const double d = kReliefRadius / radius;
    double latlng[18];
    for (int k = 0; k < 9; ++k) {
        const double a = k * 0.78539816339744831;  // eight directions, 45 degrees apart
        const double r = k == 0 ? 0.0 : d;
        latlng[2 * k] = std::fmax(-1.5707963267948966, std::fmin(1.5707963267948966, lat + r * std::cos(a)));
        latlng[2 * k + 1] = lng + r * std::sin(a);
    }
    qxtTerrainProbe points[9];
    std::memset(points, 0, sizeof points);
    points[0].size = sizeof points[0];
    const int result = terrain3.VSProbeTerrainBatch(body, latlng, 9, QXT_BATCH_HEIGHTS_ONLY, points);
    if (result != QXT_OK) return kNaN;
    double lo = points[0].height, hi = points[0].height;
    for (const qxtTerrainProbe& p : points) {
        lo = std::fmin(lo, p.height);
        hi = std::fmax(hi, p.height);
    }
    return hi - lo;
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

    char name[kDebugStringSize] = {};
    oapiGetObjectName(focus, name, kDebugStringSize - 1);
    name[kDebugStringSize - 1] = '\0';

    // With the second set: the clearance above the terrain, which VSGetATL
    // gives only within 5 m of it, and the terrain and slope under the
    // vessel from the probe, which tells missing terrain data from terrain
    // at the mean radius. The probe answers for a vessel whose contact is
    // off too; the clearance is there only when the latest step computed
    // it.
    VESSEL* vessel = oapiGetVesselInterface(focus);
    if (bound2 && vessel != nullptr) {
        qxtContactState contact;
        std::memset(&contact, 0, sizeof contact);
        contact.size = sizeof contact;
        const int state = terrain2.VSGetContactState(focus, &contact);
        const double clearance = state == QXT_OK ? contact.clearance : kNaN;
        const bool contactOff = state == QXT_CONTACT_OFF;

        OBJHANDLE bodyHandle = vessel->GetSurfaceRef();
        char body[kDebugStringSize] = {};
        if (bodyHandle != nullptr) oapiGetObjectName(bodyHandle, body, kDebugStringSize - 1);
        qxtTerrainProbe probe;
        std::memset(&probe, 0, sizeof probe);
        probe.size = sizeof probe;
        const int probed = terrain2.VSProbeTerrain(body, lat, lng, &probe);
        const bool known = probed == QXT_OK || probed == QXT_PARTIAL_DATA;
        const double terrainHeight = known && probe.hasdata ? probe.height : kNaN;
        const double slope = probed == QXT_OK ? probe.slope : kNaN;
        if (!bound3) {
            formatProbeSlopeLine(line, kDebugStringSize, clearance, slope, terrainHeight, name, contactOff);
            return;
        }
        ProbeFigures f;
        f.clearance = clearance;
        f.slope = slope;
        f.terrain = terrainHeight;
        f.radar = radarDistance(focus);
        f.ground = groundSpeed(body, lat, lng);
        f.relief = bodyHandle != nullptr ? relief(body, bodyHandle, lat, lng) : kNaN;
        f.contactOff = contactOff;
        formatProbeFullLine(line, kDebugStringSize, f, name);
        return;
    }
    // The first set only. Probed from the mean radius: the terrain beneath
    // the vessel, however high it flies (0.0 also where there is no terrain
    // data or contact is off: the first set cannot tell).
    const double elevation = terrain.VSGetElvLoc(focus, lat, lng, 0.0);
    formatProbeLine(line, kDebugStringSize, terrain.VSGetATL(focus), elevation, name);
}

}  // namespace

extern "C" {

QX_DLLEXPORT void QX_CDECL InitModule(HINSTANCE) {
    resetState();
    readProbeConfig(kConfigPath, &config);
    // When the terrain add-on started first, its vessels can be switched
    // off before its first step moves them.
    bindAll();
    if (bound) disableNamedVessels();
}

QX_DLLEXPORT void QX_CDECL opcPostStep(double, double, double) {
    // The terrain add-on may start after this plug-in: bind on the steps,
    // when every plug-in has started, and retry until it is there.
    if (!bound) bindAll();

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
