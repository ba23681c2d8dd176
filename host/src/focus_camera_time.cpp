// The focus vessel, the camera and simulated time.
#include <cmath>

#include "host_state.h"

namespace qxhost {

using namespace detail;

// Accessors over the shared world() record for the focus, camera and clocks, which stepWorld
// advances.
OBJHANDLE focus() { return world().focus; }

// Null means either that h is no live vessel and nothing changed, or that there was no earlier
// focus.
OBJHANDLE setFocus(OBJHANDLE h) {
    if (vessel(h) == nullptr) return nullptr;
    World& w = world();
    OBJHANDLE previous = w.focus;
    w.focus = h;
    w.cam.target = h;
    return previous;
}

CameraState camera() { return world().cam; }

void setCamera(const CameraState& state) { world().cam = state; }

void setCameraTarget(OBJHANDLE target, double distance) {
    World& w = world();
    w.cam.target = target;
    // A negative or NaN distance keeps the old one, though the target has already changed.
    if (std::isfinite(distance) && distance >= 0) w.cam.distance = distance;
}

double simTime() { return world().simt; }
double simMJD() { return world().mjd; }
double lastStepLength() { return world().lastDt; }

// Leaves mjd alone; only stepWorld moves both together.
void setSimTime(double simt) {
    if (std::isfinite(simt)) world().simt = simt;
}

void setSimMJD(double mjd) {
    if (std::isfinite(mjd)) world().mjd = mjd;
}

double timeAcceleration() { return world().warp; }

// Zero is refused; stepWorld does not scale dt by warp.
void setTimeAcceleration(double warp) {
    if (std::isfinite(warp) && warp > 0) world().warp = warp;
}

}  // namespace qxhost
