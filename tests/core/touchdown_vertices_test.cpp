// Where the host has the vertex calls, a vessel's own vertices are kept,
// springs and all, and move with its three points; without them, the
// three-point call.
#include <vector>

#include "core_world.h"
#include "touchdown_vertices.h"
#include "vessel_passthrough.h"

namespace {

// A host's vertex list for one vessel.
std::vector<TouchdownVertex> g_list;
int g_sets = 0;

DWORD QX_THISCALL fakeCount(const VESSEL*) { return static_cast<DWORD>(g_list.size()); }
// As the host's: the lateral coefficient in mu_lng, a value of its own in
// mu, the longitudinal coefficient not handed out.
bool QX_THISCALL fakeGet(const VESSEL*, TouchdownVertex* v, DWORD i) {
    if (i >= g_list.size()) return false;
    *v = g_list[i];
    v->mu_lng = g_list[i].mu;
    v->mu = -1e257;
    return true;
}
void QX_THISCALL fakeSet(const VESSEL*, const TouchdownVertex* v, DWORD n) {
    g_list.assign(v, v + n);
    ++g_sets;
}

const HostVertexCalls kFake = {&fakeCount, &fakeGet, &fakeSet};

TouchdownVertex vertex(double x, double y, double z, double k) { return {{x, y, z}, k, 0.1 * k, 3.0, 0.2}; }

class Vertices : public CoreWorld {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        // Three gear points, a hull point at the nose and one above the tail.
        g_list = {vertex(0, -2, 5, 4e5), vertex(-3, -2, -3, 5e5), vertex(3, -2, -3, 6e5), vertex(0, 1, 8, 7e5),
                  vertex(0, 3, -3, 8e5)};
        g_sets = 0;
        useHostVertexCalls(&kFake);
    }
    void TearDown() override {
        useHostVertexCalls(nullptr);
        CoreWorld::TearDown();
    }
};

TEST_F(Vertices, EveryVertexMovesDownWithLevelGroundAndKeepsItsSprings) {
    const std::vector<TouchdownVertex> before = g_list;
    const VECTOR3 p1{0, -7, 5}, p2{-3, -7, -3}, p3{3, -7, -3};
    vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    ASSERT_EQ(1, g_sets);
    ASSERT_EQ(before.size(), g_list.size()) << "no vertex dropped";
    for (size_t i = 0; i < g_list.size(); ++i) {
        EXPECT_NEAR(before[i].pos.x, g_list[i].pos.x, 1e-12) << i;
        EXPECT_NEAR(before[i].pos.y - 5.0, g_list[i].pos.y, 1e-12) << i;
        EXPECT_NEAR(before[i].pos.z, g_list[i].pos.z, 1e-12) << i;
        EXPECT_EQ(before[i].stiffness, g_list[i].stiffness) << i;
        EXPECT_EQ(before[i].damping, g_list[i].damping) << i;
        EXPECT_EQ(before[i].mu, g_list[i].mu) << i << ": the lateral coefficient, from where the host hands it";
        EXPECT_EQ(0.1, g_list[i].mu_lng) << i << ": the host's own longitudinal coefficient";
    }
    EXPECT_TRUE(qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints).empty()) << "no three-point call";
}

TEST_F(Vertices, AHullVertexMovesAsThePlaneOfThePointsMovesUnderIt) {
    // The nose point 1 m down, the mains 3 m: the nose hull vertex (z 8, on
    // the points' centre line, 3/8 of the way past the nose beyond the
    // mains) goes 1 - 3/8 * 2 = 0.25 m down.
    const VECTOR3 p1{0, -3, 5}, p2{-3, -5, -3}, p3{3, -5, -3};
    vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    ASSERT_EQ(5u, g_list.size());
    EXPECT_NEAR(1.0 - 0.25, g_list[3].pos.y, 1e-12);
    EXPECT_NEAR(3.0 - 3.0, g_list[4].pos.y, 1e-12) << "above the mains: as they";
    EXPECT_NEAR(-3.0, g_list[0].pos.y, 0.0);
}

TEST_F(Vertices, WithoutTheCallsTheThreePointCallIsMade) {
    useHostVertexCalls(nullptr);
    const VECTOR3 p1{0, -7, 5}, p2{-3, -7, -3}, p3{3, -7, -3};
    vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    EXPECT_EQ(0, g_sets);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints).size());
}

TEST_F(Vertices, AVesselWithFewerThanThreeVerticesGetsTheThreePointCall) {
    g_list.resize(2);
    const VECTOR3 p1{0, -7, 5}, p2{-3, -7, -3}, p3{3, -7, -3};
    vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    EXPECT_EQ(0, g_sets);
    EXPECT_EQ(1u, qxhost::recordedCalls(qxhost::CallKind::SetTouchdownPoints).size());
}

}  // namespace
