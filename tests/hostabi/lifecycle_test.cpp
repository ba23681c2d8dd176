// The host-ABI core as the host loads it: LoadLibraryA, whose DllMain calls
// the host's InitLib, which asks for the version and calls InitModule;
// steps; FreeLibrary, whose DllMain calls ExitModule. And the starts that
// fail, whose message boxes the test host takes from the core's import
// table, so they reach the call record and no test waits for a user.
#include <cstdint>
#include <cstring>
#include <vector>

#include "hostabi_env.h"
#include "quarrix/bridge_table.h"
#include "quarrix/host_extras.h"
#include "staged_tree.h"

namespace {

typedef int(QX_CDECL* CountFn)();
typedef void(QX_CDECL* LastStepFn)(uint64_t bits[3]);

const char kFull[] = "test/core/full/collision.dll";
const char kInitintOnly[] = "test/core/initint-only/collision.dll";
const char kMaincallOnly[] = "test/core/maincall-only/collision.dll";

std::vector<qxhost::HostCall> boxes() {
    return qxhost::recordedCalls(qxhost::CallKind::MessageBox);
}

using HostAbiCore = StagedTree;

TEST_F(HostAbiCore, LoadsThroughInitLibAndGivesTheDateStamp) {
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0) << "the host-ABI core did not load: an import orbiter.exe lacks?";
    int hasInit = 0;
    EXPECT_EQ(60425, testHost().pluginVersion(coreModule(id), &hasInit));
    EXPECT_EQ(1, hasInit);
    qxhost::PluginInfo info;
    ASSERT_TRUE(qxhost::pluginInfo(id, &info));
    EXPECT_TRUE(info.hasInit && info.hasPostStep && info.hasExit);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::InitLib).size());
    const std::vector<qxhost::HostCall> registered = qxhost::recordedCalls(qxhost::CallKind::RegisterMFDMode);
    ASSERT_EQ(1u, registered.size());
    EXPECT_STREQ("3D Surface", registered[0].text);
    EXPECT_EQ(0x26u, registered[0].key);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(1, callCollision<CountFn>("probeInitintCalls"));
}

// The host's own terrain: 300 m, 7 m east of longitude 1.
double hostTerrain(void*, OBJHANDLE, double lng, double) { return lng > 1.0 ? 7.0 : 300.0; }

// The core finds the later hosts' elevation in the host program by its
// Microsoft name (no import) and hands it on after initint.
TEST_F(HostAbiCore, HandsOnTheHostsElevationFoundInTheHostProgram) {
    typedef const HostExtras*(QX_CDECL* ExtrasFn)();
    const OBJHANDLE moon = qxhost::addBody(qxhost::makeBodyDesc("Moon", 1737400.0, 7.342e22));
    ASSERT_NE(nullptr, moon);
    qxhost::setHostTerrain(&hostTerrain, nullptr);
    install(kFull, "collision.dll");
    ASSERT_GE(loadCore(), 0);
    EXPECT_EQ(1, callCollision<CountFn>("probeExtrasCalls"));
    const HostExtras* x = callCollision<ExtrasFn>("probeExtras");
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(sizeof(HostExtras), x->size);
    ASSERT_NE(nullptr, x->surfaceElevation) << "?oapiSurfaceElevation@@YANPAXNN@Z not found in orbiter.exe";
    EXPECT_EQ(300.0, x->surfaceElevation(moon, 0.5, 0.1));
    EXPECT_EQ(7.0, x->surfaceElevation(moon, 1.5, 0.1));
}

TEST_F(HostAbiCore, StepsReachMaincallBitForBitAndEndWithFreeLibrary) {
    install(kFull, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    // Values whose bits a conversion on the way would change.
    const uint64_t bits[3] = {0x8000000000000000ull, 0x0000000000000001ull, 0x7FF8000000000123ull};
    double v[3];
    std::memcpy(v, bits, sizeof v);
    testHost().postStep(coreModule(id), v[0], v[1], v[2]);
    EXPECT_EQ(1, callCollision<CountFn>("probeMaincallCalls"));
    uint64_t got[3] = {0, 0, 0};
    callCollision<LastStepFn>("probeLastStep", got);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bits[i], got[i]) << "value " << i;
    qxhost::runSteps(2, 0.1);
    EXPECT_EQ(3, callCollision<CountFn>("probeMaincallCalls"));

    qxhost::clearRecordedCalls();
    ASSERT_TRUE(qxhost::unloadPlugin(id));
    // ExitModule ran from DllMain: the mode is gone, and nothing steps on.
    const std::vector<qxhost::HostCall> unregistered = qxhost::recordedCalls(qxhost::CallKind::UnregisterMFDMode);
    ASSERT_EQ(1u, unregistered.size());
    EXPECT_EQ(1.0, unregistered[0].value);
    EXPECT_EQ(-1, qxhost::findMfdMode("3D Surface"));
}

