// The host stand-in's world, as tests and tools see it: bodies, vessels, a
// camera, the focus vessel, the debug line, registered MFD modes, simulated
// time, and a record of what modules asked of the host.
//
// There is one world per process. Everything here runs on the caller's
// thread; like the real host, the stand-in is not meant to be called from
// two threads at once.
//
// Frames
// - Each body has a rotating body frame whose second axis is the rotation
//   axis. A direction (lat, lng, rad) on the body is
//     X = cos lng cos lat rad,  Y = sin lat rad,  Z = sin lng cos lat rad
//   in that frame, and the body frame turns into the global orientation by
//     B = Ry(theta) Rx(obliquity) Ry(rotation)
//   with Ry(a) rows (cos a, 0, -sin a), (0, 1, 0), (sin a, 0, cos a) and
//   Rx(e) rows (1, 0, 0), (0, cos e, -sin e), (0, sin e, cos e).
// - A vessel's rpos and rvel are relative to its reference body, expressed in
//   the global orientation; its global position is body gpos + rpos.
// - A vessel's orientation is the rotation R from its own frame to the global
//   orientation; Local2Global(p) = gpos + R p, Global2Local(g) = R^T (g - gpos).
//   The Euler angles arot give R = Rx(arot.x) Ry(arot.y) Rz(arot.z) with the
//   right-handed rotations Rx(a) rows (1,0,0), (0,c,-s), (0,s,c);
//   Ry(a) rows (c,0,s), (0,1,0), (-s,0,c); Rz(a) rows (c,-s,0), (s,c,0), (0,0,1).
//   (These vessel rotations are not the body-frame Ry above.)
//
// Ground contact (smooth sphere of the body's mean radius)
// - A vessel rests on the plane of its three touchdown points. A landed vessel
//   is held at (surfLat, surfLng, surfHdg) on its body: turned so that the
//   points' plane is tangent to the sphere there, with the plane at the mean
//   radius, so its centre of gravity (the vessel frame's origin) lies the
//   plane's distance above the mean radius (below it when the plane lies
//   above the origin). It turns with the body; its rvel is the surface's
//   velocity there.
// - Heading: 0 faces north, pi/2 east: the compass angle of the vessel's +z
//   axis on the horizon (of -y where +z stands vertical). As the host puts
//   down a vessel from its points, it is set upright on that heading and
//   then turned by the smallest rotation that takes the touchdown plane's
//   normal to up; that normal is the one on the vessel's own +y side, so
//   points raised above the vessel's origin (as a terrain module sets them
//   in a hollow) hold the origin below the mean radius, upright.
// - A vessel in free flight falls under its body's gravity (semi-implicit
//   Euler). At the end of a step in which a touchdown point has reached the
//   mean radius it lands where it is, keeping its heading.
// - Touchdown points set by SetTouchdownPoints take effect from the next
//   step: the call stores them, and the next step rests the vessel on them.
//   A vessel has a list of touchdown vertices (each with its spring, damping
//   and friction); the three-point call replaces the whole list by three,
//   with springs from the empty mass (1e6 N/m for exactly 1000 kg, else 20
//   per kg), as the host's does; the vertex calls (GetTouchdownPointCount,
//   GetTouchdownPoint, the vertex-array SetTouchdownPoints) keep what they
//   are given. GetTouchdownPoint answers as the host's does: the lateral
//   coefficient in mu_lng, a value of the spring model in mu (1 / (3 k) for
//   the first three, not a number beyond), the longitudinal one not at all.
//   A module finds the vertex calls through qxHostProgramProc,
//   as it finds them in the host program; setVertexCalls(false) stands for
//   an older host without them.
//   SetSize changes the size at once (the camera follows it at once, see
//   below). DefSetStateEx applies the record at once: status 1 with an
//   attitude (arot.x <= 4) puts the vessel down at surf_lat / surf_lng with
//   arot as its attitude in its body's frame and vrot.x as its altitude
//   over the mean radius; without one (arot.x > 4) at surf_lat / surf_lng /
//   surf_hdg on its points; status 0 sets rpos, rvel, arot and vrot in free
//   flight. Handed in during the plug-ins' post-step calls, a state of
//   status 0 lands as the host's does: displaced by its body's global
//   velocity times the step, back along it.
// - GetStatusEx of a landed vessel answers the host's landed meaning: arot
//   its attitude in its body's frame, vrot.x its altitude over the mean
//   radius. Attitude angles are the host's: the rotation matrix of angles
//   (x, y, z) is Rz(z) Ry(y) Rx(x) transposed.
// - A landed vessel lifts off at its next step, with its ground's velocity
//   and no spin, after any nonzero AddForce, any thruster group above 0
//   with fuel, or a change of its touchdown points since the last step; a
//   landing DefSetStateEx cancels what came before it. DefSetStateEx (or
//   setVessel) with status 0 lifts it off at once.
// - On springs (setSprings(true), off after reset): a landed vessel is held
//   as above, then sunk along the radial by the compression of its
//   touchdown springs and tilted a little off square to its points, as a
//   host with springy touchdown holds it. The compression follows the load
//   (mass times the body's gravity at the vessel, over kSpringStiffness for
//   the three points together), relaxing toward it with the time constant
//   kSpringRelaxation from 0 at each landing; the tilt, about the two
//   horizontal axes, is kSpringTilt radians times the sine of 2 pi t over
//   kSpringTiltPeriods (t the simulation time), so it is never square.
// - The host's own contact (setContactModel(ContactModel::Dynamic)): the
//   above holds for landed records, lift-off, state records and points,
//   but a vessel in free flight stands on its touchdown vertices as in the
//   host. Each vertex whose place lies below the mean radius (measured
//   along the radial through it) pushes along the local vertical at the
//   origin with -depth * stiffness - (its ground speed along it) * damping,
//   the depth clamped to 1 m; friction along the vessel's heading (from
//   its first point toward the middle of the other two, on the horizon)
//   with mu_lng (the first three vertices; wheel brakes mix mu in for the
//   second and third) and across it with mu, of a load of stiffness times
//   the depth up to 0.1 m, times sqrt(0.1 |slip|) below 10 m/s of slip,
//   against the slip; each friction total no more than stops the origin's
//   slip in one sub-step; the contact torque turning the vessel by at most
//   10 degrees per sub-step; spin at most 100 pi rad/s. Vertices count only
//   while the origin lies within twice the size over the mean radius and
//   within 10 km of it. A step in contact at its start takes 10 sub-steps
//   (else one per 0.1 s, at most 10); one that finds contact is done again
//   with contact, its descent first slowed to 0.1 m per sub-step (the
//   ground speed scaled with it). The stand-in integrates each sub-step with
//   classic Runge-Kutta, split further where the springs need it to stay
//   stable (the host: eighth order); a rest is the same equilibrium
//   whatever integrates to it. Where a step is too long for the springs to
//   be followed that way (more than 4096 parts per sub-step), a vessel
//   meeting the ground is put down at once where it meets it, as a landed
//   record without an attitude (below). At the end of a step (after the plug-ins'
//   post-step calls) the contact flag is set when a vertex lies below the
//   horizon plane at the mean radius (origin within twice the size); with
//   contact and no thruster engaged a rest test starts: from 0.1 s on,
//   each step compares the vessel's place in its body's frame and its
//   attitude with those at the test's start, and starts it anew when the
//   squared distance over the time exceeds 1e-4 m^2/s or the angle between
//   the attitudes' quaternion vector parts over the time exceeds 1e-4
//   rad/s; after 5 s the vessel lands where it is, in the pose it has (a
//   little sunk and tilted), heading the compass angle of its +z on the
//   horizon. Landed, it keeps that pose in its body's frame, its points not
//   looked at. A landed record without an attitude puts it down on its
//   first three points compressed by its weight (the host's equilibrium
//   compressions), turned from upright on its heading by the smallest
//   rotation that takes their normal to the vertical. Torques and spin use
//   the vessel's moments of inertia per unit mass (pmi).
//
// Camera: the camera looks at a target object from a distance. When the size
// of the target vessel changes from s0 to s1, the distance is multiplied by
// s1 / s0 at once, as the host does; oapiCameraScaleDist multiplies it too.
#pragma once

