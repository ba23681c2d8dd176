// Every slot of the table the host-ABI core hands the collision module,
// called across the host's binary interface (the core's adapters calling
// orbiter.exe's VESSEL methods and host functions, which serve the stand-in's
// world), gives what the same slot of the win32 build gives: the MinGW-built
// core's table, filled by the same code, on the same world. Results,
// out-parameters and what the world recorded of the call are compared byte
// for byte, so the body axes' extended precision is checked to the last bit.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bridge_fill.h"
#include "hostabi_env.h"
#include "quarrix/bridge_table.h"
#include "staged_tree.h"

namespace {

// Both tests fetch the core's table from the loaded collision module through an export of this
// type, and check the pointer for null before reading a slot.
typedef const BridgeTable*(QX_CDECL* TableFn)();

// The objects a case works on. buildWorld() leaves vr and vp null, because one vessel has a
// different interface on each side; run() fills them in for the side it is about to call.
struct World {
    OBJHANDLE body, rover, probe;
    VESSEL* vr;  // the rover's interface as the table's side knows it
    VESSEL* vp;  // the probe's
};

// Starts from reset(), so each call discards the world before it, and handles kept from an earlier
// call must not be used again. Every input is a constant, which is what lets two runs of a case be
// compared byte for byte.
World buildWorld() {
    qxhost::reset();
    World w{};
    qxhost::BodyDesc b = qxhost::makeBodyDesc("Mars", 3389500.0, 6.4171e23);
    b.obliquity = 0.4396;
    b.theta = 0.3;
    b.rotation = 1.234567;
    b.rotationRate = 7.088e-5;
    w.body = qxhost::addBody(b);
    qxhost::VesselDesc r = qxhost::makeVesselDesc("Rover", w.body);
    // The rover is placed by status 1 and surface coordinates, the probe below by status 0 and
    // state vectors, so the slots meet a landed vessel and one in flight.
    r.status = 1;
    r.surfLat = 0.31;
    r.surfLng = -1.1;
    r.surfHdg = 0.7;
    r.fuel = 0.3;
    // Slot 62 reads this name back.
    std::strcpy(r.className, "RoverClass");
    r.hasClass = true;
    w.rover = qxhost::addVessel(r);
    qxhost::VesselDesc p = qxhost::makeVesselDesc("Probe", w.body);
    p.status = 0;
    // Relative to the body's centre: the length is about 3390500.24, so with a radius of 3389500
    // the probe is some 1000 m up.
    p.rpos = VECTOR3{{3390500.0, 1200.0, -400.0}};
    p.rvel = VECTOR3{{3.5, -120.0, 860.25}};
    p.arot = VECTOR3{{0.1, -0.2, 0.3}};
    p.vrot = VECTOR3{{0.01, 0.02, -0.03}};
    w.probe = qxhost::addVessel(p);
    // With the focus on the rover, the focus slots (5, 7, 10, 24, 36, 105 and 106) answer for the
    // landed vessel; slot 48 moves the focus to the probe.
    qxhost::setFocus(w.rover);
    qxhost::setCameraTarget(w.rover, 40.0);
    qxhost::setSimTime(1234.5);
    qxhost::setSimMJD(51544.5);
    qxhost::clearRecordedCalls();
    return w;
}

// ---- what a call leaves, as bytes --------------------------------------------------------

struct Sig {
    // Holds raw bytes, zeros included, in the order they were put. Two signatures are equal only
    // if the same values were put in the same order.
    std::string bytes;
};

// Appends the value's memory as it is, so 0.0 and -0.0 count as different though they compare
// equal as doubles. Don't use it for handles or other pointers, whose bytes change from one world
// to the next; they go through puth() or putv(), or are reduced to a test against null.
template <typename T>
void put(Sig& s, const T& v) {
    s.bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The closing bar keeps neighbouring texts apart: "ab" then "c" gives other bytes than "a" then
// "bc".
void putText(Sig& s, const char* text) {
    s.bytes += text != nullptr ? text : "(null)";
    s.bytes += '|';
}

// Handles as what they name: worlds built twice have other addresses.
void puth(Sig& s, OBJHANDLE h) {
    // The index can stand for the handle because buildWorld() adds its objects in the same order
    // each time: the rover goes in before the probe on both sides.
    for (int i = 0; i < qxhost::bodyCount(); ++i) {
        if (qxhost::bodyAt(i) == h) return putText(s, ("body " + std::to_string(i)).c_str());
    }
    for (int i = 0; i < qxhost::vesselCount(); ++i) {
        if (qxhost::vesselAt(i) == h) return putText(s, ("vessel " + std::to_string(i)).c_str());
    }
    // Handles the world does not list all give the same word, since their addresses could not be
    // compared; null stays distinct from them.
    putText(s, h == nullptr ? "null" : "other");
}

// Which side's table is being called. A slot case has no parameter for it, so run() sets it around
// the call and putv() reads it.
bool g_hostAbiSide = false;

// A vessel interface as the vessel it serves: the host-ABI side's keeps the
// world's interface in its first four bytes, the host's private record.
void putv(Sig& s, VESSEL* v) {
    if (v == nullptr) return putText(s, "no interface");
    VESSEL* world = v;
    // On the host-ABI side v is only read as memory, and GetHandle() is called on the world's
    // interface found there. On the win32 side v already is that interface.
    if (g_hostAbiSide) std::memcpy(&world, static_cast<const void*>(v), sizeof world);
    puth(s, world->GetHandle());
}

// Writes the recorded calls field by field instead of as whole structs, because the vessel and
// rbody handles and the texts' addresses may differ between the runs. Order counts, and one call
// more or less changes the length. For slots that return nothing, such as 70 or 95, this record is
// all that is compared.
void putRecord(Sig& s) {
    for (const qxhost::HostCall& c : qxhost::recordedCalls()) {
        put(s, c.kind);
        puth(s, c.vessel);
        put(s, c.points);
        put(s, c.value);
        put(s, c.number);
        put(s, c.key);
        put(s, c.status.version);
        put(s, c.status.flag);
        puth(s, c.status.rbody);
        put(s, c.status.status);
        put(s, c.status.rpos);
        put(s, c.status.rvel);
        put(s, c.status.vrot);
        put(s, c.status.arot);
        put(s, c.status.surf_lng);
        put(s, c.status.surf_lat);
        put(s, c.status.surf_hdg);
        putText(s, c.text);
        putText(s, c.caption);
    }
}

// A plain function pointer, to which only a lambda without captures converts. A case can therefore
// use its three parameters and objects of static storage, but no locals from outside.
typedef void (*SlotCall)(const BridgeTable& t, const World& w, Sig& s);

// The number must be the index of the table member that the call uses: the null check, the
// coverage check and the messages go by the number alone.
struct SlotCase {
    int slot;
    SlotCall call;
};

VECTOR3 vec(double x, double y, double z) {
    VECTOR3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Writable arrays, because C++ does not convert a string literal to char*. "Mars" and "Rover" must
// stay the names buildWorld() gives: otherwise the lookups in slots 16 and 49 would find nothing
// on either side and still agree.
char g_mars[] = "Mars";
char g_rover[] = "Rover";
char g_item[] = "ITEM";
char g_value[] = "value";
char g_new[] = "Lander2";
char g_newLanded[] = "Lander3";
char g_class[] = "DeltaGlider";
char g_note[] = "note";

// Variadic because the preprocessor splits a body such as "double a = 0, b = 0" at its commas;
// __VA_ARGS__ puts it together again. The casts to void keep cases that ignore w or s free of
// unused-parameter warnings.
#define QX_CASE(slot, ...) \
    {slot, [](const BridgeTable& t, const World& w, Sig& s) { (void)w; (void)s; __VA_ARGS__; }}

const SlotCase kCases[] = {
    QX_CASE(0, t.setDebugString("50% done %s"); putText(s, qxhost::debugLine())),
    QX_CASE(1, put(s, t.oapiGetSize(w.body)); put(s, t.oapiGetSize(w.rover))),
    QX_CASE(2, put(s, t.oapiGetMass(w.rover))),
    QX_CASE(3, char b[256] = {}; t.oapiGetObjectName(w.rover, b, 255); putText(s, b)),
    QX_CASE(4, double h = 0; put(s, t.oapiGetHeading(w.rover, &h)); put(s, h)),
    QX_CASE(5, double h = 0; put(s, t.oapiGetFocusHeading(&h)); put(s, h)),
    QX_CASE(6, double a = 0; put(s, t.oapiGetAltitude(w.probe, &a)); put(s, a)),
    QX_CASE(7, double a = 0; put(s, t.oapiGetFocusAltitude(&a)); put(s, a)),
    QX_CASE(8, put(s, t.oapiGetTimeAcceleration())),
    QX_CASE(9, double a = 0, b = 0, c = 0; put(s, t.oapiGetEquPos(w.probe, &a, &b, &c)); put(s, a); put(s, b); put(s, c)),
    QX_CASE(10, double a = 0, b = 0, c = 0; put(s, t.oapiGetFocusEquPos(&a, &b, &c)); put(s, a); put(s, b); put(s, c)),
    QX_CASE(11, put(s, t.oapiCameraAperture())),
    QX_CASE(12, VECTOR3 v = vec(0, 0, 0); t.oapiCameraGlobalPos(&v); put(s, v)),
    QX_CASE(13, VECTOR3 v = vec(0, 0, 0); t.oapiCameraGlobalDir(&v); put(s, v)),
    QX_CASE(14, puth(s, t.oapiCameraTarget())),
    QX_CASE(15, puth(s, t.oapiGetGbodyByIndex(0)); puth(s, t.oapiGetGbodyByIndex(5))),
    QX_CASE(16, puth(s, t.oapiGetGbodyByName(g_mars))),
    QX_CASE(17, VECTOR3 v = vec(0, 0, 0); t.oapiGetGlobalPos(w.rover, &v); put(s, v)),
    QX_CASE(18, VECTOR3 v = vec(0, 0, 0); t.oapiGetGlobalVel(w.probe, &v); put(s, v)),
    QX_CASE(19, put(s, t.oapiGetObjectCount())),
    QX_CASE(20, puth(s, t.oapiGetObjectByIndex(1)); puth(s, t.oapiGetObjectByIndex(-1))),
    QX_CASE(21, const ATMCONST* a = t.oapiGetPlanetAtmConstants(w.body); if (a) put(s, *a); else putText(s, "none")),
    QX_CASE(22, ATMPARAM p{}; t.oapiGetPlanetAtmParams(w.body, 3390000.0, &p); put(s, p)),
    QX_CASE(23, put(s, t.oapiGetObjectType(w.rover)); put(s, t.oapiGetObjectType(w.body))),
    QX_CASE(24, puth(s, t.oapiGetFocusObject())),
    QX_CASE(25, put(s, t.oapiGetBaseCount(w.body))),
    QX_CASE(26, puth(s, t.oapiGetBaseByIndex(w.body, 0))),
    QX_CASE(27, put(s, t.oapiGetSimTime())),
    QX_CASE(28, put(s, t.oapiGetSimMJD())),
    QX_CASE(30, put(s, t.oapiCameraMode())),
    QX_CASE(31, MATRIX3 m{}; t.oapiGetRotationMatrix(w.body, &m); put(s, m)),
    QX_CASE(33, put(s, t.oapiPlanetHasAtmosphere(w.body))),
    QX_CASE(35, putv(s, t.oapiGetVesselInterface(w.probe))),
    QX_CASE(36, putv(s, t.oapiGetFocusInterface())),
    QX_CASE(37, t.oapiDeleteMesh(nullptr)),
    QX_CASE(38, put(s, t.oapiMeshGroupCount(nullptr))),
    QX_CASE(41, put(s, t.oapiCameraInternal())),
    QX_CASE(42, put(s, t.oapiCockpitMode())),
    QX_CASE(43, puth(s, t.oapiGetTextureHandle(nullptr, 0))),
    QX_CASE(44, t.oapiWriteScenario_string(nullptr, g_item, g_value)),
    QX_CASE(45, char* line = nullptr; put(s, t.oapiReadScenario_nextline(nullptr, line)); putText(s, line)),
    QX_CASE(46, put(s, t.oapiGetDC(nullptr) != nullptr)),
    QX_CASE(47, t.oapiReleaseDC(nullptr, nullptr)),
    QX_CASE(48, puth(s, t.oapiSetFocusObject(w.probe)); puth(s, qxhost::focus())),
    QX_CASE(49, puth(s, t.oapiGetObjectByName(g_rover))),
    QX_CASE(50, put(s, t.oapiGetEmptyMass(w.rover))),
    QX_CASE(51, t.oapiSetTimeAcceleration(10.0); put(s, qxhost::timeAcceleration())),
    QX_CASE(52, put(s, t.oapiGetVesselCount())),
    QX_CASE(53, puth(s, t.oapiGetVesselByIndex(1))),
    QX_CASE(54, put(s, t.oapiDeleteVessel(w.probe, w.rover)); put(s, qxhost::vesselCount())),
    QX_CASE(60, put(s, t.vesselCreateInFlight(g_new, g_class, g_mars, vec(3391000, 10, 20), vec(1, 2, 3),
                                              vec(0.1, 0.2, 0.3), vec(0, 0, 0.01)));
            put(s, t.vesselCreateInFlight(g_rover, g_class, g_mars, vec(1, 1, 1), vec(0, 0, 0), vec(0, 0, 0),
                                          vec(0, 0, 0)))),
    QX_CASE(61, put(s, t.vesselCreateLanded(g_newLanded, g_class, g_mars, 0.2, -0.4, 1.5))),
    QX_CASE(62, char b[256]; std::memset(b, 'x', sizeof b); t.vesselGetClassName(w.vr, b); put(s, b)),
    QX_CASE(63, VECTOR3 a, b, c; t.vesselGetBodyAxes(w.vr, &a, &b, &c); put(s, a); put(s, b); put(s, c);
            t.vesselGetBodyAxes(w.vp, &a, &b, &c); put(s, a); put(s, b); put(s, c)),
    QX_CASE(64, VECTOR3 a, b, c; t.vesselGetGlobalAxes(w.vp, &a, &b, &c); put(s, a); put(s, b); put(s, c)),
    QX_CASE(65, put(s, t.vesselGlobal2Local(w.vp, vec(3391000.0, -12.5, 7.25)))),
    QX_CASE(66, put(s, t.vesselLocal2Global(w.vp, vec(1.5, -2.0, 3.0)))),
    QX_CASE(67, puth(s, t.vesselGetSurfaceRef(w.vr))),
    QX_CASE(68, put(s, t.vesselGetPeDist(w.vp))),
    QX_CASE(69, put(s, t.vesselGetApDist(w.vp))),
    QX_CASE(70, t.vesselAddForce(w.vp, vec(10, 20, 30), vec(1, 0, -1))),
    // The status kept: the record goes back as the host gave it. A change of
    // status turns the attitude through the C runtime's atan2, whose last
    // bit is each runtime's own (the core's tests check that meaning).
    QX_CASE(71, t.vesselSetFlightStatus(w.vr, t.vesselGetFlightStatus(w.vr));
            t.vesselSetFlightStatus(w.vp, t.vesselGetFlightStatus(w.vp))),
    QX_CASE(72, put(s, t.vesselGetHorizonAirspeedVector(w.vp))),
    QX_CASE(73, put(s, t.vesselGetPitch(w.vp))),
    QX_CASE(74, put(s, t.vesselGetBank(w.vp))),
    QX_CASE(75, put(s, t.vesselGetAOA(w.vp))),
    QX_CASE(76, for (int i = -1; i <= 9; ++i) put(s, t.vesselGetStatusValue(w.vr, i))),
    QX_CASE(77, t.vesselSetThrusterGroupLevel(w.vp, THGROUP_MAIN, 0.5)),
    QX_CASE(78, put(s, t.vesselGetThrusterGroupLevel(w.vp, THGROUP_HOVER))),
    QX_CASE(79, t.vesselSetControlSurfaceLevel(w.vp, AIRCTRL_RUDDER, -0.25)),
    QX_CASE(80, put(s, t.vesselGetControlSurfaceLevel(w.vp, AIRCTRL_ELEVATOR))),
    QX_CASE(81, t.vesselSetADCtrlMode(w.vp, 7u); put(s, qxhost::vesselADCtrlMode(w.probe))),
    QX_CASE(82, put(s, t.vesselGetArot(w.vp))),
    QX_CASE(83, put(s, t.vesselGetVrot(w.vp))),
    QX_CASE(84, VECTOR3 a, b, c; t.vesselGetTouchdownPoints(w.vr, &a, &b, &c); put(s, a); put(s, b); put(s, c)),
    QX_CASE(85, const VECTOR3 a = vec(0, -2.5, 3), b = vec(-2, -2.5, -1.5), c = vec(2, -2.5, -1.5);
            t.vesselSetTouchdownPoints(w.vr, &a, &b, &c)),
    QX_CASE(86, put(s, t.vesselGetWheelbrakeLevel(w.vr, 1))),
    QX_CASE(87, put(s, t.vesselGetShipAirspeedVector(w.vp))),
    QX_CASE(88, put(s, t.vesselGetAngularVel(w.vp))),
    QX_CASE(89, put(s, t.vesselGetPMI(w.vp))),
    QX_CASE(90, put(s, t.vesselGetFlightStatus(w.vr)); put(s, t.vesselGetFlightStatus(w.vp))),
    QX_CASE(91, t.vesselShiftRpos(w.vp, 1.0, -2.0, 0.5); t.vesselShiftRpos(w.vr, 1.0, 0.0, 0.0)),
    QX_CASE(92, t.vesselShiftArot(w.vp, 0.01, 0.0, -0.02)),
    QX_CASE(93, t.vesselShiftRvel(w.vp, 0.0, 0.0, 0.0); t.vesselShiftRvel(w.vp, 5.0, 0.0, 0.0)),
    QX_CASE(94, t.vesselShiftVrot(w.vr, 0.0, 0.1, 0.0)),
    QX_CASE(95, t.vesselSetSize(w.vr, 12.5)),
    QX_CASE(96, put(s, t.vesselGetAirspeed(w.vp))),
    QX_CASE(99, MATERIAL* m = t.oapiMeshMaterial(nullptr, 0); if (m) put(s, *m); else putText(s, "none")),
    QX_CASE(100, const VECTOR3 col = vec(1, 0.5, 0); NOTEHANDLE n = t.oapiCreateAnnotation(true, 1.0, col);
            put(s, n != nullptr); if (n) { t.oapiAnnotationSetPos(n, 0.1, 0.2, 0.3, 0.4); t.oapiAnnotationSetText(n, g_note);
            put(s, t.oapiDelAnnotation(n)); }),
    QX_CASE(101, put(s, t.oapiDelAnnotation(nullptr))),
    QX_CASE(102, t.oapiAnnotationSetPos(nullptr, 0.1, 0.2, 0.3, 0.4)),
    QX_CASE(103, t.oapiAnnotationSetText(nullptr, g_note)),
    QX_CASE(104, VECTOR3 v = vec(0, 0, 0); put(s, t.oapiGetShipAirspeedVector(w.probe, &v)); put(s, v)),
    QX_CASE(105, double a = 0; put(s, t.oapiGetFocusAirspeed(&a)); put(s, a)),
    QX_CASE(106, VECTOR3 v = vec(0, 0, 0); put(s, t.oapiGetFocusShipAirspeedVector(&v)); put(s, v)),
    QX_CASE(107, put(s, t.oapiCameraTargetDist())),
    QX_CASE(108, t.oapiCameraScaleDist(2.5); put(s, qxhost::camera().distance)),
    QX_CASE(112, put(s, t.vesselGetCOG_elev(w.vr))),
    QX_CASE(113, VECTOR3 a, b, c; t.bodyGetAxes(w.body, &a, &b, &c); put(s, a); put(s, b); put(s, c)),
};

#undef QX_CASE

// Runs a case once per side. Each run builds its own world, so cases that change it, such as 48
// (focus) or 54 (vessel deleted), don't disturb the next one, and the rows may stand in any order.
class HostAbiSlots : public StagedTree {
protected:
    // One case on a fresh world, through one side's table.
    Sig run(const SlotCase& c, const BridgeTable& t, bool hostAbi) {
        World w = buildWorld();
        g_hostAbiSide = hostAbi;
        // The same handle gives a different interface object on each side, and a table must get
        // the one its own side made.
        w.vr = hostAbi ? testHost().vesselInterface(w.rover) : qxhost::vesselInterface(w.rover);
        w.vp = hostAbi ? testHost().vesselInterface(w.probe) : qxhost::vesselInterface(w.probe);
        // Drops whatever fetching the interfaces may have recorded, so the signature holds only
        // what the slot itself caused.
        qxhost::clearRecordedCalls();
        Sig s;
        c.call(t, w, s);
        // Must follow the call and come before the next buildWorld(), which clears the record.
        putRecord(s);
        g_hostAbiSide = false;
        return s;
    }
};

// Takes one table from the collision module loaded by the host-ABI core and fills the other here
// with fillBridgeTable(), then runs every row through both. The win32 result is the expected one.
TEST_F(HostAbiSlots, EverySlotGivesWhatTheWin32BuildGives) {
    // This variant lacks maincall, but its initint still runs, and the table is all that is needed
    // here.
    install("test/core/initint-only/collision.dll", "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const BridgeTable* hostAbi = callCollision<TableFn>("probeTableCopy");
    ASSERT_NE(nullptr, hostAbi);
    BridgeTable win32{};
    fillBridgeTable(win32);

    // Views the table as an array of pointers, so that a slot's number is its index. This holds
    // only while every member is a single function pointer.
    void* const* slots = reinterpret_cast<void* const*>(hostAbi);
    for (int n : kBridgeNullSlots) EXPECT_EQ(nullptr, slots[n]) << "slot " << n;
    std::set<int> covered;
    for (const SlotCase& c : kCases) {
        covered.insert(c.slot);
        // Stops the test here, since calling through a null slot would crash the whole program.
        ASSERT_NE(nullptr, slots[c.slot]) << "slot " << c.slot << " (" << bridgeslotname(c.slot) << ")";
        const Sig a = run(c, *hostAbi, true);
        const Sig b = run(c, win32, false);
        // Checked apart from the content: a different length points to a missing or extra call or
        // another text, an equal length with different bytes to a changed value.
        EXPECT_EQ(b.bytes.size(), a.bytes.size()) << "slot " << c.slot << " (" << bridgeslotname(c.slot) << ")";
        EXPECT_TRUE(a.bytes == b.bytes) << "slot " << c.slot << " (" << bridgeslotname(c.slot)
                                        << ") differs across the host's interface";
    }
    // No slot with a function is left out.
    for (int n = 0; n < static_cast<int>(kBridgeSlotCount); ++n) {
        // Goes from the table back to the rows, so a slot that gains a function without a row in
        // kCases fails by name.
        if (slots[n] != nullptr) {
            EXPECT_EQ(1u, covered.count(n)) << "slot " << n << " (" << bridgeslotname(n) << ") has no case";
        }
    }
}

// The body axes where the extended precision tells: angles near the turns
// where a double computation rounds otherwise.
TEST_F(HostAbiSlots, BodyAxesKeepTheirExtendedPrecisionBits) {
    install("test/core/initint-only/collision.dll", "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const BridgeTable* hostAbi = callCollision<TableFn>("probeTableCopy");
    ASSERT_NE(nullptr, hostAbi);
    BridgeTable win32{};
    fillBridgeTable(win32);
    // The second row repeats the angles buildWorld() gives Mars. The third holds a quarter, a half
    // and a full turn as the nearest doubles, where a result that should be zero is a tiny
    // remainder: the cosine of the first is about 6e-17. The fourth pairs a minute angle with a
    // huge one, whose reduction to one turn depends on the precision used.
    const double angles[][3] = {
        {0.0, 0.0, 0.0},
        {0.4396, 0.3, 1.234567},
        {1.5707963267948966, -3.141592653589793, 6.283185307179586},
        {1e-300, 1e22, -7.5e5},
        {-0.9, 2.5, 1234567.891},
    };
    // The vessel's axes go through points as far out as it lies: at the
    // origin, and where the host has planets.
    const VECTOR3 places[] = {VECTOR3{{0.0, 0.0, 0.0}}, VECTOR3{{1e9, 1e11, 1.1e11}},
                              VECTOR3{{-2.2e11, 3.1e10, -7.7e9}}};
    // Three places by five rows of angles give fifteen fresh worlds. Far out the rounding is
    // coarse: near 1e11 neighbouring doubles lie about 1.5e-5 apart, so axes found as differences
    // of such points show how the steps between were rounded.
    for (const VECTOR3& at : places) {
        for (const auto& a : angles) {
            World w = buildWorld();
            qxhost::BodyDesc bd;
            ASSERT_TRUE(qxhost::getBody(w.body, &bd));
            // Only the position changes; the rest of the description is written back as read. The
            // angles are set after setBody(), because bd still carries the old ones.
            bd.gpos = at;
            ASSERT_TRUE(qxhost::setBody(w.body, bd));
            ASSERT_TRUE(qxhost::setBodyAngles(w.body, a[0], a[1], a[2]));
            // h takes the host-ABI side's three axes, m the win32 side's.
            VECTOR3 h[3], m[3];
            hostAbi->bodyGetAxes(w.body, &h[0], &h[1], &h[2]);
            win32.bodyGetAxes(w.body, &m[0], &m[1], &m[2]);
            // memcmp also tells 0.0 from -0.0. The y coordinate is enough to name the place, as it
            // differs in all three.
            EXPECT_EQ(0, std::memcmp(h, m, sizeof h)) << a[0] << " " << a[1] << " " << a[2] << " at " << at.y;
            // Each table gets the probe's interface from its own side, as in run(). The probe's
            // position is relative to the body, so moving the body moves the probe too.
            hostAbi->vesselGetBodyAxes(testHost().vesselInterface(w.probe), &h[0], &h[1], &h[2]);
            win32.vesselGetBodyAxes(qxhost::vesselInterface(w.probe), &m[0], &m[1], &m[2]);
            EXPECT_EQ(0, std::memcmp(h, m, sizeof h)) << a[0] << " " << a[1] << " " << a[2] << " at " << at.y;
        }
    }
}

}  // namespace
