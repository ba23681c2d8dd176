// The host's oapi functions over the stand-in's world.
#include <cmath>
#include <cstring>

#include "host_state.h"

using namespace qxhost;
using namespace qxhost::detail;

namespace {

VECTOR3 zero() { return vec(0, 0, 0); }

// Null when the focus handle names no vessel, so callers test the result.
VesselRec* focusVessel() { return vessel(world().focus); }

// Velocity of a vessel relative to its body's surface, global orientation.
VECTOR3 airspeedGlobal(const VesselRec& v, const BodyRec& b) { return v.rvel - surfaceVelocity(b.d, v.rpos); }

// The caller receives a writable pointer to shared storage, so the terminator is put back on each
// call in case an earlier caller wrote there.
char* emptyText() {
    static char empty[1] = {0};
    empty[0] = '\0';
    return empty;
}

}  // namespace

// Bodies are looked up before vessels, the order the other functions taking either kind follow. A
// body answers with its radius, a vessel with its own size field, and an unknown handle with 0.
double oapiGetSize(OBJHANDLE h) {
    QX_COUNT("oapiGetSize");
    if (BodyRec* b = body(h)) return b->d.radius;
    if (VesselRec* v = vessel(h)) return v->size;
    return 0.0;
}

double oapiGetMass(OBJHANDLE h) {
    QX_COUNT("oapiGetMass");
    if (BodyRec* b = body(h)) return b->d.mass;
    if (VesselRec* v = vessel(h)) return v->mass;
    return 0.0;
}

void oapiGetObjectName(OBJHANDLE h, char* name, int n) {
    QX_COUNT("oapiGetObjectName");
    // Without room for even a terminator the buffer is left untouched. Otherwise an unknown handle
    // produces an empty name, so the caller does not read stale text.
    if (name == nullptr || n <= 0) return;
    if (BodyRec* b = body(h)) {
        copyText(name, n, b->d.name);
    } else if (VesselRec* v = vessel(h)) {
        copyText(name, n, v->name.c_str());
    } else {
        name[0] = '\0';
    }
}

namespace {

// The vessel forms behind the oapiGet... and oapiGetFocus... functions, so
// each host call is counted once under its own name.
int headingOf(OBJHANDLE h, double* heading) {
    VesselRec* v = vessel(h);
    // The heading is taken relative to the reference body, so a vessel without a known one fails
    // here and the output stays unwritten.
    if (v == nullptr || heading == nullptr || body(v->body) == nullptr) return 0;
    surfacePosition(*v, nullptr, nullptr, heading);
    return 1;
}

// Altitude is the distance from the body's centre less its radius: a distance of 6471000 over a
// radius of 6371000 gives 100000. No terrain enters into it, and a position below the radius gives
// a negative value.
int altitudeOf(OBJHANDLE h, double* alt) {
    VesselRec* v = vessel(h);
    if (v == nullptr || alt == nullptr) return 0;
    BodyRec* b = body(v->body);
    if (b == nullptr) return 0;
    *alt = length(v->rpos) - b->d.radius;
    return 1;
}

int equPosOf(OBJHANDLE h, double* lng, double* lat, double* rad) {
    VesselRec* v = vessel(h);
    if (v == nullptr || body(v->body) == nullptr) return 0;
    // The argument order changes here: this function takes longitude first, relativeToEqu takes
    // latitude first. Swapping them would compile silently, as both are double pointers.
    return relativeToEqu(v->body, v->rpos, lat, lng, rad) ? 1 : 0;
}

// Takes the velocity relative to the turning surface in global axes, then applies the transposed
// attitude matrix to express it in the ship's own axes. Output is written only when the vessel,
// its body and the pointer all exist.
int shipAirspeedOf(OBJHANDLE h, VECTOR3* speedvec) {
    VesselRec* v = vessel(h);
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr || speedvec == nullptr) return 0;
    *speedvec = tmul(v->rot, airspeedGlobal(*v, *b));
    return 1;
}

}  // namespace

int oapiGetHeading(OBJHANDLE h, double* heading) {
    QX_COUNT("oapiGetHeading");
    return headingOf(h, heading);
}

int oapiGetFocusHeading(double* heading) {
    QX_COUNT("oapiGetFocusHeading");
    return headingOf(world().focus, heading);
}

int oapiGetAltitude(OBJHANDLE h, double* alt) {
    QX_COUNT("oapiGetAltitude");
    return altitudeOf(h, alt);
}

int oapiGetFocusAltitude(double* alt) {
    QX_COUNT("oapiGetFocusAltitude");
    return altitudeOf(world().focus, alt);
}

