// The terrain API over a fake host: touchdown points, altitude above the
// terrain, elevations, terrain contact per vessel, the answers before the
// module is ready, and every export called through the built module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "qxvar.h"
#include "registry.h"

#include "quarrix/win32_calls.h"

using qxfake::FakeBridge;
using qxfake::FakeCall;

namespace {

// Not 1000 m: the query radius of the two modes then coincides (R + 1000, 2R).
constexpr double kRadius = 1500.0;
constexpr double kCog = 2.0;
// Altitude the host reports for both vessels after SetUp. A test that expects exactly this value
// from VSGetATL expects the host's plain altitude, with no terrain taken into account.
constexpr double kAlt = 8.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rounds to the nearest tenth of a metre, the step in which the tests expect heights and applied
// points: 100 * sin(0.5) = 47.943 becomes 47.9, and -2.04 becomes -2.0.
double snap(double v) { return std::nearbyint(v * 10.0) / 10.0; }

// Terrain rising toward the north pole: 100 m times the sine of the latitude
// asked about, so latitude and longitude mixed up give another answer.
double northterrain(const VECTOR3& v, void*) {
    // Dividing by the length leaves the direction alone to decide the height, so the distance at
    // which a query is made cannot change the answer. Tests that care about the distance look at
    // fb.lastquery instead.
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return kRadius + 100.0 * v.z / len;
}

double length(const VECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Sums the calls to four host functions that act on a vessel's state or the camera. Zero means
// that none of them was reached since the last clearcalls.
uint64_t statecalls(const FakeBridge& fb) {
    return fb.slotcalls[kSlotVesselSetTouchdownPoints] + fb.slotcalls[kSlotVesselShiftRpos] + fb.slotcalls[kSlotVesselSetSize] + fb.slotcalls[kSlotOapiCameraScaleDist];
}

// The world shared by the tests: one body with two vessels on it and the focus on the lander. The
// members are public because the setup functions in kVesselCases are plain functions that get the
// fixture as an argument and drive it from outside.
class TerrainApi : public ::testing::Test {
public:
    FakeBridge fb;
    int moon = -1;
    int lander = -1;
    int rover = -1;

    void SetUp() override {
        // The body comes first because the vessels are created with its index. The reinit at the
        // end starts the module over this finished world, but nothing is registered until a step
        // or an API call does it.
        moon = fb.addbody("Moon", kRadius);
        lander = fb.addvessel("Lander", moon);
        rover = fb.addvessel("Rover", moon);
        fb.place(lander, 0.0, 0.0, kAlt);
        fb.place(rover, 0.01, 0.0, kAlt);
        fb.focus = lander;
        reinit();
    }

    // initint again over the same world: the registries start empty.
    void reinit() {
        // The order matters: clearcalls comes last, so that the host calls made while starting are
        // not counted against the test. A terrain provider set earlier is gone afterwards and has
        // to be set again.
        fb.runinitint();
        fb.clearprovider();
        fb.clearcalls();
    }
    // This runs after every test of the fixture and of those derived from it, so a single test
    // need not check the pointers itself.
    void TearDown() override { EXPECT_EQ(fb.foreignifacecalls, 0u) << "a null or stale VESSEL* went to the host"; }

    void step() { maincall(0.0, 0.01, 60000.0); }
    OBJHANDLE h(int object) { return fb.handle(object); }
    // Returns a live reference into the registry, so a test that compares before and after must
    // take a copy first. The function returns a value and cannot use ASSERT_GE; a missing entry is
    // reported as a failure and entry 0 stands in, which avoids a negative index.
    const vstyp& entry(int object) {
        int32_t i = vesselindex(h(object));
        EXPECT_GE(i, 0);
        return qxvar.VesselRegistry[static_cast<std::size_t>(i < 0 ? 0 : i)];
    }
    // The lander on another body and the focus on the rover: the next step
    // leaves the lander out.
    void sendlanderaway() {
        fb.movetobody(lander, fb.addbody("Mars", 3389500.0));
        fb.focus = rover;
    }
    // Counts both provider functions, the height and the altitude limit. Zero therefore means that
    // the provider was not asked for anything, not merely that no height was read.
    uint64_t queries() const { return fb.heightcalls + fb.maxaltcalls; }
};

TEST_F(TerrainApi, SetTouchdownPointsKeepsThemExactAndSnapsTheAppliedOnes) {
    // An entry can come from a step or from the API call itself, and both ways must store the same
    // points.
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered by a step" : "registered by the call");
        reinit();
        if (registered) step();
        // Set after the step has already made the entry, so in the registered case 3.25 can reach
        // e.cogelev through the call alone.
        fb.obj(lander).cogelev = 3.25;
        const VECTOR3 hosttd = fb.obj(lander).td[0];
        fb.clearcalls();

        VSSetTouchdownPoints(h(lander), {0, -2.04, 5}, {-1.5, -2.04, -3}, {1.5, -2.04, -3});

        // A step registers the lander and the rover, two entries; the call alone registers just
        // the vessel it was given.
        ASSERT_EQ(qxvar.VesselCount, registered ? 2 : 1);
        const vstyp& e = entry(lander);
        const VECTOR3 given[3] = {{0, -2.04, 5}, {-1.5, -2.04, -3}, {1.5, -2.04, -3}};
        const VECTOR3 applied[3] = {{0, -2.0, 5}, {-1.5, -2.0, -3}, {1.5, -2.0, -3}};
        for (int k = 0; k < 3; ++k) {
            // The given points are compared bit for bit, as basetd must not lose digits. The
            // applied ones went through rounding, so they get the tolerance of EXPECT_DOUBLE_EQ.
            // Here y = -2.04 stays in basetd and becomes -2.0 in lasttd.
            EXPECT_EQ(e.basetd[k].x, given[k].x);
            EXPECT_EQ(e.basetd[k].y, given[k].y);
            EXPECT_EQ(e.basetd[k].z, given[k].z);
            EXPECT_DOUBLE_EQ(e.lasttd[k].x, applied[k].x);
            EXPECT_DOUBLE_EQ(e.lasttd[k].y, applied[k].y);
            EXPECT_DOUBLE_EQ(e.lasttd[k].z, applied[k].z);
        }
        EXPECT_EQ(e.cogelev, 3.25);
        EXPECT_EQ(statecalls(fb), 0u) << "the host's points wait for the next step; " << fb.callsummary();
        EXPECT_EQ(fb.obj(lander).td[0].y, hosttd.y);
    }
}

TEST_F(TerrainApi, TheNextStepMovesTheGivenPointsOntoTheTerrain) {
    step();
    VSSetTouchdownPoints(h(lander), {0.3, -1.04, 2}, {-1, -1.04, -1}, {1, -1.04, -1});
    fb.setheights({1.5});
    fb.clearcalls();
    step();
    const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
    ASSERT_NE(td, nullptr);
    EXPECT_NEAR(td->p[0].x, 0.3, 1e-9);
    // Terrain 1.5 m above the mean radius pushes the points down by as much: -1.04 - 1.5 = -2.54,
    // applied as -2.5. The x and z values stay as given.
    EXPECT_NEAR(td->p[0].y, snap(-1.04 - 1.5), 1e-9);
    EXPECT_NEAR(td->p[2].z, -1.0, 1e-9);
}

TEST_F(TerrainApi, SetTouchdownPointsIgnoresPointsThatAreNotFinite) {
    step();
    // A copy, since entry returns a reference that would change along with the registry. Should a
    // NaN be stored after all, the comparison below fails, because NaN equals nothing.
    const vstyp before = entry(lander);
    VSSetTouchdownPoints(h(lander), {0, -2, 5}, {kNaN, -2, -3}, {1.5, -2, -3});
    EXPECT_EQ(entry(lander).basetd[1].x, before.basetd[1].x);
    EXPECT_EQ(entry(lander).lasttd[1].x, before.lasttd[1].x);
    int late = fb.addvessel("Late", moon);
    VSSetTouchdownPoints(h(late), {0, -2, 5}, {0, -2, -3}, {0, kInf, 0});
    // For a vessel without an entry, one infinite coordinate must stop the registration too, not
    // just the storing of the points.
    EXPECT_EQ(vesselindex(h(late)), -1);
}

TEST_F(TerrainApi, SetTouchdownPointsForAVesselThatIsGoneChangesNothing) {
    step();
    const vstyp before = entry(lander);
    // The handle still finds the registry entry after the vessel is deleted, so it is the check
    // for a living vessel that has to keep the call from writing to it.
    fb.obj(lander).deleted = true;
    VSSetTouchdownPoints(h(lander), {0, -1, 5}, {-1.5, -1, -3}, {1.5, -1, -3});
    EXPECT_EQ(entry(lander).basetd[0].y, before.basetd[0].y);
    EXPECT_EQ(entry(lander).lasttd[0].y, before.lasttd[0].y);
}

// One state of the lander and what the two queries give in it. The flags are separate because the
// elevation query may run although its result is not handed out: LeftTheFocusBody has elvasked
// true and terrain false, so the provider is asked and the answer is still 0.
struct VesselCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they need
    // comes through t.
    void (*setup)(TerrainApi& t);
    bool terrain;       // the entry's terrain values are given
    int altcalls;       // VSGetATL: times the host is asked for the altitude
    bool elvasked;      // VSGetElvLoc: the elevation query is asked
};

