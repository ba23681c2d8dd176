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
        vessel = qxhost::addVessel(landedLander(body));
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
TEST_F(SurfaceDisplay, WithTheRealModuleItsVesselsContact) {
    install("modules/collision.dll", "collision.dll");
    install("providers/test/relivex.dll", "relivex.dll");
    ASSERT_GE(loadCore(), 0);
    // Once the collision module holds the provider, its answer stays set.
    setProviderAnswer(kRadius + 25.0);
    const std::vector<std::string> first = drawAfterSteps(1);
    ASSERT_EQ(7u, first.size());
    EXPECT_EQ("Clearance -25.0 m", first[1]);
    EXPECT_EQ("Landed, contact 3 of 3 points", first[6]);
    const std::vector<std::string> expected = {"Lander",
                                               "Clearance 0.0 m",
                                               "Vertical speed 0.0 m/s",
                                               "Horizontal speed 0.0 m/s",
                                               "Terrain under points 25.0 25.0 25.0 m",
                                               "Slope 0.0 deg",
                                               "Landed, contact 3 of 3 points"};
    EXPECT_EQ(expected, drawAfterSteps(2));
}

// A display opened for Lander while the focus is on Flyer, in flight high
// above: it shows Lander's contact, not Flyer's.
TEST_F(SurfaceDisplay, ShowsTheVesselItWasOpenedForNotTheFocus) {
    install("modules/collision.dll", "collision.dll");
    install("providers/test/relivex.dll", "relivex.dll");
    qxhost::VesselDesc f = qxhost::makeVesselDesc("Flyer", body);
    f.rpos = {kRadius + 3000.0, 0.0, 0.0};
    const OBJHANDLE flyer = qxhost::addVessel(f);
    ASSERT_NE(nullptr, flyer);
    qxhost::setFocus(flyer);
    ASSERT_GE(loadCore(), 0);
    setProviderAnswer(kRadius + 25.0);
    const std::vector<std::string> lines = drawAfterSteps(3);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("Lander", lines[0]);
    EXPECT_EQ("Clearance 0.0 m", lines[1]);
    EXPECT_EQ("Landed, contact 3 of 3 points", lines[6]);
    EXPECT_EQ(flyer, qxhost::focus());
}

// A provider answering heights no body of this size has (made for another
// body): the display marks them and says so instead of showing them as the
// ground.
TEST_F(SurfaceDisplay, HeightsNoBodyOfThisSizeHasAreMarked) {
    install("modules/collision.dll", "collision.dll");
    install("providers/test/relivex.dll", "relivex.dll");
    ASSERT_GE(loadCore(), 0);
    setProviderAnswer(kRadius + 500000.0);
    const std::vector<std::string> lines = drawAfterSteps(1);
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("Lander", lines[0]);
    EXPECT_EQ("Clearance -500000.0? m", lines[1]);
    EXPECT_EQ("Terrain under points 500000.0? 500000.0? 500000.0? m", lines[4]);
    EXPECT_EQ("Slope 0.0? deg", lines[5]);
    EXPECT_EQ("? Height 500000.0 m impossible on Moon", lines[7]);
}

// Without a provider the clearance is measured from the mean radius: marked.
TEST_F(SurfaceDisplay, WithTheRealModuleAndNoProviderNoTerrainData) {
    install("modules/collision.dll", "collision.dll");
    ASSERT_GE(loadCore(), 0);
    const std::vector<std::string> expected = {"Lander",
                                               "Clearance 0.0? m",
                                               "Vertical speed 0.0 m/s",
                                               "Horizontal speed 0.0 m/s",
                                               "No terrain data",
                                               "Landed, contact 3 of 3 points",
                                               "? No terrain data under 3 of 3 points"};
    EXPECT_EQ(expected, drawAfterSteps(2));
}

}  // namespace
