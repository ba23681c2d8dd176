// The sample plug-in as the host runs it: loaded by the host stand-in beside
// Quarrix-core.dll, with and without the terrain add-on, it shows the focus
// vessel's terrain values in the debug line and switches terrain contact off
// for the vessel its configuration names.
//
// Each case builds a host working directory of its own,
// <stage>/addon-kit/sample/<case>/: modules/plugin/ with the two plug-ins
// (and the probe's configuration), modules/collision.dll and
// modules/relivex.dll when the case has them. The program starts in the
// staged tree and moves there. On Windows a relative "modules\..." path is
// looked up beside the program before the working directory, so there the
// build puts a copy of the program into each case's folder, as the host's
// own program sits in its working directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"
#include "quarrix_host/world.h"

#define QXT_VECTOR3 VECTOR3
#include "quarrix/terrain_api.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMoonRadius = 1737400.0;
constexpr double kTerrain = 45.6;      // the test provider's terrain above the mean radius
constexpr double kCogElev = 2.0;       // makeVesselDesc's centre-of-gravity elevation
constexpr const char* kCorePath = "modules\\plugin\\Quarrix-core.dll";
constexpr const char* kProbePath = "modules\\plugin\\QuarrixTerrainProbe.dll";

enum class Order { CoreFirst, ProbeFirst, ProbeAlone };

struct ProbeCase {
    const char* name;
    Order order;
    bool collision;     // modules/collision.dll in the tree
    bool provider;      // modules/relivex.dll in the tree, answering kTerrain
    const char* config; // the probe's configuration file, null for none
    const char* line;   // the debug line after the steps
    bool switchedOff;   // GL-02 has terrain contact off
    bool vessels = true; // false: the world has a body and no vessel
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

const char* const kConfig = "; the probe's vessels\ndisable = GL-02\ndisable = nobody by this name\n";
// The focus vessel switched off too: the step computes no clearance for it,
// and its terrain comes from the probe, not from the first set's 0.0.
const char* const kFocusOffConfig = "disable = GL-01\ndisable = GL-02\n";

// GL-01 flies upright 1000 m up over level terrain 45.6 m high: its points,
// 2 m below its centre of gravity, are 952.4 m above the terrain (VSGetATL
// would give 998.0 m, the heights being left out that far up), the radar
// along its own down axis meets the terrain 954.4 m away, the ground turns
// under it at 2.6617e-6 rad/s times 1737445.6 m, 4.6 m/s, and the terrain
// is level. Without a provider there is no terrain data: no slope, terrain,
// radar or relief.
const char* const kTerrainLine =
    "Quarrix: clearance 952.4 m, slope 0.0 deg, terrain 45.6 m, radar 954.4 m, ground 4.6 m/s, relief 0.0 m (GL-01)";
constexpr double kMoonRate = 2.6617e-6;

const ProbeCase kCases[] = {
    {"Terrain", Order::CoreFirst, true, true, kConfig, kTerrainLine, true},
    {"ProbeStartsFirst", Order::ProbeFirst, true, true, kConfig, kTerrainLine, true},
    {"NoTerrainProvider", Order::CoreFirst, true, false, kConfig,
     "Quarrix: clearance 998.0 m, slope n/a, terrain n/a, radar n/a, ground 4.6 m/s, relief n/a (GL-01)", true},
    {"FocusContactOff", Order::CoreFirst, true, true, kFocusOffConfig,
     "Quarrix: contact off, slope 0.0 deg, terrain 45.6 m, radar 954.4 m, ground 4.6 m/s, relief 0.0 m (GL-01)", true},
    {"FocusContactOffNoTerrainProvider", Order::CoreFirst, true, false, kFocusOffConfig,
     "Quarrix: contact off, slope n/a, terrain n/a, radar n/a, ground 4.6 m/s, relief n/a (GL-01)", true},
    {"NoConfiguration", Order::CoreFirst, true, true, nullptr, kTerrainLine, false},
    {"NoCollisionModule", Order::CoreFirst, false, false, kConfig, "Quarrix terrain add-on not installed", false},
    {"NoTerrainAddon", Order::ProbeAlone, true, true, kConfig, "Quarrix terrain add-on not installed", false},
    {"NoFocusVessel", Order::CoreFirst, true, true, kConfig, "Quarrix: no focus vessel", false, false},
};

void copyInto(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

int setTouchdownCalls(OBJHANDLE vessel) {
    int n = 0;
    for (const qxhost::HostCall& call : qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints)) {
        if (call.vessel == vessel) ++n;
    }
    return n;
}

class SampleProbe : public ::testing::TestWithParam<ProbeCase> {
protected:
    void SetUp() override {
        const ProbeCase& c = GetParam();
        stage_ = fs::current_path();
        fs::path tree = stage_ / "addon-kit" / "sample" / c.name;
        std::error_code ignored;
        fs::remove_all(tree / "modules", ignored);
        copyInto(stage_ / "modules" / "plugin" / "Quarrix-core.dll", tree / "modules" / "plugin" / "Quarrix-core.dll");
        copyInto(stage_ / "modules" / "plugin" / "QuarrixTerrainProbe.dll",
                 tree / "modules" / "plugin" / "QuarrixTerrainProbe.dll");
        if (c.collision) copyInto(stage_ / "modules" / "collision.dll", tree / "modules" / "collision.dll");
        if (c.provider) copyInto(stage_ / "providers" / "test" / "relivex.dll", tree / "modules" / "relivex.dll");
        if (c.config != nullptr) {
            std::FILE* f = std::fopen((tree / "modules" / "plugin" / "QuarrixTerrainProbe.cfg").string().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.config, f);
            std::fclose(f);
        }
        fs::current_path(tree);

        if (c.provider) {
            // The collision module loads this same library from the tree.
            provider_ = LoadLibraryA("modules\\relivex.dll");
            ASSERT_NE(provider_, nullptr);
            auto setAnswer = qxGetProc<void(QX_CDECL*)(double, double, double, double)>(provider_, "rlvtestsetanswer");
            ASSERT_NE(setAnswer, nullptr);
            setAnswer(kMoonRadius + kTerrain, 0.0, 0.0, 0.0);
        }

        qxhost::reset();
        // No gravity: the vessels keep their altitudes, so the values are exact.
        // Turning at the Moon's own rate, so the ground moves under GL-01.
        qxhost::BodyDesc moonDesc = qxhost::makeBodyDesc("Moon", kMoonRadius, 0.0);
        moonDesc.rotationRate = kMoonRate;
        OBJHANDLE moon = qxhost::addBody(moonDesc);
        ASSERT_NE(moon, nullptr);
        if (c.vessels) addVessels(moon);
        if (HasFatalFailure()) return;

        switch (c.order) {
            case Order::CoreFirst:
                ASSERT_GE(qxhost::loadPlugin(kCorePath), 0);
                ASSERT_GE(qxhost::loadPlugin(kProbePath), 0);
                break;
            case Order::ProbeFirst:
                ASSERT_GE(qxhost::loadPlugin(kProbePath), 0);
                ASSERT_GE(qxhost::loadPlugin(kCorePath), 0);
                break;
            case Order::ProbeAlone:
                ASSERT_GE(qxhost::loadPlugin(kProbePath), 0);
                break;
        }
        qxhost::runSteps(4, 0.1);
    }