// googletest finds this by argument lookup and uses it in failure messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const VesselCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const VesselCase kVesselCases[] = {
    {"Processed", [](TerrainApi&) {}, true, 1, true},
    {"Disabled", [](TerrainApi& t) { VSDisableCollisions(t.h(t.lander)); }, false, 1, false},
    {"DisabledThenEnabledTwice",
     [](TerrainApi& t) {
         // Enabling twice after one disabling must give the same results as the Processed case:
         // collide is a flag, not a count.
         VSDisableCollisions(t.h(t.lander));
         VSEnableCollisions(t.h(t.lander));
         VSEnableCollisions(t.h(t.lander));
     },
     true, 1, true},
    {"LeftTheFocusBody",
     [](TerrainApi& t) {
         t.sendlanderaway();
         t.step();
     },
     false, 2, true},
    {"NamedThePlanet",
     [](TerrainApi& t) {
         // No step follows the renaming, so the call under test is the first to meet the vessel
         // under this name.
         t.reinit();
         t.fb.setname(t.lander, "ThePlanet");
     },
     false, 1, false},
    // Known only to the API and no body registered: nothing to ask about.
    {"UnknownNoBodies", [](TerrainApi& t) { t.reinit(); }, false, 2, false},
    // Known only to the API, so its body is entry 0 whatever that is.
    {"UnknownWithBodies",
     [](TerrainApi& t) {
         // The registries are emptied before the lander leaves, so the step fills them without it
         // and the lander is first seen by the call under test.
         t.reinit();
         t.sendlanderaway();
         t.step();
     },
     false, 2, true},
};

