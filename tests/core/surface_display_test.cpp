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

    // Starts the core, takes a step and draws the display once.
    std::vector<std::string> drawAfterStep() {
        EXPECT_GE(loadCore(), 0);
        qxhost::runStep(0.1);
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

TEST_F(SurfaceDisplay, WithoutACollisionModuleAPlainLine) { EXPECT_EQ(kPlain, drawAfterStep()); }

TEST_F(SurfaceDisplay, WithAModuleOfTheSevenOnlyAPlainLine) {
    install("test/core/full/collision.dll", "collision.dll");
    EXPECT_EQ(kPlain, drawAfterStep());
}

}  // namespace
