// The core module as the host loads it: start with and without a usable
// collision module, the table handed over, steps forwarded, the end.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quarrix/bridge_table.h"
#include "quarrix/host_extras.h"
#include "staged_tree.h"

namespace {

// Loads the core module into a staged host tree, with a probe collision module or none, and checks
// what passes between host, core and collision module. A test installs the probe before loading
// the core, because the core looks for it as it starts. It then drives the core through host steps
// or through exports fetched by name, and reads counters and copies back from the probe's own
// exports. Effects on the host are read from its call record, which is often cleared first so that
// only later calls count.
typedef int(QX_CDECL* CountFn)();
typedef const BridgeTable*(QX_CDECL* TableFn)();
typedef void(QX_CDECL* LastStepFn)(uint64_t bits[3]);
typedef int(QX_CDECL* VersionFn)();
typedef void(QX_CDECL* EntryFn)(HINSTANCE);
typedef void(QX_CDECL* PostStepFn)(double, double, double);
typedef const HostExtras*(QX_CDECL* ExtrasFn)();

// The probes differ in the entries they offer the core. A partial probe still exports counters for
// an entry it lacks: CoreEndExit reads probeExitintCalls from kInitintOnly and expects 0.
const char kFull[] = "test/core/full/collision.dll";
const char kInitintOnly[] = "test/core/initint-only/collision.dll";
const char kMaincallOnly[] = "test/core/maincall-only/collision.dll";

std::vector<qxhost::HostCall> boxes() {
    return qxhost::recordedCalls(qxhost::CallKind::MessageBox);
}

void expectBox(const qxhost::HostCall& box, const char* text) {
    EXPECT_STREQ(text, box.text);
    EXPECT_STREQ("Error!", box.caption);
    EXPECT_EQ(0, box.number);  // MB_OK
}

// The mode is registered before anything else happens at start (the
// library's announcement at load comes before the start itself).
void expectModeRegisteredFirst() {
    std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    // Erases from a local copy, so the host's own record stays whole for the checks a test makes
    // afterwards.
    if (!calls.empty() && calls[0].kind == qxhost::CallKind::InitLib) calls.erase(calls.begin());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(qxhost::CallKind::RegisterMFDMode, calls[0].kind);
    EXPECT_STREQ("3D Surface", calls[0].text);
    EXPECT_EQ(0x26u, calls[0].key);
    EXPECT_NE(-1, qxhost::findMfdMode("3D Surface"));
}

using CoreStart = StagedTree;

TEST_F(CoreStart, WithoutCollisionModuleShowsTwoBoxesInOrder) {
    ASSERT_GE(loadCore(), 0);
    expectModeRegisteredFirst();
    const std::vector<qxhost::HostCall> shown = boxes();
    ASSERT_EQ(2u, shown.size());
    expectBox(shown[0], "modules\\collision.dll not found. Check installation.");
    expectBox(shown[1], "Collision module Not Found!");
    // The simulation goes on without terrain contact.
    qxhost::clearRecordedCalls();
    qxhost::runSteps(3, 0.1);
    // Counts calls of every recorded kind, not just boxes: a core without its collision module
    // must not repeat the error, or do anything else on record, at each step.
    EXPECT_EQ(0, qxhost::recordedCallCount());
}

TEST_F(CoreStart, InitintWithoutMaincallStartsOnceAndShowsOneBox) {
    install(kInitintOnly, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    expectModeRegisteredFirst();
    const std::vector<qxhost::HostCall> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    expectBox(shown[0], "Collision module error");
    // The missing maincall does not keep initint from running; the module is started and the box
    // is shown as well. The count is read again after three steps, because a core that retried its
    // start would raise it above 1.
    EXPECT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
    qxhost::runSteps(3, 0.1);
    EXPECT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
}

// The host's own terrain, 300 m everywhere but 7 m east of longitude 1.
double hostTerrain(void*, OBJHANDLE, double lng, double) { return lng > 1.0 ? 7.0 : 300.0; }

struct ExtrasCase {
    const char* why;
    bool elevationCall;  // the host program has oapiSurfaceElevation
};

void PrintTo(const ExtrasCase& c, std::ostream* os) { *os << c.why; }

class CoreExtras : public StagedTree, public ::testing::WithParamInterface<ExtrasCase> {};

// The extras follow initint once, a whole first version, with the host's
// own elevation call where the host program has it (and it answers the
// host's terrain), none where not.
TEST_P(CoreExtras, FollowInitintWithTheHostsElevationWhereItHasOne) {
    const ExtrasCase c = GetParam();
    const OBJHANDLE moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", 1737400.0, 7.342e22));
    ASSERT_NE(nullptr, qxhost::addVessel(qxhost::makeVesselDesc("Probe", moon)));
    qxhost::setHostTerrain(&hostTerrain, nullptr);
    // Terrain and elevation call are both set up before loadCore, since the core hands over the
    // extras while it starts.
    qxhost::setElevationCall(c.elevationCall);
    install(kFull, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    EXPECT_EQ(1, callCollision<CountFn>("probeExtrasCalls"));
    EXPECT_EQ(1, callCollision<CountFn>("probeInitintsBeforeExtras"));
    const HostExtras* x = callCollision<ExtrasFn>("probeExtras");
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(sizeof(HostExtras), x->size);
    EXPECT_EQ(kHostExtrasVersion, x->version);
    // A null field is how the module learns that the host has no such call, so it has to test the
    // field before calling through it. The test ends here for the same reason.
    if (!c.elevationCall) {
        EXPECT_EQ(nullptr, x->surfaceElevation);
        return;
    }
    ASSERT_NE(nullptr, x->surfaceElevation);
    // Longitude comes before latitude. 0.5 is not above 1.0 and gives 300, 1.5 is and gives 7;
    // with the two angles swapped, -0.1 would be taken as the longitude and the second call would
    // give 300.
    EXPECT_EQ(300.0, x->surfaceElevation(moon, 0.5, 0.1));
    EXPECT_EQ(7.0, x->surfaceElevation(moon, 1.5, -0.1));
}

INSTANTIATE_TEST_SUITE_P(Hosts, CoreExtras,
                         ::testing::Values(ExtrasCase{"a later host", true},
                                           ExtrasCase{"an older host, without the call", false}));

// What the user sees depends on what is absent: two boxes without the module, one with initint but
// no maincall, none with maincall but no initint.
TEST_F(CoreStart, MaincallWithoutInitintShowsNothingAndGetsNoStep) {
    install(kMaincallOnly, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_TRUE(boxes().empty());
    qxhost::runSteps(3, 0.1);
    // Calls the exported step directly as well, so that the count of 0 shows the core holding the
    // step back and does not rest on the host having delivered one.
    PostStepFn step = qxGetProc<PostStepFn>(coreModule(id), "opcPostStep");
    ASSERT_NE(nullptr, step);
    step(1.0, 2.0, 3.0);
    EXPECT_EQ(0, callCollision<CountFn>("probeMaincallCalls"));
}

// The table initint saw: every slot with a function filled, every null slot
// null, and host functions stored as the host's own addresses.
TEST_F(CoreStart, InitintGetsTheFilledTable) {
    install(kInitintOnly, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const BridgeTable* copy = callCollision<TableFn>("probeTableCopy");
    ASSERT_NE(nullptr, copy);
    // Reads the table as a plain array of kBridgeSlotCount pointers, which holds only while
    // BridgeTable consists of pointer-sized slots with no gaps. A member of another size would
    // shift the slots after it.
    void* const* slots = reinterpret_cast<void* const*>(copy);
    for (size_t n = 0; n < kBridgeSlotCount; ++n) {
        bool isNull = false;
        // Each slot is looked up in the list of null slots, so the check works both ways: an empty
        // slot that should be filled fails, and so does a filled one that should be null.
        for (int k : kBridgeNullSlots) isNull = isNull || static_cast<size_t>(k) == n;
        if (isNull) {
            EXPECT_EQ(nullptr, slots[n]) << "slot " << n << " (" << bridgeslotname(static_cast<int>(n)) << ")";
        } else {
            EXPECT_NE(nullptr, slots[n]) << "slot " << n << " (" << bridgeslotname(static_cast<int>(n)) << ")";
        }
    }
    EXPECT_EQ(&oapiGetSize, copy->oapiGetSize);
    EXPECT_EQ(&oapiGetObjectName, copy->oapiGetObjectName);
    EXPECT_EQ(&oapiGetVesselInterface, copy->oapiGetVesselInterface);
    EXPECT_EQ(&oapiGetFocusInterface, copy->oapiGetFocusInterface);
    EXPECT_EQ(&oapiGetVesselCount, copy->oapiGetVesselCount);
    EXPECT_EQ(&oapiGetVesselByIndex, copy->oapiGetVesselByIndex);
    EXPECT_EQ(&oapiCameraTargetDist, copy->oapiCameraTargetDist);
    EXPECT_EQ(&oapiCameraScaleDist, copy->oapiCameraScaleDist);
    EXPECT_EQ(&oapiGetGlobalPos, copy->oapiGetGlobalPos);
    EXPECT_EQ(&oapiGetEquPos, copy->oapiGetEquPos);
    EXPECT_EQ(&oapiGetAltitude, copy->oapiGetAltitude);
    // The core's own table, handed by address, does not change afterwards.
    const BridgeTable* seen = callCollision<TableFn>("probeTableSeen");
    ASSERT_NE(nullptr, seen);
    // The copy keeps the contents as initint saw them, while the other pointer leads to the core's
    // live table. Comparing after two steps catches a slot rewritten in the meantime.
    qxhost::runSteps(2, 0.1);
    EXPECT_EQ(0, std::memcmp(copy, seen, sizeof(BridgeTable)));
}

// The core's adapters answer through their slots.
TEST_F(CoreStart, AdapterSlotsReachTheHost) {
    qxhost::BodyDesc b = qxhost::makeBodyDesc("Mars", 3389500.0, 6.4e23);
    const OBJHANDLE body = qxhost::addBody(b);
    qxhost::VesselDesc v = qxhost::makeVesselDesc("Rover", body);
    v.fuel = 0.3;
    const OBJHANDLE vessel = qxhost::addVessel(v);
    install(kInitintOnly, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const BridgeTable* t = callCollision<TableFn>("probeTableCopy");
    ASSERT_NE(nullptr, t);
    VESSEL* iface = t->oapiGetVesselInterface(vessel);
    ASSERT_NE(nullptr, iface);

    EXPECT_EQ(0.3, t->vesselGetStatusValue(iface, 6));
    EXPECT_EQ(body, t->vesselGetSurfaceRef(iface));
    EXPECT_EQ(v.cogElev, t->vesselGetCOG_elev(iface));
    VECTOR3 a, c2, c3;
    // One component of each output is enough to tell the order: the second axis points along z and
    // the third along y, so exchanging those two would fail.
    t->bodyGetAxes(body, &a, &c2, &c3);
    EXPECT_EQ(1.0, a.x);
    EXPECT_EQ(1.0, c2.z);
    EXPECT_EQ(1.0, c3.y);
    // The text must be passed on as data, never as a format string: in "50% done" the characters
    // "% d" form a valid printf conversion, which would read an argument that was not given.
    t->setDebugString("50% done");
    EXPECT_STREQ("50% done", qxhost::debugLine());
    // Drops the calls made by the lookups above, so that the record holds just the two writes
    // below, in the order they were made.
    qxhost::clearRecordedCalls();
    t->vesselShiftRpos(iface, 0.0, 0.0, 5.0);
    t->vesselSetSize(iface, 12.0);
    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(qxhost::CallKind::DefSetStateEx, calls[0].kind);
    EXPECT_EQ(qxhost::CallKind::SetSize, calls[1].kind);
}

// The values are kept as bit patterns because comparing doubles would not do: a NaN is unequal
// even to itself, and negative zero equals positive zero, so a lost sign would go unnoticed.
struct StepBits {
    const char* why;
    uint64_t simt, simdt, mjd;
};

void PrintTo(const StepBits& c, std::ostream* os) {
    *os << c.why;
}

// Copies the bytes instead of converting the number: 0x4059000000000000 becomes 100.0, where a
// plain conversion would give about 4.6e18.
double fromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class StepForwarding : public StagedTree, public ::testing::WithParamInterface<StepBits> {};

TEST_P(StepForwarding, MaincallGetsTheSameThreeDoublesBitForBit) {
    const StepBits c = GetParam();
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_TRUE(boxes().empty());
    PostStepFn step = qxGetProc<PostStepFn>(coreModule(id), "opcPostStep");
    ASSERT_NE(nullptr, step);

    // The step is called directly because the host would pass its own clock values, not these
    // patterns. The probe hands them back as integers, so the way back cannot alter them.
    step(fromBits(c.simt), fromBits(c.simdt), fromBits(c.mjd));

    EXPECT_EQ(1, callCollision<CountFn>("probeMaincallCalls"));
    uint64_t got[3] = {0, 0, 0};
    callCollision<LastStepFn>("probeLastStep", got);
    EXPECT_EQ(c.simt, got[0]);
    EXPECT_EQ(c.simdt, got[1]);
    EXPECT_EQ(c.mjd, got[2]);
}

// The first row is 100.0, 0.1 and 56564.0, all different, so arguments passed in the wrong order
// show up. A signalling NaN has its top mantissa bit clear; arithmetic on 0x7FF0000000000001 would
// typically turn it into 0x7FF8000000000001, which the bit comparison catches.
INSTANTIATE_TEST_SUITE_P(
    Values, StepForwarding,
    ::testing::Values(StepBits{"ordinary values in order", 0x4059000000000000ull, 0x3FB999999999999Aull,
                               0x40EB9E8000000000ull},
                      StepBits{"quiet NaNs with payloads", 0x7FF8DEADBEEF0001ull, 0xFFF800000000CAFEull,
                               0x7FFFFFFFFFFFFFFFull},
                      StepBits{"signalling NaN stays signalling", 0x7FF0000000000001ull, 0x7FF4000000000000ull,
                               0xFFF0000000000ABCull},
                      StepBits{"negative zero and denormals", 0x8000000000000000ull, 0x0000000000000001ull,
                               0x800FFFFFFFFFFFFFull},
                      StepBits{"infinities and the largest double", 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                               0x7FEFFFFFFFFFFFFFull}));

TEST_F(CoreStart, HostStepsReachMaincallInOrder) {
    install(kFull, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    qxhost::runSteps(4, 0.25);
    EXPECT_EQ(4, callCollision<CountFn>("probeMaincallCalls"));
    // The probe keeps only the latest step, so these values belong to the fourth one and must
    // equal the host's clock as it stands after runSteps. 0.25 is exact in binary, which makes
    // plain equality fit for the step length.
    uint64_t got[3];
    callCollision<LastStepFn>("probeLastStep", got);
    EXPECT_EQ(qxhost::simTime(), fromBits(got[0]));
    EXPECT_EQ(0.25, fromBits(got[1]));
    EXPECT_EQ(qxhost::simMJD(), fromBits(got[2]));
}

using CoreEnd = StagedTree;

TEST_F(CoreEnd, AfterAFailedLoadOnlyTheModeIsUnregistered) {
    // No collision module is installed, and that is the load that fails; the core itself still
    // loads and gets a valid id.
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // The number is looked up before the unload, because afterwards the name is no longer found
    // and the record could not be matched to it.
    const int mode = qxhost::findMfdMode("3D Surface");
    ASSERT_NE(-1, mode);
    qxhost::clearRecordedCalls();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
    const std::vector<qxhost::HostCall> calls = qxhost::recordedCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(qxhost::CallKind::UnregisterMFDMode, calls[0].kind);
    EXPECT_EQ(mode, calls[0].number);
    EXPECT_EQ(-1, qxhost::findMfdMode("3D Surface"));
}

// The SDK library's unload entry calls ExitModule again after the host's
// call; the mode goes once and the collision module is released once.
TEST_F(CoreEnd, ReleasesTheCollisionModuleOnceAndUnregistersOnce) {
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // Seeing 1 here gives the 0 at the end its meaning: the counter lives in the module, so it
    // returns to 0 only when the module has really been unloaded and loaded anew.
    ASSERT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
    qxhost::clearRecordedCalls();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::UnregisterMFDMode).size());
    // Released: loading it now gives a fresh module that initint never saw.
    EXPECT_EQ(0, callCollision<CountFn>("probeInitintCalls"));
}


// The core tells the collision module it goes (exitint, where the module has
// one) and releases it. The test holds the module as a terrain add-on would,
// so that the count outlives the core's release; once it lets go, a load
// finds a fresh module: the core has released its hold too.
struct ExitCase {
    const char* name;
    const char* module;
    int exits;  // exitint calls the core makes as it ends
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const ExitCase kExitCases[] = {
    {"WithExitint", kFull, 1},
    {"WithoutExitint", kInitintOnly, 0},
};

class CoreEndExit : public StagedTree, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CoreEndExit, TellsTheModuleOnceThenReleasesIt) {
    const ExitCase& c = GetParam();
    install(c.module, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // Loading a module that is already in the process returns the same instance and raises its
    // reference count. The core's release then leaves it mapped, and the two function pointers
    // fetched below stay valid across the unload.
    HMODULE held = LoadLibraryA("modules\\collision.dll");
    ASSERT_NE(nullptr, held);
    const CountFn exits = qxGetProc<CountFn>(held, "probeExitintCalls");
    const CountFn starts = qxGetProc<CountFn>(held, "probeInitintCalls");
    ASSERT_NE(nullptr, exits);
    ASSERT_NE(nullptr, starts);
    ASSERT_EQ(1, starts()) << "the core's module, not a second one";
    EXPECT_EQ(0, exits()) << "nothing before the end";
    EXPECT_TRUE(qxhost::unloadPlugin(id));
    EXPECT_EQ(c.exits, exits());
    // Gives up the test's own hold, after which exits and starts must not be called any more. Had
    // the core kept its hold, the module would stay loaded and the next line would read 1.
    FreeLibrary(held);
    EXPECT_EQ(0, callCollision<CountFn>("probeInitintCalls")) << "released by the core";
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CoreEndExit, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

// A host that unloads the library without calling ExitModule: the SDK
// library's unload entry ends the module all the same.
TEST_F(CoreEnd, UnloadWithoutExitModuleStillEnds) {
    install(kFull, "collision.dll");
    HMODULE core = LoadLibraryA("..\\..\\modules\\plugin\\Quarrix-core.dll");
    ASSERT_NE(nullptr, core);
    EntryFn init = qxGetProc<EntryFn>(core, "InitModule");
    ASSERT_NE(nullptr, init);
    // LoadLibraryA goes past the host's plugin loader, so the test has to make the InitModule call
    // itself.
    init(nullptr);
    ASSERT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
    qxhost::clearRecordedCalls();
    // Drops the reference the test took, so the library's unload entry runs before this call
    // returns. The init pointer is dead from here on.
    FreeLibrary(core);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::UnregisterMFDMode).size());
    EXPECT_EQ(-1, qxhost::findMfdMode("3D Surface"));
    EXPECT_EQ(0, callCollision<CountFn>("probeInitintCalls"));
}

// Once ExitModule has released the collision module, a late step must not
// jump into it.
TEST_F(CoreEnd, StepAfterExitModuleReachesNothing) {
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EntryFn exitModule = qxGetProc<EntryFn>(coreModule(id), "ExitModule");
    PostStepFn step = qxGetProc<PostStepFn>(coreModule(id), "opcPostStep");
    ASSERT_NE(nullptr, exitModule);
    ASSERT_NE(nullptr, step);
    // ExitModule is called by hand while the plugin stays loaded, so the step pointer still leads
    // to valid code and only the collision module is gone.
    exitModule(nullptr);
    step(1.0, 0.1, 51000.0);
    // Had the core kept the module and forwarded the step, this would read 1.
    EXPECT_EQ(0, callCollision<CountFn>("probeMaincallCalls"));
    qxhost::clearRecordedCalls();
    EXPECT_TRUE(qxhost::unloadPlugin(id));
    // The mode went with the direct ExitModule call, before the record was cleared; the unload
    // ends the module again and must not unregister it a second time.
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::UnregisterMFDMode).empty());
}

// The host calls InitModule once; a second call starts nothing twice.
TEST_F(CoreStart, SecondInitModuleChangesNothing) {
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EntryFn init = qxGetProc<EntryFn>(coreModule(id), "InitModule");
    ASSERT_NE(nullptr, init);
    qxhost::clearRecordedCalls();
    init(nullptr);
    // No call of any recorded kind means that the second start neither registers the mode again
    // nor shows a box; the probe's count shows that initint was not repeated either.
    EXPECT_EQ(0, qxhost::recordedCallCount());
    EXPECT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
    EXPECT_EQ(1, qxhost::mfdModeCount());
}

// The mode the loaded module registered gives the host its display.
TEST_F(CoreStart, RegisteredModeOpensTheSurfaceDisplay) {
    qxhost::BodyDesc b = qxhost::makeBodyDesc("Moon", 1737400.0, 7.342e22);
    const OBJHANDLE vessel = qxhost::addVessel(qxhost::makeVesselDesc("Probe", qxhost::addBody(b)));
    VESSEL* iface = qxhost::vesselInterface(vessel);
    const int id = loadCore();
    ASSERT_GE(id, 0);
    const int mode = qxhost::findMfdMode("3D Surface");
    ASSERT_NE(-1, mode);
    MFD* display = qxhost::openMfd(mode, 512, 256, iface);
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(512u, display->Width());
    EXPECT_EQ(256u, display->Height());
    EXPECT_EQ(iface, display->Vessel());
    qxhost::updateMfd(display);
    // No collision module is installed in this test, yet the mode opens a working display, whose
    // title reads N/I after the update.
    EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
    EXPECT_STREQ("SAV", display->ButtonLabel(1));
    EXPECT_TRUE(qxhost::closeMfd(display));
    // Packs the display size into one value, height in the upper 16 bits and width in the lower:
    // 256 and 512 give 0x01000200.
    const WPARAM packed = (WPARAM(256) << 16) | WPARAM(512);
    EXPECT_EQ(0, qxhost::sendMfdMessage(mode, 2, 0, packed, reinterpret_cast<LPARAM>(iface)));
}

TEST_F(CoreStart, AnnouncesItselfAndGivesTheSdkDateStamp) {
    const int id = loadCore();
    ASSERT_GE(id, 0);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::InitLib).size());
    VersionFn version = qxGetProc<VersionFn>(coreModule(id), "GetModuleVersion");
    ASSERT_NE(nullptr, version);
    // An array, not a pointer to the literal, so that Date2Int is given a buffer that may be
    // written to.
    char date[] = "Apr 25 2006";
    const int expected = Date2Int(date);
    EXPECT_EQ(expected, version());
    // Taken after the test's own Date2Int call and the first version() call, so the count may
    // include both. The further version() call must leave it unchanged, which shows that the stamp
    // is not worked out again each time.
    const long long asked = qxhost::hostCallCount("Date2Int");
    EXPECT_EQ(expected, version());
    EXPECT_EQ(asked, qxhost::hostCallCount("Date2Int"));
}

}  // namespace