class TerrainApiVessel : public TerrainApi, public ::testing::WithParamInterface<VesselCase> {
protected:
    void prepare() {
        fb.setprovider(northterrain, nullptr);
        step();
        GetParam().setup(*this);
        // Set a second time because a setup that calls reinit clears the provider. clearcalls
        // comes last, so the counts checked later belong to the call under test alone.
        fb.setprovider(northterrain, nullptr);
        fb.clearcalls();
    }
};

TEST_P(TerrainApiVessel, GetATLFollowsValidAndCollide) {
    const VesselCase& c = GetParam();
    prepare();
    const double atl = VSGetATL(h(lander));
    if (c.terrain) {
        // The entry is read after the call, since for a vessel not yet registered the call is what
        // creates it.
        const vstyp& e = entry(lander);
        EXPECT_EQ(atl, e.atl);
        EXPECT_NE(atl, kAlt) << "terrain under the lander is not flat at the mean radius";
    } else {
        EXPECT_EQ(atl, kAlt);
    }
    EXPECT_EQ(fb.called(kSlotOapiGetAltitude), static_cast<uint64_t>(c.altcalls));
}

TEST_P(TerrainApiVessel, GetElvLocFollowsValidAndCollide) {
    const VesselCase& c = GetParam();
    prepare();
    const double elv = VSGetElvLoc(h(lander), 0.5, 0.1, kAlt);
    // With latitude 0.5 and longitude 0.1 the right answer is 47.9; swapped arguments would give
    // 100 * sin(0.1), about 10.0.
    EXPECT_NEAR(elv, c.terrain ? snap(100.0 * std::sin(0.5)) : 0.0, 1e-9);
    EXPECT_EQ(fb.heightcalls > 0, c.elvasked);
}