    // GL-01 hovers 1000 m up and is the focus; GL-02 and GL-03 are landed.
    void addVessels(OBJHANDLE moon) {
        // Upright: its own -y, the radar's axis, toward the Moon's centre
        // (the host's angles: its rotation matrix is Rz Ry Rx transposed).
        qxhost::VesselDesc flying = qxhost::makeVesselDesc("GL-01", moon);
        flying.arot = {0.0, 0.0, 1.5707963267948966};
        focus_ = qxhost::addVessel(flying);
        qxhost::VesselDesc landed = qxhost::makeVesselDesc("GL-02", moon);
        landed.status = 1;
        landed.surfLat = 0.01;
        landed.surfLng = 0.02;
        named_ = qxhost::addVessel(landed);
        qxhost::VesselDesc other = qxhost::makeVesselDesc("GL-03", moon);
        other.status = 1;
        other.surfLat = -0.01;
        other.surfLng = 0.03;
        other_ = qxhost::addVessel(other);
        ASSERT_NE(focus_, nullptr);
        ASSERT_NE(named_, nullptr);
        ASSERT_NE(other_, nullptr);
        ASSERT_EQ(qxhost::focus(), focus_);
    }

    void TearDown() override {
        qxhost::unloadAllPlugins();
        if (provider_ != nullptr) FreeLibrary(provider_);
        fs::current_path(stage_);
    }

    fs::path stage_;
    HMODULE provider_ = nullptr;
    OBJHANDLE focus_ = nullptr;
    OBJHANDLE named_ = nullptr;
    OBJHANDLE other_ = nullptr;
};

// One test per case: on Windows the terrain provider a case loaded stays
// loaded, and its file cannot be replaced for a second test in that tree.
TEST_P(SampleProbe, ShowsTheFocusTerrainAndSwitchesOffTheNamedVessel) {
    const ProbeCase& c = GetParam();
    EXPECT_STREQ(qxhost::debugLine(), c.line);

    qxtTerrainApi terrain;
    bool installed = qxtBindTerrainApi(&terrain) != 0;
    ASSERT_EQ(installed, c.collision && c.order != Order::ProbeAlone);
    if (!c.vessels) return;
    if (!installed) {
        // Nothing touched the vessels.
        EXPECT_EQ(setTouchdownCalls(named_), 0);
        EXPECT_EQ(setTouchdownCalls(other_), 0);
        return;
    }

    // Contact off: the host's own altitude, and no terrain under it. The
    // other landed vessel rests on the terrain and its values are its own.
    double namedAlt = qxhost::vesselAltitude(named_);
    double otherAlt = qxhost::vesselAltitude(other_);
    double terrainHeight = c.provider ? kTerrain : 0.0;
    if (c.switchedOff) {
        EXPECT_EQ(terrain.VSGetATL(named_), namedAlt);
        EXPECT_EQ(terrain.VSGetElvLoc(named_, 0.01, 0.02, 0.0), 0.0);
    } else {
        EXPECT_NEAR(terrain.VSGetATL(named_), namedAlt - (terrainHeight + kCogElev), 1e-6);
        EXPECT_NEAR(terrain.VSGetElvLoc(named_, 0.01, 0.02, 0.0), terrainHeight, 1e-9);
    }
    EXPECT_NEAR(terrain.VSGetATL(other_), otherAlt - (terrainHeight + kCogElev), 1e-6);

    // With terrain under them, the collision module moves a landed vessel's
    // touchdown points, unless its contact is off from the start.
    if (c.provider) {
        EXPECT_EQ(setTouchdownCalls(named_) == 0, c.switchedOff);
        EXPECT_GE(setTouchdownCalls(other_), 1);
        EXPECT_NEAR(otherAlt, kTerrain + kCogElev, 1e-3) << "GL-03 rests on the terrain";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleProbe, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
