// The stand-in's internal world: records behind the handles, module-wide
// state, call counting and recording. Private to the host library.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quarrix_host/world.h"
#include "vec_math.h"

namespace qxhost {
namespace detail {

// alive and generation: a record names an object of this world only while
// it is alive and was made since the last reset.
struct BodyRec {
    BodyDesc d;
    bool alive = false;
    unsigned generation = 0;
};

struct VesselRec {
    bool alive = false;
    unsigned generation = 0;
    std::string name;
    std::string className;
    bool hasClass = false;
    OBJHANDLE body = nullptr;
    int status = 0;
    VECTOR3 rpos{}, rvel{}, vrot{};
    MATRIX3 rot = identity();
    double surfLng = 0, surfLat = 0, surfHdg = 0;
    double compression = 0;  // on springs: how far the vessel sinks below its points' plane, m
    VECTOR3 td[3]{};  // the first three touchdown vertices' places
    // Every touchdown vertex, the first three at td; set through setVertices.
    std::vector<TOUCHDOWNVTX> vertices;
    // A force, a thrust or a change of points since the last step: a landed
    // vessel lifts off at its next step (DefSetStateEx landing it clears it).
    bool forceActive = false;
    double size = 0, cogElev = 0;
    double mass = 0, emptyMass = 0, fuel = 0, engMain = 0, engHovr = 0;
    VECTOR3 pmi{};
    VECTOR3 force{};   // gathered by AddForce since the last step, vessel frame
    VECTOR3 torque{};  // r x F of the same forces
    double thrusterLevel[4]{};  // main, retro, hover, user
    double controlLevel[6]{};
    DWORD adCtrlMode = 0;
    double wheelbrake[2]{};
    DWORD xpdr = 0;
    std::unique_ptr<VESSEL> iface;
    // The host's own contact (ContactModel::Dynamic): the ground contact
    // flag of the last step's end; the rest test under way (since when, and
    // the place in the body's frame and the attitude it started from); the
    // pose a landed vessel keeps in its body's frame.
    bool contact = false;
    bool restTesting = false;
    double restSince = 0;
    VECTOR3 restPos{};
    MATRIX3 restRot = identity();
    VECTOR3 heldPos{};
    MATRIX3 heldRot = identity();
    // A pilot holding this ground speed along the heading (0: none), and
    // the integral part of the pilot's correction.
    double driveSpeed = 0, driveIntegral = 0;
};

// A display's drawing context while it is updated: as GDI's, the text
// colour and the selected pen hold until changed, and lines start where the
// last one ended.
struct DrawingContext {
    unsigned textColour = kMfdHostTextColour;
    unsigned penColour = kMfdHostPenColour;
    int penWidth = 1;
    int x = 0, y = 0;
};

struct ModeRec {
    MfdModeInfo info;
};

struct CallRec {
    CallKind kind;
    OBJHANDLE vessel = nullptr;
    VECTOR3 points[3]{};
    double value = 0;
    int number = 0;
    DWORD key = 0;
    VESSELSTATUS2 status{};
    std::string text;
    std::string caption;
};

struct AnnotationRec {
    bool exclusive = false;
    double size = 0;
    VECTOR3 colour{};
    double pos[4]{};
    std::string text;
};

struct World {
    std::vector<BodyRec*> bodies;      // in index order
    std::vector<VesselRec*> vessels;   // in index order
    std::unordered_map<std::string, VesselRec*> vesselByName;
    std::unordered_set<const void*> liveNotes;
    unsigned generation = 1;  // one more at every reset
    std::vector<AnnotationRec*> notes;

    OBJHANDLE focus = nullptr;
    CameraState cam{};

    double simt = 0, mjd = 51544.5, lastDt = 0, warp = 1;
    ContactModel contactModel = ContactModel::Square;
    bool driving = false;  // some vessel has a drive (setDrive)
    bool vertexCalls = true;  // the host program has the touchdown-vertex calls
    bool elevationCall = true;  // ... and oapiSurfaceElevation
    HostTerrainFn hostTerrain = nullptr;  // the host's own terrain; null: off
    void* hostTerrainContext = nullptr;
    bool inPostStep = false;  // the plug-ins' post-step calls are under way
    char debug[kDebugStringSize] = {};
    std::string lastDebugSeen;

    std::vector<ModeRec> modes;
    int nextModeId = 1;
    std::vector<MFD*> openDisplays;
    std::vector<std::pair<const MFD*, std::string>> titles;
    std::string lastTitle;
    int titleCount = 0;
    // What qxTextOut and qxLineTo drew, per display, the display being
    // updated and its context's text colour, pen and pen place.
    std::vector<std::pair<const MFD*, MfdText>> texts;
    std::vector<std::pair<const MFD*, MfdLine>> lines;
    const MFD* drawing = nullptr;
    DrawingContext context{};

