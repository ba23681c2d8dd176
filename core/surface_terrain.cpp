/*
 * Keeps the one file-wide record of collision-module functions that the display reads; binding,
 * clearing and the test setter replace it whole or in part, and surfaceTerrain() hands it out by
 * reference.
 */
#include "surface_terrain.h"

namespace {

SurfaceTerrain g_terrain = {nullptr, nullptr, true};

}  // namespace

void bindSurfaceTerrain(HMODULE collision) {
    // Emptying the record first means a bind that stops early leaves null pointers, not those of
    // an earlier module.
    clearSurfaceTerrain();
    if (collision == nullptr) return;
    const auto probe = qxGetProc<qxtVSProbeTerrainFn>(collision, "VSProbeTerrain");
    const auto contact = qxGetProc<qxtVSGetContactStateFn>(collision, "VSGetContactState");
    if (probe == nullptr || contact == nullptr) return;
    g_terrain.probe = probe;
    g_terrain.contact = contact;
    const auto version = qxGetProc<qxtVSGetTerrainApiVersionFn>(collision, "VSGetTerrainApiVersion");
    // Version 1 or no version export gives false, version 2 gives true.
    g_terrain.pointData = version != nullptr && version() >= 2;
}

void clearSurfaceTerrain() { g_terrain = SurfaceTerrain{nullptr, nullptr, true}; }

void setSurfaceTerrain(const SurfaceTerrain& terrain) { g_terrain = terrain; }

const SurfaceTerrain& surfaceTerrain() { return g_terrain; }
