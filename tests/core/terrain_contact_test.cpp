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

// A vessel landed on a turned Moon, the real collision module and the test
// provider installed.
class LanderWorld : public StagedTree {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        qxhost::BodyDesc b = qxhost::makeBodyDesc("Moon", kRadius, 7.342e22);
        b.obliquity = 0.1;
        b.theta = 0.2;
        b.rotation = 0.3;
        body = qxhost::addBody(b);
        ASSERT_NE(nullptr, body);
        vessel = qxhost::addVessel(landedLander(body));
        ASSERT_NE(nullptr, vessel);
        ASSERT_TRUE(qxhost::getVessel(vessel, &desc));
        install("modules/collision.dll", "collision.dll");
        install("providers/test/relivex.dll", "relivex.dll");
    }

    OBJHANDLE body = nullptr;
    OBJHANDLE vessel = nullptr;
    qxhost::VesselDesc desc{};
};

class TerrainContact : public LanderWorld, public ::testing::WithParamInterface<TerrainCase> {};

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

struct VertexCase {
    const char* why;
    bool vertexCalls;  // the host has the vertex calls
};

void PrintTo(const VertexCase& c, std::ostream* os) {
    *os << c.why;
}

class OwnVertices : public LanderWorld, public ::testing::WithParamInterface<VertexCase> {};

// A vessel whose own code set five vertices (a hull point at the nose and
// one above the tail beside its three gear points), each with its own
// spring: the host's vertex calls keep all five and their springs, every
// one moved down with the terrain; without them the three-point call
// leaves three with springs from the empty mass. Either way the vessel
// stays landed, raised by the terrain height.
TEST_P(OwnVertices, AreKeptWhereTheHostHasTheVertexCalls) {
    const VertexCase c = GetParam();
    qxhost::setVertexCalls(c.vertexCalls);
    VESSEL* iface = qxhost::vesselInterface(vessel);
    const TOUCHDOWNVTX own[5] = {{desc.touchdown[0], 4e5, 4e4, 3.0, 0.2},
                                 {desc.touchdown[1], 5e5, 5e4, 3.0, 0.2},
                                 {desc.touchdown[2], 6e5, 6e4, 3.0, 0.2},
                                 {{{0.0, 1.0, 8.0}}, 7e5, 7e4, 3.0, 0.2},
                                 {{{0.0, 3.0, -3.0}}, 8e5, 8e4, 3.0, 0.2}};
    iface->SetTouchdownPoints(own, 5);
    qxhost::runStep(0.1);
    ASSERT_GE(loadCore(), 0);
    setProviderAnswer(kRadius + 25.0);
    const double altBefore = qxhost::vesselAltitude(vessel);
    qxhost::clearRecordedCalls();
    qxhost::runStep(0.1);
    qxhost::runStep(0.1);

    // Set down on its new points before the step that would lift it off
    // (a landed record without attitude: put down on its points), and
    // resting 25 m higher on them.
    const std::vector<qxhost::HostCall> states = qxhost::recordedCalls(qxhost::CallKind::DefSetStateEx);
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(1, states[0].status.status);
    EXPECT_GT(states[0].status.arot.x, 4.0);
    EXPECT_NEAR(altBefore + 25.0, qxhost::vesselAltitude(vessel), 0.1);
    const DWORD n = iface->GetTouchdownPointCount();
    ASSERT_EQ(c.vertexCalls ? 5u : 3u, n);
    const double emptyK = desc.emptyMass == 1000.0 ? 1e6 : 20.0 * desc.emptyMass;
    for (DWORD i = 0; i < n; ++i) {
        TOUCHDOWNVTX t{};
        ASSERT_TRUE(iface->GetTouchdownPoint(t, i));
        EXPECT_EQ(c.vertexCalls ? own[i].stiffness : emptyK, t.stiffness) << i;
        // The host hands the lateral coefficient in mu_lng; it must be the
        // vessel's own, not a value of the host's read back as one.
        EXPECT_EQ(c.vertexCalls ? own[i].mu : 0.5, t.mu_lng) << i;
        // Straight down by 25 m along the vessel's down, snapped to 0.1 m.
        const double moved = std::sqrt((t.pos.x - own[i].pos.x) * (t.pos.x - own[i].pos.x) +
                                       (t.pos.y - own[i].pos.y) * (t.pos.y - own[i].pos.y) +
                                       (t.pos.z - own[i].pos.z) * (t.pos.z - own[i].pos.z));
        EXPECT_NEAR(25.0, moved, 0.1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, OwnVertices,
                         ::testing::Values(VertexCase{"the current host", true},
                                           VertexCase{"an older host without the vertex calls", false}));

}  // namespace
