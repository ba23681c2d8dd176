// The plug-in loader: InitModule with the library handle at load,
// opcPostStep of every plug-in after each world step with the step's values
// bit for bit, ExitModule then unload, last loaded first.
#include "host_fixture.h"

#include <cstring>
#include <limits>
#include <string>

#include "quarrix_host/plugins.h"

using namespace hosttest;

namespace {

// Loads probe DLLs through the host's plug-in loader and checks when, in what order and with which
// values their entry points are called. Each entry appends a letter and the plug-in's tag to the
// host's debug line, so order across plug-ins reads as a string such as "IA IB PA PB ". Numbers
// come from the probe's exported probeState, whose parameter list this type must match; it is
// reached through the module handle, so the plug-in must still be loaded.
typedef void (*ProbeStateFn)(double*, double*, int*, int*, HINSTANCE*);

const char kProbeA[] = "modules\\plugin\\HostProbeA.dll";
const char kProbeB[] = "modules\\plugin\\HostProbeB.dll";

// args holds time, step length and MJD as passed to the last opcPostStep; host holds the time and
// MJD the plug-in read from the host during that same call.
struct ProbeState {
    double args[3];
    double host[2];
    int inits, postSteps;
    HINSTANCE instance;
};

// Uses EXPECT because the ASSERT macros need a function returning void. If the export is not
// found, the caller gets an all-zero state along with the recorded failure.
ProbeState probe(int id) {
    qxhost::PluginInfo info{};
    ProbeState s{};
    EXPECT_TRUE(qxhost::pluginInfo(id, &info));
    ProbeStateFn fn = qxGetProc<ProbeStateFn>(info.module, "probeState");
    EXPECT_NE(fn, nullptr);
    if (fn) fn(s.args, s.host, &s.inits, &s.postSteps, &s.instance);
    return s;
}

// Compares representations, since == takes 0.0 and -0.0 as equal and a NaN as different from
// itself.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Plugins : public HostWorld {
protected:
    void TearDown() override {
        // Comes before the base teardown because ExitModule still writes to the host's debug line.
        // It also clears up after tests that leave plug-ins loaded or stop early.
        qxhost::unloadAllPlugins();
        HostWorld::TearDown();
    }
};

TEST_F(Plugins, InitModuleGetsTheLibraryHandle) {
    const int id = qxhost::loadPlugin(kProbeA);
    ASSERT_GE(id, 0);
    qxhost::PluginInfo info{};
    ASSERT_TRUE(qxhost::pluginInfo(id, &info));
    EXPECT_TRUE(info.loaded);
    EXPECT_TRUE(info.hasInit && info.hasPostStep && info.hasExit);
    EXPECT_STREQ(info.path, kProbeA);
    const ProbeState s = probe(id);
    EXPECT_EQ(s.instance, reinterpret_cast<HINSTANCE>(info.module));
    EXPECT_STREQ(qxhost::debugLine(), "IA ");
}

TEST_F(Plugins, EveryPluginIsCalledAfterEachWorldStepInLoadOrder) {
    const int a = qxhost::loadPlugin(kProbeA), b = qxhost::loadPlugin(kProbeB);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(qxhost::loadedPluginCount(), 2);
    const int before = probe(a).postSteps;
    qxhost::runSteps(3, 0.25);
    EXPECT_STREQ(qxhost::debugLine(), "IA IB PA PB PA PB PA PB ");
    EXPECT_EQ(probe(a).postSteps, before + 3);
    // 0.25 and its multiples are exact in binary, so plain equality holds here.
    EXPECT_EQ(qxhost::simTime(), 0.75);
}

