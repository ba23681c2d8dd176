/*
 * These functions hand their arguments to the VESSEL method of the same purpose and return its
 * answer as it comes, with no range or null checks of their own. Setting the touchdown points is
 * the exception, since it tries the vertex route first and falls back to the plain host call.
 */
#include "vessel_passthrough.h"

#include "touchdown_vertices.h"

OBJHANDLE QX_CDECL vesselGetSurfaceRef(VESSEL* vessel) {
    return vessel->GetSurfaceRef();
}

void QX_CDECL vesselAddForce(VESSEL* vessel, VECTOR3 F, VECTOR3 r) {
    vessel->AddForce(F, r);
}

double QX_CDECL vesselGetPitch(VESSEL* vessel) {
    return vessel->GetPitch();
}

double QX_CDECL vesselGetBank(VESSEL* vessel) {
    return vessel->GetBank();
}

double QX_CDECL vesselGetAOA(VESSEL* vessel) {
    return vessel->GetAOA();
}

// The level is not clamped, so a value outside the host's range reaches the host as given.
void QX_CDECL vesselSetThrusterGroupLevel(VESSEL* vessel, THGROUP_TYPE group, double level) {
    vessel->SetThrusterGroupLevel(group, level);
}

double QX_CDECL vesselGetThrusterGroupLevel(VESSEL* vessel, THGROUP_TYPE group) {
    return vessel->GetThrusterGroupLevel(group);
}

void QX_CDECL vesselSetControlSurfaceLevel(VESSEL* vessel, AIRCTRL_TYPE surface, double level) {
    vessel->SetControlSurfaceLevel(surface, level);
}

double QX_CDECL vesselGetControlSurfaceLevel(VESSEL* vessel, AIRCTRL_TYPE surface) {
    return vessel->GetControlSurfaceLevel(surface);
}

void QX_CDECL vesselSetADCtrlMode(VESSEL* vessel, unsigned mode) {
    vessel->SetADCtrlMode(mode);
}

// The host writes through references made from these pointers, straight into the caller's storage,
// so all three must point to valid vectors.
void QX_CDECL vesselGetTouchdownPoints(VESSEL* vessel, VECTOR3* pt1, VECTOR3* pt2, VECTOR3* pt3) {
    vessel->GetTouchdownPoints(*pt1, *pt2, *pt3);
}

// The points are dereferenced before either route is chosen, so none may be null. A true result
// from the vertex route must end the function, or the three-point call would set the points a
// second time.
void QX_CDECL vesselSetTouchdownPoints(VESSEL* vessel, const VECTOR3* pt1, const VECTOR3* pt2,
                                       const VECTOR3* pt3) {
    // The vertex calls keep the vessel's own vertices and their springs;
    // without them the host has only the three-point call.
    if (setTouchdownVertices(vessel, *pt1, *pt2, *pt3)) return;
    vessel->SetTouchdownPoints(*pt1, *pt2, *pt3);
}

double QX_CDECL vesselGetWheelbrakeLevel(VESSEL* vessel, int which) {
    return vessel->GetWheelbrakeLevel(which);
}

void QX_CDECL vesselSetSize(VESSEL* vessel, double size) {
    vessel->SetSize(size);
}

double QX_CDECL vesselGetAirspeed(VESSEL* vessel) {
    return vessel->GetAirspeed();
}

double QX_CDECL vesselGetCOG_elev(VESSEL* vessel) {
    return vessel->GetCOG_elev();
}