double oapiGetTimeAcceleration() {
    QX_COUNT("oapiGetTimeAcceleration");
    return world().warp;
}

int oapiGetEquPos(OBJHANDLE h, double* lng, double* lat, double* rad) {
    QX_COUNT("oapiGetEquPos");
    return equPosOf(h, lng, lat, rad);
}

int oapiGetFocusEquPos(double* lng, double* lat, double* rad) {
    QX_COUNT("oapiGetFocusEquPos");
    return equPosOf(world().focus, lng, lat, rad);
}

double oapiCameraAperture() {
    QX_COUNT("oapiCameraAperture");
    return world().cam.aperture;
}

void oapiCameraGlobalPos(VECTOR3* gpos) {
    QX_COUNT("oapiCameraGlobalPos");
    if (gpos == nullptr) return;
    // The camera sits behind its target, against the viewing direction. With the target at the
    // origin, direction (0, 0, 1) and distance 50, the position is (0, 0, -50). A target that
    // names neither a body nor a vessel counts as the origin.
    const CameraState& c = world().cam;
    VECTOR3 target = zero();
    if (BodyRec* b = body(c.target)) target = b->d.gpos;
    if (VesselRec* v = vessel(c.target)) target = vesselGlobalPosition(*v);
    *gpos = target - c.direction * c.distance;
}

void oapiCameraGlobalDir(VECTOR3* gdir) {
    QX_COUNT("oapiCameraGlobalDir");
    if (gdir) *gdir = world().cam.direction;
}

OBJHANDLE oapiCameraTarget() {
    QX_COUNT("oapiCameraTarget");
    return world().cam.target;
}

OBJHANDLE oapiGetGbodyByIndex(int index) {
    QX_COUNT("oapiGetGbodyByIndex");
    return bodyAt(index);
}

OBJHANDLE oapiGetGbodyByName(char* name) {
    QX_COUNT("oapiGetGbodyByName");
    return findBody(name);
}

void oapiGetGlobalPos(OBJHANDLE h, VECTOR3* pos) {
    QX_COUNT("oapiGetGlobalPos");
    if (pos == nullptr) return;
    if (BodyRec* b = body(h)) {
        *pos = b->d.gpos;
    } else if (VesselRec* v = vessel(h)) {
        *pos = vesselGlobalPosition(*v);
    } else {
        *pos = zero();
    }
}

void oapiGetGlobalVel(OBJHANDLE h, VECTOR3* vel) {
    QX_COUNT("oapiGetGlobalVel");
    if (vel == nullptr) return;
    if (BodyRec* b = body(h)) {
        *vel = b->d.gvel;
    } else if (VesselRec* v = vessel(h)) {
        // A vessel's stored velocity is relative to its reference body, so the body's own global
        // velocity is added. Without a known body the relative value is returned as it is.
        BodyRec* vb = body(v->body);
        *vel = vb ? vb->d.gvel + v->rvel : v->rvel;
    } else {
        *vel = zero();
    }
}

DWORD oapiGetObjectCount() {
    QX_COUNT("oapiGetObjectCount");
    return static_cast<unsigned>(world().bodies.size() + world().vessels.size());
}

// One index runs over the bodies first and then the vessels, matching the total from
// oapiGetObjectCount. With 3 bodies, index 4 becomes vessel index 1. Adding a body therefore
// shifts the index of each vessel.
OBJHANDLE oapiGetObjectByIndex(int index) {
    QX_COUNT("oapiGetObjectByIndex");
    const int nb = bodyCount();
    if (index < nb) return bodyAt(index);
    return vesselAt(index - nb);
}

const ATMCONST* oapiGetPlanetAtmConstants(OBJHANDLE) {
    QX_COUNT("oapiGetPlanetAtmConstants");
    return nullptr;  // no body of the stand-in has an atmosphere
}

void oapiGetPlanetAtmParams(OBJHANDLE, double, ATMPARAM* prm) {
    QX_COUNT("oapiGetPlanetAtmParams");
    // Zeros are written so that a caller who ignores the missing atmosphere still reads defined
    // values.
    if (prm) *prm = ATMPARAM{0.0, 0.0, 0.0};
}

int oapiGetObjectType(OBJHANDLE h) {
    QX_COUNT("oapiGetObjectType");
    if (body(h)) return kObjTypePlanet;
    if (vessel(h)) return kObjTypeVessel;
    return kObjTypeInvalid;
}

OBJHANDLE oapiGetFocusObject() {
    QX_COUNT("oapiGetFocusObject");
    return world().focus;
}