#include <cstdint>
#include <vector>

#include "orbiter/orbiter_sdk.h"

namespace qxhost {

constexpr int kNameLength = 256;   // names, terminator included
constexpr int kTextLength = 1024;  // message-box texts, terminator included

// What oapiGetObjectType answers.
constexpr int kObjTypeInvalid = 0;
constexpr int kObjTypePlanet = 4;
constexpr int kObjTypeVessel = 10;

// Gravitational constant used when a body gives its mass but no GM.
constexpr double kGravitationalConstant = 6.67259e-11;

// Touchdown on springs (see the top of the file).
constexpr double kSpringStiffness = 3.3e4;    // N/m, the three points together
constexpr double kSpringRelaxation = 0.3;     // s
constexpr double kSpringTilt = 1e-3;          // rad
constexpr double kSpringTiltPeriods[2] = {1.3, 1.7};  // s, about the east and the north axis

// ---------------------------------------------------------------- world

// Empties the world: bodies, vessels, camera, focus, debug line, MFD modes,
// open displays (forgotten, not deleted), call record, call counters, time.
// Handles issued before stay safe to pass in (they answer as unknown).
// Loaded plug-ins are not touched.
QX_HOST_API void reset();

// ---------------------------------------------------------------- bodies

struct BodyDesc {
    char name[kNameLength];
    double radius;        // mean radius, m
    double mass;          // kg
    double gm;            // m^3/s^2; 0 means kGravitationalConstant * mass
    double obliquity;     // rad
    double theta;         // rad
    double rotation;      // current rotation angle, rad
    double rotationRate;  // rad/s; each step adds rotationRate * dt to rotation
    VECTOR3 gpos;         // global position of the centre
    VECTOR3 gvel;         // global velocity (the body does not move with it)
};

// A body description with the given name, radius and mass, all angles and
// rates zero, at the global origin.
QX_HOST_API BodyDesc makeBodyDesc(const char* name, double radius, double mass);

// Adds a body. Null when the name is empty or taken, or radius is not a
// positive finite number.
QX_HOST_API OBJHANDLE addBody(const BodyDesc& desc);
QX_HOST_API bool getBody(OBJHANDLE body, BodyDesc* out);
// Replaces a body's values; the name stays. False for an unknown handle.
QX_HOST_API bool setBody(OBJHANDLE body, const BodyDesc& desc);
QX_HOST_API bool setBodyAngles(OBJHANDLE body, double obliquity, double theta, double rotation);
QX_HOST_API int bodyCount();
QX_HOST_API OBJHANDLE bodyAt(int index);
QX_HOST_API OBJHANDLE findBody(const char* name);
QX_HOST_API bool isBody(OBJHANDLE handle);
// The body's gravitational parameter (gm, or G * mass).
QX_HOST_API double bodyGM(OBJHANDLE body);

// Body frame -> global orientation (identity for an unknown handle).
QX_HOST_API MATRIX3 bodyRotation(OBJHANDLE body);
// (lat, lng, rad) on the body, relative to its centre in the global
// orientation; equToGlobal adds the body's global position.
QX_HOST_API VECTOR3 equToRelative(OBJHANDLE body, double lat, double lng, double rad);
QX_HOST_API VECTOR3 equToGlobal(OBJHANDLE body, double lat, double lng, double rad);
// The inverse of equToRelative; false for an unknown body. Any out pointer
// may be null.
QX_HOST_API bool relativeToEqu(OBJHANDLE body, const VECTOR3& rel, double* lat, double* lng, double* rad);

// ---------------------------------------------------------------- vessels

struct VesselDesc {
    char name[kNameLength];
    char className[kNameLength];
    bool hasClass;                     // false: GetClassNameA gives null
    OBJHANDLE body;                    // surface reference; null: none
    int status;                        // 0 free flight, 1 landed
    VECTOR3 rpos, rvel;                // relative to body, global orientation
    VECTOR3 arot;                      // orientation angles (see top of file)
    VECTOR3 vrot;                      // angular velocity, vessel frame, rad/s
    double surfLng, surfLat, surfHdg;  // where a landed vessel rests, rad
    VECTOR3 touchdown[3];              // vessel frame
    double size;                       // m
    double cogElev;                    // what GetCOG_elev answers, m
    double mass, emptyMass;            // kg
    double fuel;                       // fuel level 0..1
    double engMain, engHovr;           // engine levels 0..1
    VECTOR3 pmi;                       // principal moments of inertia / mass
};

// A vessel description: the name, the body, free flight 1000 m above the
// body's mean radius on its global +x side (at the origin without a body),
// no class, touchdown points (0,-2,5), (-3,-2,-3), (3,-2,-3), size 10,
// cogElev 2, mass and empty mass 1000, everything else zero, pmi (1,1,1).
QX_HOST_API VesselDesc makeVesselDesc(const char* name, OBJHANDLE body);

// Adds a vessel (a landed one is put down at once). Null when the name is
// empty or taken, the body is not a body, or a number is not finite. The
// first vessel becomes the focus vessel and the camera's target.
QX_HOST_API OBJHANDLE addVessel(const VesselDesc& desc);
// The vessel's state now: for a landed vessel rpos, rvel and arot are those
// of its resting position; for one in flight surfLng/surfLat/surfHdg are
// those of the point beneath it.
QX_HOST_API bool getVessel(OBJHANDLE vessel, VesselDesc* out);
// Replaces a vessel's values as addVessel would set them, without touching
// the call record; the name stays. The camera follows a size change.
QX_HOST_API bool setVessel(OBJHANDLE vessel, const VesselDesc& desc);
// Removes a vessel, as oapiDeleteVessel does.
QX_HOST_API bool removeVessel(OBJHANDLE vessel);
QX_HOST_API int vesselCount();
QX_HOST_API OBJHANDLE vesselAt(int index);
QX_HOST_API OBJHANDLE findVessel(const char* name);
QX_HOST_API bool isVessel(OBJHANDLE handle);
// The vessel's one interface object (what oapiGetVesselInterface gives).
QX_HOST_API VESSEL* vesselInterface(OBJHANDLE vessel);

// The default that oapiCreateVesselEx takes the vessel's geometry and masses
// from (touchdown points, size, cogElev, masses, pmi); see makeVesselDesc.
QX_HOST_API void setCreationDefaults(const VesselDesc& desc);

QX_HOST_API MATRIX3 vesselRotation(OBJHANDLE vessel);  // vessel frame -> global
QX_HOST_API VECTOR3 vesselGlobalPos(OBJHANDLE vessel);
QX_HOST_API VECTOR3 vesselGlobal2Local(OBJHANDLE vessel, const VECTOR3& glob);
QX_HOST_API VECTOR3 vesselLocal2Global(OBJHANDLE vessel, const VECTOR3& loc);
// Distance from the body centre minus the mean radius (0 without a body).
QX_HOST_API double vesselAltitude(OBJHANDLE vessel);
// Distance of each touchdown point from the body's centre now.
QX_HOST_API bool vesselTouchdownRadii(OBJHANDLE vessel, double out[3]);
// The two state records as GetStatus / GetStatusEx fill them.
QX_HOST_API bool vesselStatus(OBJHANDLE vessel, VESSELSTATUS* out);
QX_HOST_API bool vesselStatus2(OBJHANDLE vessel, VESSELSTATUS2* out);
// What AddForce has gathered since the last step, vessel frame.
QX_HOST_API VECTOR3 vesselPendingForce(OBJHANDLE vessel);
// Levels set by SetThrusterGroupLevel / SetControlSurfaceLevel.
QX_HOST_API double vesselThrusterGroupLevel(OBJHANDLE vessel, THGROUP_TYPE group);
QX_HOST_API double vesselControlSurfaceLevel(OBJHANDLE vessel, AIRCTRL_TYPE surface);
QX_HOST_API DWORD vesselADCtrlMode(OBJHANDLE vessel);
QX_HOST_API void setWheelbrakeLevel(OBJHANDLE vessel, int which, double level);

// The vessel-orientation convention (see top of file).
QX_HOST_API MATRIX3 rotationFromEuler(const VECTOR3& arot);
QX_HOST_API VECTOR3 eulerFromRotation(const MATRIX3& rot);

// ---------------------------------------------------------------- focus, camera

QX_HOST_API OBJHANDLE focus();
// Makes a vessel the focus vessel; the camera turns to it, keeping its
// distance. Returns the previous focus vessel; null and no change for a
// handle that is not a vessel.
QX_HOST_API OBJHANDLE setFocus(OBJHANDLE vessel);

struct CameraState {
    OBJHANDLE target;   // null: none
    double distance;    // to the target, m
    VECTOR3 direction;  // unit vector from the camera toward the target, global
    double aperture;    // rad
    int mode;           // 0 cockpit (internal), 1 external
    int cockpitMode;    // what oapiCockpitMode answers
};
QX_HOST_API CameraState camera();
QX_HOST_API void setCamera(const CameraState& state);
QX_HOST_API void setCameraTarget(OBJHANDLE target, double distance);

// ---------------------------------------------------------------- time

QX_HOST_API double simTime();
QX_HOST_API double simMJD();
QX_HOST_API double lastStepLength();
QX_HOST_API void setSimTime(double simt);
QX_HOST_API void setSimMJD(double mjd);
QX_HOST_API double timeAcceleration();
QX_HOST_API void setTimeAcceleration(double warp);

// One world step of dt seconds (no plug-in is called; see plugins.h):
// time and MJD advance, bodies turn, pending forces are applied and cleared,
// vessels in flight move and may land, landed vessels are rested anew on
// their current touchdown points (with the dynamic contact model: carried
// in the pose they keep), then the step's end: contact flags and the rest
// test. dt <= 0 or not finite: nothing happens.
QX_HOST_API void step(double dt);

// How the stand-in holds vessels on the ground (see the top of the file):
// exactly square to their points (the default, and after reset), held on
// springs once landed, or the host's own contact on each touchdown vertex.
enum class ContactModel : int { Square, Springs, Dynamic };
QX_HOST_API void setContactModel(ContactModel model);
QX_HOST_API ContactModel contactModel();
// setSprings(true) is ContactModel::Springs, setSprings(false) Square;
// springs() tells whether the model is Springs.
QX_HOST_API void setSprings(bool on);
QX_HOST_API bool springs();

// The ground contact flag at the end of the last step: landed, or (dynamic
// model) a touchdown vertex below the horizon plane at the mean radius.
QX_HOST_API bool vesselGroundContact(OBJHANDLE vessel);
// A pilot who holds the vessel's ground speed along its +z axis at speed
// m/s with a force along +z, given as AddForce gives it, before each step
// (0: none), on the thrusters: the main group's level shows the share of
// the most the drive gives while it pushes, the retro group's while it
// brakes. False for an unknown vessel or a speed that is not finite.
QX_HOST_API bool setDrive(OBJHANDLE vessel, double speed);
// The velocity of the body's surface (co-rotation) at rel from its centre,
// global orientation; zero for an unknown body.
QX_HOST_API VECTOR3 groundVelocity(OBJHANDLE body, const VECTOR3& rel);

// A host program with the touchdown-vertex calls (the default, and after
// reset), or an older one without them (qxHostProgramProc then finds none).
QX_HOST_API void setVertexCalls(bool on);
QX_HOST_API bool vertexCalls();

// The host's own terrain, as its later releases have it: the elevation
// above the mean radius of a body at lng, lat (radians). With it the
// stand-in rests a touchdown point at the mean radius plus the elevation
// there, and lands a vessel at its centre's elevation plus its points'
// plane; the host program's oapiSurfaceElevation answers it
// (qxHostProgramProc, by the host's GNU name). Null: the terrain off, 0
// everywhere (the default, and after reset). An answer that is not finite
// counts as 0.
typedef double (*HostTerrainFn)(void* context, OBJHANDLE body, double lng, double lat);
QX_HOST_API void setHostTerrain(HostTerrainFn terrain, void* context);
QX_HOST_API double hostTerrainElevation(OBJHANDLE body, double lng, double lat);
// A host program with oapiSurfaceElevation (the default, and after reset),
// or an older one without it (qxHostProgramProc then does not find it; the
// terrain, if set, still holds the vessels).
QX_HOST_API void setElevationCall(bool on);

// ---------------------------------------------------------------- debug line

// The debug-line buffer (kDebugStringSize chars) that oapiDebugString hands out.
QX_HOST_API const char* debugLine();
QX_HOST_API void clearDebugLine();

// ---------------------------------------------------------------- MFD modes

typedef decltype(MFDMODESPEC::msgproc) MfdMsgProc;

struct MfdModeInfo {
    int id;               // what oapiRegisterMFDMode returned
    char name[kNameLength];
    DWORD key;
    MfdMsgProc msgproc;
    bool active;          // false once unregistered
};

// Every mode ever registered since reset, in registration order.
QX_HOST_API int mfdModeCount();
QX_HOST_API bool mfdModeAt(int index, MfdModeInfo* out);
// Id of the active mode of that name, or -1.
QX_HOST_API int findMfdMode(const char* name);

// What the host does when a display switches to a mode: calls its msgproc
// with message 1, width in the low and height in the high 16 bits of wparam,
// the vessel in lparam, and takes the result as the display object. Null
// when the mode is not active or the procedure gives 0.
QX_HOST_API MFD* openMfd(int modeId, unsigned width, unsigned height, VESSEL* vessel, unsigned mfdIndex = 0);
// Calls an active mode's message procedure directly; 0 for an unknown mode.
QX_HOST_API intptr_t sendMfdMessage(int modeId, UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
// Lets a display draw itself (Update with the host's drawing context).
QX_HOST_API void updateMfd(MFD* display);
// Destroys a display opened by openMfd, through its virtual destructor.
QX_HOST_API bool closeMfd(MFD* display);
QX_HOST_API int openMfdCount();
// The last title a display drew with MFD::Title, "" if none.
QX_HOST_API const char* mfdTitle(const MFD* display);
QX_HOST_API const char* lastMfdTitle();
// How often MFD::Title was called since reset.
QX_HOST_API int mfdTitleCount();

// The text and lines a display drew with the drawing calls (qxTextOut,
// qxLineTo) in its latest Update, in the order drawn; each updateMfd starts
// the display's record afresh, with the host's own text colour and pen
// (kMfdHostTextColour, kMfdHostPenColour 1 pixel wide). Drawing on no
// display's context is not kept. Colours as GDI's: 0x00BBGGRR.
constexpr unsigned kMfdHostTextColour = 0x00A0A0A0u;  // the grey the host's Title leaves
constexpr unsigned kMfdHostPenColour = 0x00FFFFFFu;
struct MfdText {
    int x, y;                // position in the display's pixels (the cell's top left)
    char text[kNameLength];  // cut to kNameLength - 1 characters
    unsigned colour;         // the text colour it was drawn in
};
QX_HOST_API int mfdTextCount(const MFD* display);
QX_HOST_API bool mfdTextAt(const MFD* display, int index, MfdText* out);
struct MfdLine {
    int x0, y0, x1, y1;  // from the pen's place to where qxLineTo took it
    unsigned colour;
    int width;  // pixels
};
QX_HOST_API int mfdLineCount(const MFD* display);
QX_HOST_API bool mfdLineAt(const MFD* display, int index, MfdLine* out);

// ---------------------------------------------------------------- call record

// Host calls that change state, in the order modules made them.
enum class CallKind : int {
    SetTouchdownPoints,  // vessel, points[0..2]; number = the vertex count of
                         // the vertex-array call, 0 for the three-point call
    SetSize,             // vessel, value = size
    DefSetStateEx,       // vessel, status = the record handed in
    CameraScaleDist,     // value = factor
    MessageBox,          // text, caption, number = type (windows.h's MessageBox
                         // macro spells it MessageBoxA there, in every unit alike)
    RegisterMFDMode,     // text = name, key, number = id returned
    UnregisterMFDMode,   // number = id, value = 1 when it was registered
    CreateVessel,        // vessel = handle made (or null), text = name,
                         // caption = class name, status = the record
    DeleteVessel,        // vessel
    SetFocusObject,      // vessel
    AddForce,            // vessel, points[0] = F, points[1] = r
    SetFlightControl,    // vessel, number = which (thruster group, control
                         // surface + 1000, AD mode + 2000), value = level
    DebugString,         // text: the debug line as a plug-in left it
    InitLib,             // number = 1
};

struct HostCall {
    CallKind kind;
    OBJHANDLE vessel;
    VECTOR3 points[3];
    double value;
    int number;
    DWORD key;
    VESSELSTATUS2 status;
    char text[kTextLength];
    char caption[kNameLength];
};

QX_HOST_API int recordedCallCount();
QX_HOST_API bool recordedCall(int index, HostCall* out);
QX_HOST_API void clearRecordedCalls();
// At most this many calls are kept (long runs); later ones are counted as
// dropped. Default 100000.
QX_HOST_API void setCallRecordLimit(int limit);
QX_HOST_API long long droppedCallCount();

inline std::vector<HostCall> recordedCalls() {
    std::vector<HostCall> calls(static_cast<size_t>(recordedCallCount()));
    for (size_t i = 0; i < calls.size(); ++i) recordedCall(static_cast<int>(i), &calls[i]);
    return calls;
}

inline std::vector<HostCall> recordedCalls(CallKind kind) {
    std::vector<HostCall> calls;
    HostCall call;
    for (int i = 0, n = recordedCallCount(); i < n; ++i) {
        if (recordedCall(i, &call) && call.kind == kind) calls.push_back(call);
    }
    return calls;
}

// ---------------------------------------------------------------- call counters

// How often each host function (oapi... or VESSEL::...) was called since
// reset or the last clear, by name as the host spells it.
QX_HOST_API long long hostCallCount(const char* apiName);
QX_HOST_API long long hostCallTotal();
QX_HOST_API int hostCallNameCount();
QX_HOST_API const char* hostCallNameAt(int index);
QX_HOST_API void clearHostCallCounts();

}  // namespace qxhost
