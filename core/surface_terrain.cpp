#include "surface_terrain.h"

namespace {

SurfaceTerrain g_terrain = {nullptr, nullptr};

}  // namespace

void bindSurfaceTerrain(HMODULE collision) {
    clearSurfaceTerrain();
    if (collision == nullptr) return;
    const auto probe = qxGetProc<qxtVSProbeTerrainFn>(collision, "VSProbeTerrain");
    const auto contact = qxGetProc<qxtVSGetContactStateFn>(collision, "VSGetContactState");
    if (probe == nullptr || contact == nullptr) return;
    g_terrain.probe = probe;
    g_terrain.contact = contact;
}

void clearSurfaceTerrain() { g_terrain = SurfaceTerrain{nullptr, nullptr}; }

void setSurfaceTerrain(const SurfaceTerrain& terrain) { g_terrain = terrain; }

const SurfaceTerrain& surfaceTerrain() { return g_terrain; }