struct FailedStart {
    const char* why;
    const char* module;  // null: no collision module at all
    std::vector<const char*> boxes;
    int initintCalls;
};

void PrintTo(const FailedStart& c, std::ostream* os) {
    *os << c.why;
}

class HostAbiFailedStart : public StagedTree, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(HostAbiFailedStart, ShowsItsBoxesAndForwardsNoStep) {
    const FailedStart& c = GetParam();
    if (c.module != nullptr) install(c.module, "collision.dll");
    const int id = loadCore();
    ASSERT_GE(id, 0);
    const std::vector<qxhost::HostCall> shown = boxes();
    ASSERT_EQ(c.boxes.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_STREQ(c.boxes[i], shown[i].text);
        EXPECT_STREQ("Error!", shown[i].caption);
        EXPECT_EQ(0, shown[i].number);  // MB_OK, no owner
    }
    // The mode is there in every case.
    EXPECT_NE(-1, qxhost::findMfdMode("3D Surface"));
    qxhost::runSteps(3, 0.1);
    if (c.module != nullptr) {
        EXPECT_EQ(c.initintCalls, callCollision<CountFn>("probeInitintCalls"));
        EXPECT_EQ(0, callCollision<CountFn>("probeMaincallCalls"));
    }
    qxhost::clearRecordedCalls();
    ASSERT_TRUE(qxhost::unloadPlugin(id));
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::UnregisterMFDMode).size());
}

// A fixture module of the same build, beside the test host, with a static
// object whose constructor counts its runs.
class HostAbiRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA("static_init.dll");
        ASSERT_NE(nullptr, module);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    template <typename Fn>
    Fn proc(const char* name) {
        const Fn f = qxGetProc<Fn>(module, name);
        if (!f) ADD_FAILURE() << "static_init.dll exports no " << name;
        return f;
    }
    HMODULE module = nullptr;
};

typedef HANDLE(QX_CDECL* HandleFn)();

// The runtime's entry runs the constructors of a module's static objects,
// before its DllMain, as the Microsoft runtime's does.
TEST_F(HostAbiRuntime, ConstructorsOfStaticObjectsRunBeforeDllMain) {
    const HandleFn heap = proc<HandleFn>("staticInitHeap"), seen = proc<HandleFn>("staticInitSeenByDllMain");
    ASSERT_TRUE(heap && seen);
    EXPECT_EQ(GetProcessHeap(), heap()) << "the constructor ran";
    EXPECT_EQ(GetProcessHeap(), seen()) << "before DllMain";
}

// The loader calls the entry again for every thread the process starts
// and ends (Wine too); the constructors ran at the module's attach and must
// not run over the objects they made.
DWORD WINAPI startedThread(LPVOID) { return 0; }

TEST_F(HostAbiRuntime, ConstructorsOfStaticObjectsRunOnceAsThreadsStart) {
    const CountFn constructed = proc<CountFn>("staticInitConstructed");
    const CountFn attaches = proc<CountFn>("staticInitThreadAttaches");
    ASSERT_TRUE(constructed && attaches);
    EXPECT_EQ(1, constructed());
    const int before = attaches();
    for (int n = 0; n < 2; ++n) {
        HANDLE thread = CreateThread(nullptr, 0, startedThread, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        CloseHandle(thread);
    }
    ASSERT_EQ(before + 2, attaches()) << "the loader told the module of both threads";
    EXPECT_EQ(1, constructed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostAbiFailedStart,
    ::testing::Values(
        FailedStart{"no collision module", nullptr,
                    {"modules\\collision.dll not found. Check installation.", "Collision module Not Found!"}, 0},
        FailedStart{"no maincall", kInitintOnly, {"Collision module error"}, 1},
        FailedStart{"no initint", kMaincallOnly, {}, 0}));

}  // namespace
