// The host's own terrain, and the call the host program answers it with.
#include <cmath>

#include "host_state.h"

namespace qxhost {
namespace detail {

double terrainElevation(OBJHANDLE body, double lng, double lat) {
    const World& w = world();
    if (w.hostTerrain == nullptr) return 0.0;
    const double e = w.hostTerrain(w.hostTerrainContext, body, lng, lat);
    // A NaN or an infinity from the callback counts as level ground, so it can't spread into
    // positions computed from the height.
    return std::isfinite(e) ? e : 0.0;
}

double terrainElevationUnder(OBJHANDLE body, const BodyDesc& b, const VECTOR3& rpos) {
    if (world().hostTerrain == nullptr) return 0.0;
    // In the body's frame y is the polar axis and longitude runs from +x towards +z: q = (0, 0, r)
    // gives longitude pi/2 and latitude 0.
    const VECTOR3 q = tmul(bodyMatrix(b), rpos);
    return terrainElevation(body, std::atan2(q.z, q.x), std::atan2(q.y, std::hypot(q.x, q.z)));
}

}  // namespace detail

void setHostTerrain(HostTerrainFn terrain, void* context) {
    detail::World& w = detail::world();
    w.hostTerrain = terrain;
    w.hostTerrainContext = terrain != nullptr ? context : nullptr;
}

double hostTerrainElevation(OBJHANDLE body, double lng, double lat) {
    // The handle is checked here because terrainElevation passes it on to the callback as it is.
    return detail::body(body) != nullptr ? detail::terrainElevation(body, lng, lat) : 0.0;
}

// Decides only whether qxHostProgramProc hands out the function's address; a direct call works
// either way.
void setElevationCall(bool on) { detail::world().elevationCall = on; }

}  // namespace qxhost

double oapiSurfaceElevation(OBJHANDLE hPlanet, double lng, double lat) {
    QX_COUNT("oapiSurfaceElevation");
    return qxhost::hostTerrainElevation(hPlanet, lng, lat);
}
