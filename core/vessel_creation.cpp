#include "vessel_creation.h"

#include <cstring>

#include "vessel_status.h"

namespace {

// A zeroed version-2 record on the named body; an unknown body name gives a
// null rbody, which goes to the host as it is.
VESSELSTATUS2 freshStatus(char* bodyname) {
    VESSELSTATUS2 vs;
    std::memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.rbody = oapiGetGbodyByName(bodyname);
    return vs;
}

int create(const char* name, const char* classname, const VESSELSTATUS2& vs) {
    return oapiCreateVesselEx(name, classname, &vs) != nullptr ? 1 : 0;
}

}  // namespace

int QX_CDECL vesselCreateInFlight(char* name, char* classname, char* bodyname, VECTOR3 rpos, VECTOR3 rvel,
                                  VECTOR3 arot, VECTOR3 vrot) {
    if (oapiGetVesselByName(name) != nullptr) return 0;
    VESSELSTATUS2 vs = freshStatus(bodyname);
    vs.rpos = rpos;
    vs.rvel = rvel;
    vs.arot = arot;
    vs.vrot = vrot;
    return create(name, classname, vs);
}

int QX_CDECL vesselCreateLanded(char* name, char* classname, char* bodyname, double lat, double lng,
                                double hdg) {
    if (oapiGetVesselByName(name) != nullptr) return 0;
    VESSELSTATUS2 vs = freshStatus(bodyname);
    vs.status = kStatusLanded;
    vs.surf_lat = lat;
    vs.surf_lng = lng;
    vs.surf_hdg = hdg;
    return create(name, classname, vs);
}