DWORD oapiGetBaseCount(OBJHANDLE) {
    QX_COUNT("oapiGetBaseCount");
    return 0;
}

OBJHANDLE oapiGetBaseByIndex(OBJHANDLE, int) {
    QX_COUNT("oapiGetBaseByIndex");
    return nullptr;
}

double oapiGetSimTime() {
    QX_COUNT("oapiGetSimTime");
    return world().simt;
}

double oapiGetSimMJD() {
    QX_COUNT("oapiGetSimMJD");
    return world().mjd;
}

int oapiCameraMode() {
    QX_COUNT("oapiCameraMode");
    return world().cam.mode;
}

// An unknown handle yields the identity, so the caller can go on multiplying with the result.
void oapiGetRotationMatrix(OBJHANDLE h, MATRIX3* m) {
    QX_COUNT("oapiGetRotationMatrix");
    if (m == nullptr) return;
    if (BodyRec* b = body(h)) {
        *m = bodyMatrix(b->d);
    } else if (VesselRec* v = vessel(h)) {
        *m = v->rot;
    } else {
        *m = identity();
    }
}

bool oapiPlanetHasAtmosphere(OBJHANDLE) {
    QX_COUNT("oapiPlanetHasAtmosphere");
    return false;
}

// The vessel record keeps ownership of the interface; callers borrow the pointer and must not
// delete it.
VESSEL* oapiGetVesselInterface(OBJHANDLE h) {
    QX_COUNT("oapiGetVesselInterface");
    VesselRec* v = vessel(h);
    return v ? v->iface.get() : nullptr;
}

VESSEL* oapiGetFocusInterface() {
    QX_COUNT("oapiGetFocusInterface");
    VesselRec* v = focusVessel();
    return v ? v->iface.get() : nullptr;
}

void oapiDeleteMesh(MESHHANDLE) { QX_COUNT("oapiDeleteMesh"); }

DWORD oapiMeshGroupCount(MESHHANDLE) {
    QX_COUNT("oapiMeshGroupCount");
    return 0;
}

bool oapiCameraInternal() {
    QX_COUNT("oapiCameraInternal");
    return world().cam.mode == 0;
}

int oapiCockpitMode() {
    QX_COUNT("oapiCockpitMode");
    return world().cam.cockpitMode;
}

SURFHANDLE oapiGetTextureHandle(MESHHANDLE, DWORD) {
    QX_COUNT("oapiGetTextureHandle");
    return nullptr;
}

void oapiWriteScenario_string(FILEHANDLE, char*, char*) { QX_COUNT("oapiWriteScenario_string"); }

bool oapiReadScenario_nextline(FILEHANDLE, char*& line) {
    QX_COUNT("oapiReadScenario_nextline");
    // The line is set even though the result is false, so a caller that looks at it before testing
    // the result finds an empty string.
    line = emptyText();
    return false;  // the stand-in has no scenario files
}

HDC oapiGetDC(SURFHANDLE) {
    QX_COUNT("oapiGetDC");
    return nullptr;
}

void oapiReleaseDC(SURFHANDLE, HDC) { QX_COUNT("oapiReleaseDC"); }

OBJHANDLE oapiSetFocusObject(OBJHANDLE h) {
    QX_COUNT("oapiSetFocusObject");
    // Recorded before the handle is checked, so refused requests appear among the calls too.
    CallRec& c = recordCall(CallKind::SetFocusObject);
    c.vessel = h;
    World& w = world();
    if (vessel(h) == nullptr) return w.focus;  // refused: focus stays
    return setFocus(h);
}

OBJHANDLE oapiGetObjectByName(char* name) {
    QX_COUNT("oapiGetObjectByName");
    // A body wins when a body and a vessel share the name.
    OBJHANDLE h = findBody(name);
    return h ? h : findVessel(name);
}

double oapiGetEmptyMass(OBJHANDLE h) {
    QX_COUNT("oapiGetEmptyMass");
    VesselRec* v = vessel(h);
    return v ? v->emptyMass : 0.0;
}

void oapiSetTimeAcceleration(double warp) {
    QX_COUNT("oapiSetTimeAcceleration");
    setTimeAcceleration(warp);
}

DWORD oapiGetVesselCount() {
    QX_COUNT("oapiGetVesselCount");
    return static_cast<unsigned>(world().vessels.size());
}

OBJHANDLE oapiGetVesselByIndex(int index) {
    QX_COUNT("oapiGetVesselByIndex");
    return vesselAt(index);
}