TEST_P(TerrainApiVessel, CreatesAtMostOneEntry) {
    prepare();
    const int32_t before = qxvar.VesselCount;
    VSGetATL(h(lander));
    VSGetElvLoc(h(lander), 0.1, 0.2, 0.0);
    VSEnableCollisions(h(lander));
    VSEnableCollisions(h(lander));
    EXPECT_LE(qxvar.VesselCount - before, 1);
    // The name is turned into a std::string so that the text is compared and not the pointers. In
    // the other cases collide must be true at the end, even where the setup had disabled it.
    if (std::string(GetParam().name) != "NamedThePlanet") {
        EXPECT_TRUE(entry(lander).collide);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainApiVessel, ::testing::ValuesIn(kVesselCases),
                         [](const ::testing::TestParamInfo<VesselCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainApi, GetElvLocAsksNothingForCoordinatesThatAreNotFinite) {
    fb.setprovider(northterrain, nullptr);
    step();
    // The step itself asks the provider, so the counts are reset after it. The provider stays in
    // place: a result of 0.0 then comes from refusing the coordinates, not from missing terrain.
    fb.heightcalls = fb.maxaltcalls = 0;
    EXPECT_EQ(VSGetElvLoc(h(lander), kNaN, 0.1, kAlt), 0.0);
    EXPECT_EQ(VSGetElvLoc(h(lander), 0.5, kInf, kAlt), 0.0);
    EXPECT_EQ(VSGetElvLoc(h(lander), 0.5, 0.1, -kInf), 0.0);
    EXPECT_EQ(queries(), 0u);
}

// Defined ahead of kBodyCases because that table keeps its c_str pointer: objects in one source
// file are initialised in order of definition, and the string must exist first and outlive the
// table.
const std::string kLongName(1000, 'M');

// An expected height of 0 also means that the provider must not be asked, so a case whose real
// terrain rounds to 0 cannot be expressed here.
struct BodyCase {
    const char* name;
    const char* body;
    double lat;
    double expected;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const BodyCase kBodyCases[] = {
    {"Registered", "Moon", 0.5, 47.9},
    {"LatitudeFirst", "Moon", -0.2, snap(100.0 * std::sin(-0.2))},
    {"OtherCase", "moon", 0.5, 0.0},
    {"Unknown", "Mars", 0.5, 0.0},
    {"Empty", "", 0.5, 0.0},
    {"Null", nullptr, 0.5, 0.0},
    {"VeryLong", kLongName.c_str(), 0.5, 0.0},
    {"LatitudeNaN", "Moon", kNaN, 0.0},
};

class TerrainApiBody : public TerrainApi, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(TerrainApiBody, ElevationByBodyName) {
    const BodyCase& c = GetParam();
    fb.setprovider(northterrain, nullptr);
    step();
    fb.heightcalls = fb.maxaltcalls = 0;
    const bool answers = c.expected != 0.0;

    EXPECT_NEAR(VSGetAbsElvLoc(c.body, c.lat, 0.1, kAlt), c.expected, 1e-9);
    // Checked before the second function is called, so the count covers VSGetAbsElvLoc alone: one
    // query for an answer, none for a refusal.
    EXPECT_EQ(fb.heightcalls, answers ? 1u : 0u);
    if (answers) {
        // 1500 + 8 + 1000 = 2508 m from the body's centre here, against 3000 m for the maximum
        // query below. The distance shows which of the two modes made the query.
        EXPECT_NEAR(length(fb.lastquery), kRadius + kAlt + 1000.0, 1e-9);
    }

    EXPECT_NEAR(VSGetAbsMaxElvLoc(c.body, c.lat, 0.1), c.expected, 1e-9);
    if (answers) {
        EXPECT_NEAR(length(fb.lastquery), 2.0 * kRadius, 1e-9) << "twice the radius, altitude 0";
    }
    EXPECT_EQ(qxvar.VesselCount, 2) << "no entry is made";
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainApiBody, ::testing::ValuesIn(kBodyCases),
                         [](const ::testing::TestParamInfo<BodyCase>& i) { return std::string(i.param.name); });

// A host that writes all 256 characters of the name buffer, no zero: the
// Moon is registered with the longest name there is.
void QX_CDECL fullbuffername(OBJHANDLE, char* buffer, int) { std::memset(buffer, 'x', 256); }

// The lengths lie on either side of the registered 256 characters. A comparison that stopped at
// the shorter name would accept 255 or 257 as well.
struct NameLengthCase {
    const char* name;
    size_t length;  // characters of the name asked with, 'x' all of them
    bool found;
};

void PrintTo(const NameLengthCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const NameLengthCase kNameLengths[] = {
    {"OneShort", 255, false},
    {"TheWholeBuffer", 256, true},
    {"OneLonger", 257, false},
};

class TerrainApiNameLength : public TerrainApi, public ::testing::WithParamInterface<NameLengthCase> {};

TEST_P(TerrainApiNameLength, ABodyNameMatchesOnlyInFull) {
    const NameLengthCase& c = GetParam();
    // Replaced before reinit and the step, so that the Moon is registered under the unterminated
    // name. Reading it back as exactly 256 characters shows that nothing past the buffer was taken
    // in.
    fb.table.oapiGetObjectName = fullbuffername;
    reinit();
    fb.setprovider(northterrain, nullptr);
    step();
    ASSERT_EQ(qxvar.BodyCount, 1);
    ASSERT_EQ(qxvar.BodyRegistry[0].name, std::string(256, 'x'));
    const std::string asked(c.length, 'x');
    EXPECT_NEAR(VSGetAbsElvLoc(asked.c_str(), 0.5, 0.1, kAlt), c.found ? 47.9 : 0.0, 1e-9);
    VSTerrainProbe p{};
    // The caller states the record's size before the call; the probe answers VS_BAD_SIZE when it
    // is too small, and the name would not be tested.
    p.size = sizeof p;
    EXPECT_EQ(VSProbeTerrain(asked.c_str(), 0.5, 0.1, &p), c.found ? VS_OK : VS_UNKNOWN_BODY);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainApiNameLength, ::testing::ValuesIn(kNameLengths),
                         [](const ::testing::TestParamInfo<NameLengthCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainApi, BeforeInitintEveryExportAnswersWithoutTheHost) {
    // Puts the module's state back to what it is before initint, with an empty host table.
    // VSGetATL then has no host to ask and gives 0, unlike in the next test, where the table is
    // still filled and the host's altitude comes back.
    releasestate();
    attachstate();
    qxvar.oapi = BridgeTable{};
    fb.setprovider(northterrain, nullptr);

    EXPECT_EQ(VSGetATL(h(lander)), 0.0);
    EXPECT_EQ(VSGetElvLoc(h(lander), 0.5, 0.1, kAlt), 0.0);
    EXPECT_EQ(VSGetAbsElvLoc("Moon", 0.5, 0.1, kAlt), 0.0);
    EXPECT_EQ(VSGetAbsMaxElvLoc("Moon", 0.5, 0.1), 0.0);
    VSSetTouchdownPoints(h(lander), {0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3});
    VSDisableCollisions(h(lander));
    VSEnableCollisions(h(lander));
    maincall(0.0, 0.01, 60000.0);

    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    EXPECT_EQ(queries(), 0u);
    EXPECT_EQ(qxvar.VesselCount, 0);
    EXPECT_EQ(qxvar.BodyCount, 0);
}

TEST_F(TerrainApi, WithoutTheReadyMarkOnlyTheHostAltitudeIsGiven) {
    step();
    // Just the mark is removed: the registries and the host table stay filled from the step. The
    // zeros below thus come from the missing mark and not from an empty registry.
    qxvar.readymark.clear();
    fb.clearcalls();
    fb.setprovider(northterrain, nullptr);
    EXPECT_EQ(VSGetATL(h(lander)), kAlt);
    EXPECT_EQ(fb.called(kSlotOapiGetAltitude), 1u);
    EXPECT_EQ(VSGetElvLoc(h(lander), 0.5, 0.1, kAlt), 0.0);
    EXPECT_EQ(VSGetAbsElvLoc("Moon", 0.5, 0.1, kAlt), 0.0);
    EXPECT_EQ(VSGetAbsMaxElvLoc("Moon", 0.5, 0.1), 0.0);
    const int late = fb.addvessel("Late", moon);
    VSSetTouchdownPoints(h(late), {0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3});
    VSDisableCollisions(h(lander));
    EXPECT_EQ(queries(), 0u);
    EXPECT_EQ(qxvar.VesselCount, 2);
    // The mark is put back before the entry is read. That collide is still true shows that the
    // VSDisableCollisions call made without the mark had no effect.
    qxvar.readymark = kReadyMark;
    EXPECT_TRUE(entry(lander).collide);
}

// ---- the built module, through its exports ---------------------------------

typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);
// These types have to repeat the exports' parameters exactly. With stdcall on 32-bit Windows the
// callee removes the arguments, and the three VECTOR3 of SetTouchdownPointsFn are passed by value,
// so a wrong type shifts the stack.
typedef void(QX_STDCALL* MaincallFn)(double, double, double);
typedef void(QX_STDCALL* SetTouchdownPointsFn)(OBJHANDLE, VECTOR3, VECTOR3, VECTOR3);
typedef double(QX_STDCALL* GetATLFn)(OBJHANDLE);
typedef double(QX_STDCALL* GetElvLocFn)(OBJHANDLE, double, double, double);
typedef double(QX_STDCALL* GetAbsElvLocFn)(const char*, double, double, double);
typedef double(QX_STDCALL* GetAbsMaxElvLocFn)(const char*, double, double);
typedef void(QX_STDCALL* CollisionsFn)(OBJHANDLE);
// The test provider's function is cdecl: the caller removes the arguments, which is why the calls
// to it are not wrapped in QX_STACK_CHECKED.
typedef void(QX_CDECL* ProviderAnswerFn)(double, double, double, double);

#if defined(_WIN32) && !defined(_WIN64)
// The callee removes its arguments: a pointer type whose argument size
// differs from the export's leaves the stack pointer moved after the call.
#define QX_STACK_CHECKED(call)                                   \
    do {                                                         \
        uintptr_t before_, after_;                               \
        asm volatile("mov %%esp, %0" : "=r"(before_));           \
        call;                                                    \
        asm volatile("mov %%esp, %0" : "=r"(after_));            \
        EXPECT_EQ(before_, after_) << "stack moved by " #call;   \
    } while (0)
#else
// Elsewhere there is no callee-cleaned stack to compare, so the macro leaves the bare call and the
// same test lines still run.
#define QX_STACK_CHECKED(call) call
#endif

// A working tree of its own: modules/collision.dll beside the test
// provider as modules/relivex.dll, so the module binds a provider whose
// answers the test sets.
class BuiltModule : public ::testing::Test {
protected:
    // Kept because the working directory belongs to the whole process: TearDown must restore it
    // for the tests that run afterwards.
    std::filesystem::path home;
    std::filesystem::path tree;
    HMODULE module = nullptr;
    HMODULE provider = nullptr;

    void SetUp() override {
        // Beside the staged tree, so that runs of the two targets stay apart.
        home = std::filesystem::current_path();
        tree = home.parent_path() / "terrain-api-tree";
        std::error_code ignored;
        // Clears what an interrupted run may have left. The error code keeps a failure here from
        // throwing, while the copying below throws if the tree cannot be built.
        std::filesystem::remove_all(tree, ignored);
        std::filesystem::create_directories(tree / "modules");
        const auto over = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(home / "modules" / "collision.dll", tree / "modules" / "collision.dll", over);
        std::filesystem::copy_file(home / "providers" / "test" / "relivex.dll", tree / "modules" / "relivex.dll",
                                   over);
        // The change of directory must precede the loading, since the relative path below, and the
        // provider's in the test, are resolved against it.
        std::filesystem::current_path(tree);
        module = LoadLibraryA("modules\\collision.dll");
    }

    void TearDown() override {
        // The order is needed on Windows: a loaded DLL cannot be deleted, nor can the directory
        // the process is working in. So the libraries are freed and the old directory restored
        // before the tree is removed.
        if (module) FreeLibrary(module);
        if (provider) FreeLibrary(provider);
        std::filesystem::current_path(home);
        std::error_code ignored;
        std::filesystem::remove_all(tree, ignored);
    }

    template <typename Fn>
    Fn proc(const char* name) {
        Fn f = qxGetProc<Fn>(module, name);
        // Expects rather than asserts, so that all missing exports are reported in one run. The
        // test then stops at its HasFailure check, before a null pointer could be called.
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
};

TEST_F(BuiltModule, EveryExportWorksThroughItsExactType) {
    ASSERT_NE(module, nullptr);
    auto init = proc<InitintFn>("initint");
    auto step = proc<MaincallFn>("maincall");
    auto settd = proc<SetTouchdownPointsFn>("VSSetTouchdownPoints");
    auto getatl = proc<GetATLFn>("VSGetATL");
    auto elvloc = proc<GetElvLocFn>("VSGetElvLoc");
    auto abselv = proc<GetAbsElvLocFn>("VSGetAbsElvLoc");
    auto absmax = proc<GetAbsMaxElvLocFn>("VSGetAbsMaxElvLoc");
    auto disable = proc<CollisionsFn>("VSDisableCollisions");
    auto enable = proc<CollisionsFn>("VSEnableCollisions");
    ASSERT_FALSE(::testing::Test::HasFailure());

    FakeBridge fb;
    const int moon = fb.addbody("Moon", kRadius);
    const int lander = fb.addvessel("Lander", moon);
    fb.place(lander, 0.0, 0.0, kAlt);
    fb.focus = lander;
    OBJHANDLE hl = fb.handle(lander);

    // Freshly loaded: not ready, and no host to ask.
    double r = -1.0;
    // r starts at -1, so a 0 has to come from the call. The test judges the built module by return
    // values and by the calls fb records, never by qxvar.
    QX_STACK_CHECKED(r = getatl(hl));
    EXPECT_EQ(r, 0.0);
    QX_STACK_CHECKED(r = elvloc(hl, 0.5, 0.1, kAlt));
    EXPECT_EQ(r, 0.0);
    QX_STACK_CHECKED(r = abselv("Moon", 0.5, 0.1, kAlt));
    EXPECT_EQ(r, 0.0);
    QX_STACK_CHECKED(r = absmax("Moon", 0.5, 0.1));
    EXPECT_EQ(r, 0.0);
    QX_STACK_CHECKED(settd(hl, {0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3}));
    QX_STACK_CHECKED(disable(hl));
    QX_STACK_CHECKED(enable(hl));
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();

    QX_STACK_CHECKED(init(&fb.table));
    // Windows keeps one image per loaded path, so this handle and the module's own use of the
    // provider share the same answers. It also adds a reference, which TearDown gives back.
    provider = LoadLibraryA("modules\\relivex.dll");
    ASSERT_NE(provider, nullptr);
    auto answer = qxGetProc<ProviderAnswerFn>(provider, "rlvtestsetanswer");
    ASSERT_NE(answer, nullptr);
    // Terrain 1 m above the mean radius everywhere.
    answer(kRadius + 1.0, 0.0, 0.0, 0.0);
    QX_STACK_CHECKED(step(0.0, 0.01, 60000.0));
    ASSERT_EQ(fb.countcalls(kSlotVesselSetTouchdownPoints), 1) << "the provider's terrain reaches the host";

    // Distinct arguments every time: an argument read from the wrong place
    // shows in the points handed to the host and in the altitude.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const double x = 0.1 * i;
        const double cog = 1.0 + 0.25 * i;
        fb.obj(lander).cogelev = cog;
        // The altitude moves with the centre of gravity, so the expected result is the same each
        // round: alt - cog - 1 m of terrain = 0.5. A cog left over from the round before would be
        // off by 0.25.
        fb.obj(lander).alt = cog + 1.5;  // resting 0.5 m above the terrain
        QX_STACK_CHECKED(settd(hl, {x, -2.04, 5}, {-1.5, -2.04 - x, -3}, {1.5, -2.04, -3 - x}));
        // Cleared between setting the points and stepping, so findcall returns this round's call
        // and not an earlier one.
        fb.clearcalls();
        QX_STACK_CHECKED(step(0.1 * i, 0.01, 60000.0 + i));
        const FakeCall* td = fb.findcall(kSlotVesselSetTouchdownPoints, lander);
        ASSERT_NE(td, nullptr);
        EXPECT_NEAR(td->p[0].x, snap(x), 1e-9);
        EXPECT_NEAR(td->p[0].y, snap(-3.04), 1e-9);
        // For i = 10, x is 1: the given -3.04 less 1 m of terrain is -4.04, applied as -4.0. This
        // point alone varies in y, so points handed over in the wrong order show.
        EXPECT_NEAR(td->p[1].y, snap(-3.04 - x), 1e-9);
        EXPECT_NEAR(td->p[2].z, snap(-3 - x), 1e-9);
        QX_STACK_CHECKED(r = getatl(hl));
        EXPECT_NEAR(r, 0.5, 1e-9);
    }

    // Terrain rising 100 m toward the north pole (the body's axes are the
    // global ones): latitude and longitude mixed up give other heights.
    answer(kRadius + 1.0, 0.0, 0.0, 100.0);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // Latitude runs from -0.4 to 0.38 and longitude from 0.9 down to 0.51. The ranges do not
        // overlap, so a swapped pair gives a wrong height in every round.
        const double lat = 0.02 * i - 0.4, lng = 0.9 - 0.01 * i;
        const double want = 1.0 + 100.0 * std::sin(lat);
        QX_STACK_CHECKED(r = elvloc(hl, lat, lng, kAlt + i));
        // The module answers in tenths, so it may differ from the exact height by half a step. For
        // i = 0 the height is 1 - 38.94 = -37.94 and the answer -37.9.
        EXPECT_NEAR(r, want, 0.05 + 1e-9);
        QX_STACK_CHECKED(r = abselv("Moon", lat, lng, kAlt + i));
        EXPECT_NEAR(r, want, 0.05 + 1e-9);
        QX_STACK_CHECKED(r = absmax("Moon", lat, lng));
        EXPECT_NEAR(r, want, 0.05 + 1e-9);
    }

    QX_STACK_CHECKED(disable(hl));
    QX_STACK_CHECKED(r = getatl(hl));
    // While disabled, the host's altitude comes back unchanged: 10.75 + 1.5 = 12.25 from the last
    // round of the first loop.
    EXPECT_EQ(r, fb.obj(lander).alt);
    QX_STACK_CHECKED(r = elvloc(hl, 0.5, 0.1, kAlt));
    EXPECT_EQ(r, 0.0);
    QX_STACK_CHECKED(enable(hl));
    QX_STACK_CHECKED(r = getatl(hl));
    // No step lies between enabling and this query, so the altitude above the terrain must be
    // available again at once.
    EXPECT_NE(r, fb.obj(lander).alt);
}

}  // namespace