    std::vector<CallRec> calls;
    int callLimit = 100000;
    long long dropped = 0;

    VesselDesc creationDefaults{};
};

World& world();
void initWorld(World& w);

// Records are never freed: a handle handed out stays safe to pass in, also
// after reset; lookups answer null for anything not alive in this world.
// New records are alive and of this world.
BodyRec* newBody();
VesselRec* newVessel();
AnnotationRec* newAnnotation();

BodyRec* body(OBJHANDLE h);
VesselRec* vessel(OBJHANDLE h);

// World rules shared by the API and the oapi functions.
MATRIX3 bodyMatrix(const BodyDesc& b);
double gmOf(const BodyDesc& b);
VECTOR3 vesselGlobalPosition(const VesselRec& v);
VECTOR3 surfaceVelocity(const BodyDesc& b, const VECTOR3& rel);
// Latitude, longitude and heading of a vessel over its body now.
void surfacePosition(const VesselRec& v, double* lat, double* lng, double* hdg);
// The host's attitude, body frame, for a vessel it puts down from its points
// at lat, lng on the heading hdg: upright with +z on the heading, then turned
// by the smallest rotation that takes the points' normal n (vessel frame) to up.
MATRIX3 restingRotation(double lat, double lng, double hdg, const VECTOR3& n);
// Rotation by the angle |w| about the axis w (Rodrigues).
MATRIX3 axisAngle(const VECTOR3& w);
// The host's own terrain at lng, lat of the body; 0 with it off.
double terrainElevation(OBJHANDLE body, double lng, double lat);
// The same under a point rpos relative to the body, global orientation.
double terrainElevationUnder(OBJHANDLE body, const BodyDesc& b, const VECTOR3& rpos);
// Puts a landed vessel down at its surfLat/surfLng/surfHdg on its touchdown plane.
void restLanded(VesselRec& v);
// Applies a VESSELSTATUS2 (version 2); false when it is refused.
bool applyStatus2(VesselRec& v, const VESSELSTATUS2& s);
void fillStatus2(const VesselRec& v, VESSELSTATUS2* s);
void fillStatus1(const VesselRec& v, VESSELSTATUS* s);
void setVesselSize(VesselRec& v, double size);
// The vessel's whole vertex list, its first three places in td.
void setVertices(VesselRec& v, const TOUCHDOWNVTX* list, size_t n);
// Three vertices as the host's three-point call makes them: springs from
// the empty mass, the vessel's friction.
void setThreePoints(VesselRec& v, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3);
// The world's update of a step (time, bodies, vessels), and the end of the
// step that the host makes after its plug-ins' post-step calls (ground
// contact flags and the rest test of the dynamic contact model).
void stepWorld(double dt);
void endStep();
// A force at r (vessel frame) on the vessel for its next step, as AddForce
// gathers it.
void addForce(VesselRec& v, const VECTOR3& F, const VECTOR3& r);

// The host's own ground contact (contact_dynamic.cpp).
// Free flight over a step, on the vessel's touchdown springs near the ground.
void stepOnSprings(VesselRec& v, double dt);
// Contact flag and rest test at the end of a step; lands a vessel at rest.
void endStepOnSprings(VesselRec& v, double simt);
// A landed vessel: carried with its body in the pose it keeps.
void carryLanded(VesselRec& v);
// Keeps the landed vessel's present pose in its body's frame.
void holdPose(VesselRec& v);
// Puts a landed vessel down at surfLat/surfLng/surfHdg from its points as
// the host does for a landed record without an attitude.
void placeFromPoints(VesselRec& v);
// The drive's force for the step to come.
void applyDrive(VesselRec& v, double dt);
bool deleteVessel(OBJHANDLE h, OBJHANDLE alternative);
// Index into VesselRec::thrusterLevel, -1 for a group the stand-in has not.
int thrusterSlot(THGROUP_TYPE g);

// Call record and counters.
CallRec& recordCall(CallKind kind);
long long* counterSlot(const char* name);
void clearCounters();
void copyText(char* dst, int capacity, const char* src);

}  // namespace detail
}  // namespace qxhost

// Counts one call of a host function under its host name.
#define QX_COUNT(name)                                                          \
    do {                                                                        \
        static long long* const qx_counter_ = ::qxhost::detail::counterSlot(name); \
        ++*qx_counter_;                                                         \
    } while (0)