bool oapiDeleteVessel(OBJHANDLE h, OBJHANDLE alternative) {
    QX_COUNT("oapiDeleteVessel");
    // The request is recorded whatever deleteVessel decides; the outcome is only in the return
    // value.
    CallRec& c = recordCall(CallKind::DeleteVessel);
    c.vessel = h;
    return deleteVessel(h, alternative);
}

MATERIAL* oapiMeshMaterial(MESHHANDLE, DWORD) {
    QX_COUNT("oapiMeshMaterial");
    return nullptr;
}

// The note goes into two containers: notes keeps the creation order, and liveNotes tells whether a
// handle is still valid. Both must change together, here and in oapiDelAnnotation.
NOTEHANDLE oapiCreateAnnotation(bool exclusive, double size, const VECTOR3& col) {
    QX_COUNT("oapiCreateAnnotation");
    AnnotationRec* a = newAnnotation();
    a->exclusive = exclusive;
    a->size = size;
    a->colour = col;
    world().notes.push_back(a);
    world().liveNotes.insert(a);
    return a;
}

bool oapiDelAnnotation(NOTEHANDLE h) {
    QX_COUNT("oapiDelAnnotation");
    World& w = world();
    // Erasing from the set doubles as the validity check: a repeated delete finds nothing and
    // returns false. Only then is the ordered list searched.
    if (h == nullptr || w.liveNotes.erase(h) == 0) return false;
    for (size_t i = 0; i < w.notes.size(); ++i) {
        if (w.notes[i] == h) {
            w.notes.erase(w.notes.begin() + static_cast<long>(i));
            break;
        }
    }
    return true;
}

void oapiAnnotationSetPos(NOTEHANDLE h, double x1, double y1, double x2, double y2) {
    QX_COUNT("oapiAnnotationSetPos");
    // Membership is tested before the cast, so a deleted or foreign handle is ignored without
    // being dereferenced.
    if (h == nullptr || world().liveNotes.count(h) == 0) return;
    AnnotationRec* a = static_cast<AnnotationRec*>(h);
    a->pos[0] = x1;
    a->pos[1] = y1;
    a->pos[2] = x2;
    a->pos[3] = y2;
}

void oapiAnnotationSetText(NOTEHANDLE h, char* note) {
    QX_COUNT("oapiAnnotationSetText");
    if (h == nullptr || world().liveNotes.count(h) == 0) return;
    static_cast<AnnotationRec*>(h)->text = note ? note : "";
}

int oapiGetShipAirspeedVector(OBJHANDLE h, VECTOR3* speedvec) {
    QX_COUNT("oapiGetShipAirspeedVector");
    return shipAirspeedOf(h, speedvec);
}

// Only the magnitude is wanted, and a rotation does not change it, so the turn into ship axes made
// by shipAirspeedOf is left out.
int oapiGetFocusAirspeed(double* airspeed) {
    QX_COUNT("oapiGetFocusAirspeed");
    VesselRec* v = focusVessel();
    BodyRec* b = v ? body(v->body) : nullptr;
    if (b == nullptr || airspeed == nullptr) return 0;
    *airspeed = length(airspeedGlobal(*v, *b));
    return 1;
}

int oapiGetFocusShipAirspeedVector(VECTOR3* speedvec) {
    QX_COUNT("oapiGetFocusShipAirspeedVector");
    return shipAirspeedOf(world().focus, speedvec);
}

double oapiCameraTargetDist() {
    QX_COUNT("oapiCameraTargetDist");
    return world().cam.distance;
}

void oapiCameraScaleDist(double scale) {
    QX_COUNT("oapiCameraScaleDist");
    // The factor is recorded even when it is rejected below. An accepted one multiplies the
    // current distance, so calls accumulate: 100 scaled by 0.5 twice becomes 25.
    CallRec& c = recordCall(CallKind::CameraScaleDist);
    c.value = scale;
    // A factor that is not a positive number would leave no usable distance.
    if (std::isfinite(scale) && scale > 0) world().cam.distance *= scale;
}

char* oapiDebugString() {
    QX_COUNT("oapiDebugString");
    World& w = world();
    // Callers write into this buffer directly, so its last byte is reset before it is handed out
    // again. The plug-in loader later compares the text with what it saw last and records a
    // change.
    w.debug[kDebugStringSize - 1] = '\0';
    return w.debug;
}

// Only bodies carry this value; a vessel or an unknown handle gives 0, which the caller cannot
// tell from a true zero. The two functions below behave the same way.
double oapiGetPlanetObliquity(OBJHANDLE h) {
    QX_COUNT("oapiGetPlanetObliquity");
    BodyRec* b = body(h);
    return b ? b->d.obliquity : 0.0;
}