TEST_F(Plugins, PostStepGetsTheStepsValuesBitForBit) {
    const int id = qxhost::loadPlugin(kProbeA);
    ASSERT_GE(id, 0);
    qxhost::setSimTime(0.1);
    qxhost::setSimMJD(60000.123456789);
    qxhost::runStep(0.2);
    ProbeState s = probe(id);
    EXPECT_TRUE(sameBits(s.args[0], qxhost::simTime()));
    EXPECT_TRUE(sameBits(s.args[1], 0.2));
    EXPECT_TRUE(sameBits(s.args[2], qxhost::simMJD()));
    // The world had already stepped when the plug-in was called.
    EXPECT_TRUE(sameBits(s.host[0], s.args[0]));
    EXPECT_TRUE(sameBits(s.host[1], s.args[2]));
    // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3, so a value rounded on the way would be
    // noticed.
    EXPECT_TRUE(sameBits(s.args[0], 0.1 + 0.2));

    const double odd[][3] = {
        {0.1 + 0.2, std::numeric_limits<double>::denorm_min(), -0.0},
        {1e308, 5e-324, 51544.5000000001},
        {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1.0 / 3.0},
    };
    for (const auto& row : odd) {
        // Calls the plug-ins directly, without a world step, because a NaN step length given to
        // runStep would reach no plug-in.
        qxhost::postStepPlugins(row[0], row[1], row[2]);
        s = probe(id);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(s.args[k], row[k])) << k;
    }
}

TEST_F(Plugins, UnloadCallsExitModuleLastLoadedFirst) {
    ASSERT_GE(qxhost::loadPlugin(kProbeA), 0);
    ASSERT_GE(qxhost::loadPlugin(kProbeB), 0);
    qxhost::clearDebugLine();
    qxhost::unloadAllPlugins();
    // "E" means ExitModule got the handle InitModule got.
    EXPECT_STREQ(qxhost::debugLine(), "EB EA ");
    EXPECT_EQ(qxhost::loadedPluginCount(), 0);
    qxhost::runStep(0.1);  // nothing left to call
    EXPECT_STREQ(qxhost::debugLine(), "EB EA ");
}

TEST_F(Plugins, UnloadingOneLeavesTheOthers) {
    const int a = qxhost::loadPlugin(kProbeA), b = qxhost::loadPlugin(kProbeB);
    EXPECT_TRUE(qxhost::unloadPlugin(a));
    EXPECT_FALSE(qxhost::unloadPlugin(a));
    qxhost::PluginInfo info{};
    // The id still answers after the unload, now with loaded false, so it can be told from an id
    // that never existed.
    ASSERT_TRUE(qxhost::pluginInfo(a, &info));
    EXPECT_FALSE(info.loaded);
    qxhost::clearDebugLine();
    qxhost::runStep(0.1);
    EXPECT_STREQ(qxhost::debugLine(), "PB ");
    EXPECT_TRUE(qxhost::unloadPlugin(b));
}

TEST_F(Plugins, PluginWithoutEntryPointsLoadsAndIsLeftAlone) {
    const int id = qxhost::loadPlugin("modules/plugin/HostBare.dll");
    ASSERT_GE(id, 0);
    qxhost::PluginInfo info{};
    ASSERT_TRUE(qxhost::pluginInfo(id, &info));
    EXPECT_FALSE(info.hasInit || info.hasPostStep || info.hasExit);
    qxhost::runSteps(2, 0.5);
    EXPECT_EQ(qxhost::simTime(), 1.0);
    EXPECT_TRUE(qxhost::unloadPlugin(id));
}

TEST_F(Plugins, BadPathsLoadNothing) {
    // 400 characters is beyond the classic Windows MAX_PATH of 260.
    const std::string tooLong(400, 'a');
    const char* paths[] = {nullptr, "", "modules\\plugin\\NoSuchPlugin.dll", tooLong.c_str()};
    for (const char* p : paths) EXPECT_EQ(qxhost::loadPlugin(p), -1) << (p ? p : "(null)");
    EXPECT_EQ(qxhost::loadedPluginCount(), 0);
    EXPECT_FALSE(qxhost::unloadPlugin(-1));
    EXPECT_FALSE(qxhost::unloadPlugin(12345));
}

TEST_F(Plugins, StepsOfNoLengthCallNoPlugin) {
    const int id = qxhost::loadPlugin(kProbeA);
    const int before = probe(id).postSteps;
    qxhost::runStep(0.0);
    qxhost::runStep(-1.0);
    // A NaN compares false with everything, so a check for dt <= 0 alone would let it through.
    qxhost::runStep(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(probe(id).postSteps, before);
    EXPECT_EQ(qxhost::simTime(), 0.0);
}

}  // namespace
