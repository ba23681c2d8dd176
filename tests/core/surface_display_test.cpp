// The "3D Surface" display of the core module as the host loads it: the
// terrain lines come from the collision module's exports, bound at start,
// and a module without them (or none at all) leaves a plain line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "quarrix/terrain_api.h"
#include "staged_tree.h"

namespace {

const double kRadius = 1737400.0;

std::vector<std::string> drawnLines(const MFD* display) {
    std::vector<std::string> lines;
    qxhost::MfdText t;
    for (int i = 0; qxhost::mfdTextAt(display, i, &t); ++i) lines.emplace_back(t.text);
    return lines;
}

class SurfaceDisplay : public StagedTree {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        qxhost::BodyDesc b = qxhost::makeBodyDesc("Moon", kRadius, 7.342e22);
        body = qxhost::addBody(b);
        qxhost::VesselDesc v = qxhost::makeVesselDesc("Lander", body);
        v.status = 1;
        v.surfLat = 0.2;
        v.surfLng = -0.4;
        v.surfHdg = 1.0;
        vessel = qxhost::addVessel(v);
        ASSERT_NE(nullptr, vessel);
    }

    // Takes the steps and draws the display once.
    std::vector<std::string> drawAfterSteps(int steps) {
        for (int i = 0; i < steps; ++i) qxhost::runStep(0.1);
        const int mode = qxhost::findMfdMode("3D Surface");
        EXPECT_NE(-1, mode);
        MFD* display = qxhost::openMfd(mode, 512, 512, qxhost::vesselInterface(vessel));
        EXPECT_NE(nullptr, display);
        if (display == nullptr) return {};
        qxhost::updateMfd(display);
        EXPECT_STREQ("3D Surface: N/I", qxhost::mfdTitle(display));
        std::vector<std::string> lines = drawnLines(display);
        qxhost::closeMfd(display);
        return lines;
    }

    OBJHANDLE body = nullptr;
    OBJHANDLE vessel = nullptr;
};

const std::vector<std::string> kPlain = {"No terrain values from this collision module"};

TEST_F(SurfaceDisplay, WithoutACollisionModuleAPlainLine) {
    ASSERT_GE(loadCore(), 0);
    EXPECT_EQ(kPlain, drawAfterSteps(1));
}

TEST_F(SurfaceDisplay, WithAModuleOfTheSevenOnlyAPlainLine) {
    install("test/core/full/collision.dll", "collision.dll");
    ASSERT_GE(loadCore(), 0);
    EXPECT_EQ(kPlain, drawAfterSteps(1));
}

// The real module over level terrain 25 m high: the first step finds the
// landed vessel 25 m deep in it (the host still has it on its sphere), the
// next ones rest it on the terrain.
TEST_F(SurfaceDisplay, WithTheRealModuleTheFocusVesselsContact) {
    install("modules/collision.dll", "collision.dll");
    install("providers/test/relivex.dll", "relivex.dll");
    ASSERT_GE(loadCore(), 0);
    // Once the collision module holds the provider, its answer stays set.
    setProviderAnswer(kRadius + 25.0);
    const std::vector<std::string> first = drawAfterSteps(1);
    ASSERT_EQ(6u, first.size());
    EXPECT_EQ("Clearance -25.0 m", first[1]);
    EXPECT_EQ("Contact 3 of 3 points", first[4]);
    const std::vector<std::string> expected = {"Lander", "Clearance 0.0 m", "Terrain 25.0 25.0 25.0 m",
                                               "Slope 0.0 deg", "Contact 3 of 3 points", "Landed"};
    EXPECT_EQ(expected, drawAfterSteps(2));
}

TEST_F(SurfaceDisplay, WithTheRealModuleAndNoProviderNoTerrainData) {
    install("modules/collision.dll", "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const std::vector<std::string> expected = {"Lander", "Clearance 0.0 m", "No terrain data", "Contact 3 of 3 points",
                                               "Landed"};
    EXPECT_EQ(expected, drawAfterSteps(2));
}

}  // namespace