double oapiGetPlanetTheta(OBJHANDLE h) {
    QX_COUNT("oapiGetPlanetTheta");
    BodyRec* b = body(h);
    return b ? b->d.theta : 0.0;
}

double oapiGetPlanetCurrentRotation(OBJHANDLE h) {
    QX_COUNT("oapiGetPlanetCurrentRotation");
    BodyRec* b = body(h);
    return b ? b->d.rotation : 0.0;
}

OBJHANDLE oapiGetVesselByName(char* name) {
    QX_COUNT("oapiGetVesselByName");
    return findVessel(name);
}

// Records the request, validates it, adds a vessel at rest and then applies the caller's status to
// it. A refusal returns null and leaves the recorded vessel unset, so the record shows whether
// creation succeeded.
OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status) {
    QX_COUNT("oapiCreateVesselEx");
    CallRec& c = recordCall(CallKind::CreateVessel);
    c.text = name ? name : "";
    c.caption = classname ? classname : "";
    // Tells an omitted class apart from an empty one, since both leave the caption empty.
    c.number = classname ? 1 : 0;
    const VESSELSTATUS2* s = static_cast<const VESSELSTATUS2*>(status);
    if (s != nullptr) std::memcpy(&c.status, s, sizeof(VESSELSTATUS2));

    // Refused: no or a taken name, no version-2 record, no reference body.
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= static_cast<size_t>(kNameLength)) return nullptr;
    // The class is optional, but a given one must fit its field with the terminator, like the
    // name.
    if (classname != nullptr && std::strlen(classname) >= static_cast<size_t>(kNameLength)) return nullptr;
    if (findVessel(name) != nullptr || s == nullptr || s->version != 2 || body(s->rbody) == nullptr) return nullptr;

    // The world's defaults supply whatever the arguments do not cover. Position, velocity,
    // attitude and spin are cleared because applyStatus2 works from the caller's record
    // afterwards.
    VesselDesc d = world().creationDefaults;
    copyText(d.name, kNameLength, name);
    d.hasClass = classname != nullptr;
    copyText(d.className, kNameLength, classname);
    d.body = s->rbody;
    d.status = 0;
    d.rpos = vec(0, 0, 0);
    d.rvel = vec(0, 0, 0);
    d.arot = vec(0, 0, 0);
    d.vrot = vec(0, 0, 0);
    OBJHANDLE h = addVessel(d);
    VesselRec* v = vessel(h);
    if (v == nullptr) return nullptr;
    // The vessel already exists when its status is applied, so a rejected status has to remove it
    // again. Otherwise a failed call would leave a vessel behind and its name taken.
    if (!applyStatus2(*v, *s)) {
        deleteVessel(h, nullptr);
        return nullptr;
    }
    c.vessel = h;  // nothing above records a call, so c still refers to this one
    return h;
}

// A mode without a name or a message procedure is not listed and gets id -1, yet the call is still
// recorded with that id.
int oapiRegisterMFDMode(MFDMODESPEC& modeSpec) {
    QX_COUNT("oapiRegisterMFDMode");
    World& w = world();
    ModeRec m;
    std::memset(&m.info, 0, sizeof(m.info));
    m.info.id = -1;
    copyText(m.info.name, kNameLength, modeSpec.name);
    m.info.key = modeSpec.key;
    m.info.msgproc = modeSpec.msgproc;
    if (modeSpec.name != nullptr && modeSpec.msgproc != nullptr) {
        // Ids come from a running counter and not from the position in the list. A refused
        // registration uses none up.
        m.info.id = w.nextModeId++;
        m.info.active = true;
        w.modes.push_back(m);
    }
    CallRec& c = recordCall(CallKind::RegisterMFDMode);
    c.text = m.info.name;
    c.key = modeSpec.key;
    c.number = m.info.id;
    return m.info.id;
}

bool oapiUnregisterMFDMode(int mode) {
    QX_COUNT("oapiUnregisterMFDMode");
    bool found = false;
    // The entry stays in the list with active cleared, so positions seen through mfdModeAt do not
    // shift. Unregistering the same id again finds no active entry and returns false.
    for (ModeRec& m : world().modes) {
        if (m.info.id == mode && m.info.active) {
            m.info.active = false;
            found = true;
        }
    }
    CallRec& c = recordCall(CallKind::UnregisterMFDMode);
    c.number = mode;
    c.value = found ? 1.0 : 0.0;
    return found;
}
