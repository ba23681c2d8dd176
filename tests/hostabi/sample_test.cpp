// The kit's sample add-on built in the host's binary interface, loaded by
// the test host as the host loads any plug-in (LoadLibraryA, DllMain,
// InitLib, InitModule), beside the host-ABI core: its debug line from the
// terrain API's three sets, and without the terrain add-on.
#include <string>

#include "hostabi_env.h"
#include "staged_tree.h"

namespace {

const double kRadius = 1737400.0;
const char kSample[] = "..\\..\\test\\hostabi\\plugin\\QuarrixTerrainProbe.dll";

class HostAbiSample : public StagedTree {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        qxhost::setFocus(addMoonLander(kRadius));
    }
};

TEST_F(HostAbiSample, ShowsTheFocusVesselsTerrainFromAllThreeSets) {
    install("modules/collision.dll", "collision.dll");
    install("providers/test/relivex.dll", "relivex.dll");
    ASSERT_GE(loadCore(), 0);
    // Level terrain 25 m high: the lander rests on it after a step.
    setProviderAnswer(kRadius + 25.0);
    const int sample = qxhost::loadPlugin(kSample);
    ASSERT_GE(sample, 0) << "the host-ABI sample did not load: an import orbiter.exe lacks?";
    qxhost::PluginInfo info;
    ASSERT_TRUE(qxhost::pluginInfo(sample, &info));
    int hasInit = 0;
    EXPECT_EQ(60425, testHost().pluginVersion(info.module, &hasInit));
    EXPECT_EQ(1, hasInit);
    qxhost::runSteps(3, 0.1);
    const std::string line = qxhost::debugLine();
    EXPECT_EQ(0u, line.rfind("Quarrix: clearance 0.0 m, slope 0.0 deg, terrain 25.0 m, radar ", 0)) << line;
    EXPECT_NE(std::string::npos, line.find(", relief 0.0 m (Lander)")) << line;
    EXPECT_TRUE(qxhost::unloadPlugin(sample));
}

TEST_F(HostAbiSample, WithoutTheTerrainAddOnItSaysSo) {
    const int sample = qxhost::loadPlugin(kSample);
    ASSERT_GE(sample, 0);
    qxhost::runSteps(1, 0.1);
    EXPECT_STREQ("Quarrix terrain add-on not installed", qxhost::debugLine());
    EXPECT_TRUE(qxhost::unloadPlugin(sample));
}

}  // namespace
