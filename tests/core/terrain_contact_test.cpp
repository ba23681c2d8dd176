// The whole chain as the host runs it: the core module loads the real
// collision module, which loads a terrain provider; after a step a landed
// vessel's touchdown points have moved by the terrain height toward the
// body centre, and the host rests the vessel that much higher.
#include <cmath>
#include <vector>

#include "staged_tree.h"

namespace {

const double kRadius = 1737400.0;

struct TerrainCase {
    const char* why;
    double height;  // terrain above the mean radius, m (a multiple of the 0.1 m grid)
};

void PrintTo(const TerrainCase& c, std::ostream* os) {
    *os << c.why;
}

class TerrainContact : public StagedTree, public ::testing::WithParamInterface<TerrainCase> {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        qxhost::BodyDesc b = qxhost::makeBodyDesc("Moon", kRadius, 7.342e22);
        b.obliquity = 0.1;
        b.theta = 0.2;
        b.rotation = 0.3;
        body = qxhost::addBody(b);
        ASSERT_NE(nullptr, body);
        qxhost::VesselDesc v = qxhost::makeVesselDesc("Lander", body);
        v.status = 1;
        v.surfLat = 0.2;
        v.surfLng = -0.4;
        v.surfHdg = 1.0;
        vessel = qxhost::addVessel(v);
        ASSERT_NE(nullptr, vessel);
        ASSERT_TRUE(qxhost::getVessel(vessel, &desc));
        install("modules/collision.dll", "collision.dll");
        install("providers/test/relivex.dll", "relivex.dll");
    }

    OBJHANDLE body = nullptr;
    OBJHANDLE vessel = nullptr;
    qxhost::VesselDesc desc{};
};

TEST_P(TerrainContact, TouchdownPointsMoveByTheTerrainHeight) {
    const TerrainCase c = GetParam();
    ASSERT_GE(loadCore(), 0);
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::MessageBox).empty());
    setProviderAnswer(kRadius + c.height);
    const double altBefore = qxhost::vesselAltitude(vessel);

    // Toward the body centre (the body sits at the global origin), in the
    // vessel's frame.
    const VECTOR3 gv = qxhost::vesselGlobalPos(vessel);
    const double len = std::sqrt(gv.x * gv.x + gv.y * gv.y + gv.z * gv.z);
    const VECTOR3 toCentre = {-gv.x / len + gv.x, -gv.y / len + gv.y, -gv.z / len + gv.z};
    const VECTOR3 down = qxhost::vesselGlobal2Local(vessel, toCentre);

    qxhost::clearRecordedCalls();
    qxhost::runStep(0.1);

    const std::vector<qxhost::HostCall> set = qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints);
    if (c.height == 0.0) {
        EXPECT_TRUE(set.empty());
        return;
    }
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(vessel, set[0].vessel);
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& base = desc.touchdown[k];
        // Snapped to the 0.1 m grid.
        EXPECT_NEAR(base.x + c.height * down.x, set[0].points[k].x, 0.05 + 1e-9) << "point " << k;
        EXPECT_NEAR(base.y + c.height * down.y, set[0].points[k].y, 0.05 + 1e-9) << "point " << k;
        EXPECT_NEAR(base.z + c.height * down.z, set[0].points[k].z, 0.05 + 1e-9) << "point " << k;
    }
    const std::vector<qxhost::HostCall> sized = qxhost::recordedCalls(qxhost::CallKind::SetSize);
    ASSERT_EQ(1u, sized.size());
    EXPECT_DOUBLE_EQ(desc.size + std::fabs(c.height), sized[0].value);

    // The host rests the vessel on its new points from the next step on.
    qxhost::runStep(0.1);
    EXPECT_NEAR(altBefore + c.height, qxhost::vesselAltitude(vessel), 0.2);
}

INSTANTIATE_TEST_SUITE_P(Heights, TerrainContact,
                         ::testing::Values(TerrainCase{"a hill 25 m high", 25.0},
                                           TerrainCase{"a crater 7.5 m deep", -7.5},
                                           TerrainCase{"terrain at the mean radius changes nothing", 0.0}));

}  // namespace
