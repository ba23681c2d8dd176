// The host's own terrain, handed past the bridge table (initextras): which
// records the module takes, and what the solver does with the elevation:
// points move by our terrain less the host's, by nothing where we have no
// data, and exactly as without it while the host answers 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "collision_exports.h"
#include "elevation.h"
#include "fake_bridge.h"
#include "qxvar.h"

using qxfake::FakeBridge;

namespace {

constexpr double kMoon = 1737400.0;
constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();

double g_host = 0.0;
int g_hostcalls = 0;
double QX_CDECL flathost(OBJHANDLE, double, double) {
    ++g_hostcalls;
    return g_host;
}
double QX_CDECL nothost(OBJHANDLE, double, double) { return std::numeric_limits<double>::infinity(); }

HostExtras extraswith(double(QX_CDECL* fn)(OBJHANDLE, double, double), uint32_t size = sizeof(HostExtras)) {
    HostExtras x{};
    x.size = size;
    x.version = kHostExtrasVersion;
    x.surfaceElevation = fn;
    return x;
}

class HostElevation : public ::testing::Test {
protected:
    FakeBridge fb;
    int moon = -1, lander = -1;

    void SetUp() override {
        g_host = 0.0;
        g_hostcalls = 0;
        moon = fb.addbody("Moon", kMoon);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.2, 0.3, 100.0);
        fb.focus = lander;
        fb.runinitint();
    }

    void step(double alt) {
        fb.place(lander, 0.2, 0.3, alt);
        fb.clearcalls();
        maincall(0.5, 0.5, 60000.0);
    }

    VSContactState state() {
        VSContactState s;
        std::memset(&s, 0x5a, sizeof s);
        s.size = sizeof s;
        EXPECT_EQ(VSGetContactState(fb.handle(lander), &s), VS_OK);
        return s;
    }

    // The touchdown points of the step's one update.
    std::vector<VECTOR3> applied() const {
        std::vector<VECTOR3> p;
        for (const qxfake::FakeCall& c : fb.calls) {
            if (c.slot == kSlotVesselSetTouchdownPoints) p.assign(c.p, c.p + 3);
        }
        return p;
    }
};

TEST_F(HostElevation, TheModuleTakesAWholeFirstVersionAfterInitintOnly) {
    const OBJHANDLE moonh = fb.handle(moon);
    g_host = 125.0;
    const HostExtras full = extraswith(&flathost);
    initextras(&full);
    EXPECT_EQ(125.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1));
    // A longer record of a later core: its first version is read.
    struct Longer {
        HostExtras v1;
        void* later;
    } longer{extraswith(&flathost, sizeof(Longer)), nullptr};
    initextras(&longer.v1);
    EXPECT_EQ(125.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1));
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, nullptr, 0.2, 0.1)) << "no body";

    const HostExtras shorter = extraswith(&flathost, static_cast<uint32_t>(kHostExtrasV1Size - 1));
    initextras(&shorter);
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "too small for its first version";
    initextras(&full);
    initextras(nullptr);
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "a null record";

    initextras(&full);
    fb.runinitint();
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "initint starts without extras";
    initextras(&full);
    exitint();
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "exitint drops them";
    initextras(&full);
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "before initint";
    const HostExtras infinite = extraswith(&nothost);
    fb.runinitint();
    initextras(&infinite);
    EXPECT_EQ(0.0, hostelevation(qxvar.extras, moonh, 0.2, 0.1)) << "an answer that is not finite";
}

// The points applied and the altitude above the terrain after one step
// over uneven ground (no data under one point), with the host's elevation
// call answering 0 or without it.
void stepwithhost(bool withcall, std::vector<VECTOR3>& points, double& atl) {
    FakeBridge f;
    f.activate();
    const int moon = f.addbody("Moon", kMoon);
    const int lander = f.addvessel("Lander", moon);
    f.place(lander, 0.2, 0.3, 13.0);
    f.focus = lander;
    f.runinitint();
    g_host = 0.0;
    const HostExtras x = extraswith(&flathost);
    if (withcall) initextras(&x);
    f.setpointterrain(lander, 10.0, 12.3, kNoData);
    f.clearcalls();
    maincall(0.5, 0.5, 60000.0);
    points.clear();
    for (const qxfake::FakeCall& c : f.calls) {
        if (c.slot == kSlotVesselSetTouchdownPoints) points.assign(c.p, c.p + 3);
    }
    atl = VSGetATL(f.handle(lander));
    exitint();
}

// A host that answers 0 everywhere (its terrain off) gets exactly what a host
// without the call gets, to the last bit.
TEST(HostElevationOff, AHostAnsweringZeroChangesNothing) {
    std::vector<VECTOR3> without, with;
    double atlwithout = 0.0, atlwith = 0.0;
    stepwithhost(false, without, atlwithout);
    g_hostcalls = 0;
    stepwithhost(true, with, atlwith);
    ASSERT_EQ(3u, without.size());
    ASSERT_EQ(3u, with.size());
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(0, std::memcmp(&without[k], &with[k], sizeof(VECTOR3))) << "point " << k;
    }
    EXPECT_EQ(0, std::memcmp(&atlwithout, &atlwith, sizeof(double)));
    // One question under each point.
    EXPECT_EQ(3, g_hostcalls);
}

struct MoveCase {
    const char* name;
    double host;
    double ours;     // flat, under all three points; NaN: no data
    double move;     // how far each point moves down
    int32_t restson;
};

class HostMoves : public HostElevation, public ::testing::WithParamInterface<MoveCase> {};

// Level ground: every point moves straight down by our terrain less the
// host's, and by nothing where we have no data.
TEST_P(HostMoves, PointsMoveByOurTerrainLessTheHosts) {
    const MoveCase c = GetParam();
    g_host = c.host;
    const HostExtras x = extraswith(&flathost);
    initextras(&x);
    fb.setpointterrain(lander, c.ours, c.ours, c.ours);
    // The lander's centre 2 m above whichever ground holds it.
    step((std::isnan(c.ours) ? c.host : c.ours) + 2.0);
    const std::vector<VECTOR3> p = applied();
    if (c.move == 0.0) {
        EXPECT_TRUE(p.empty()) << "the own points stay";
    } else {
        ASSERT_EQ(3u, p.size());
        const VECTOR3 own[3] = {{0, -2, 5}, {-1.5, -2, -3}, {1.5, -2, -3}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(own[k].y - c.move, p[static_cast<size_t>(k)].y, 0.05 + 1e-9) << "point " << k;
        }
    }
    EXPECT_NEAR(0.0, VSGetATL(fb.handle(lander)), 0.05 + 1e-9) << "resting on the ground that holds it";
    EXPECT_EQ(c.restson, state().restson);
}

const MoveCase kMoves[] = {
    {"OursAboveTheHosts", 200.0, 230.0, 30.0, VS_RESTS_OURS},
    {"OursAtTheHosts", 200.0, 200.0, 0.0, VS_RESTS_OURS},
    {"OursBelowTheHosts", 200.0, 160.0, -40.0, VS_RESTS_OURS},
    {"TheHostsBelowItsSphere", -50.0, 20.0, 70.0, VS_RESTS_OURS},
    {"NoDataOnTheHostsTerrain", 200.0, kNoData, 0.0, VS_RESTS_HOST},
    {"NoDataOnTheSphere", 0.0, kNoData, 0.0, 0},
    {"OursWithTheHostsOff", 0.0, 30.0, 30.0, VS_RESTS_OURS},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostMoves, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(HostElevation, PointsOnBothTerrainsSayBoth) {
    g_host = 200.0;
    const HostExtras x = extraswith(&flathost);
    initextras(&x);
    fb.setpointterrain(lander, 230.0, kNoData, 230.0);
    step(232.0);
    EXPECT_EQ(VS_RESTS_OURS | VS_RESTS_HOST, state().restson);
    // A caller of version 2 gets its members and nothing past them.
    VSContactState v2;
    std::memset(&v2, 0x5a, sizeof v2);
    v2.size = offsetof(VSContactState, restson);
    EXPECT_EQ(VSGetContactState(fb.handle(lander), &v2), VS_OK);
    EXPECT_NEAR(v2.abovehighest, 0.0, 0.05 + 1e-9);
    int32_t untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    EXPECT_EQ(untouched, v2.restson);
}

}  // namespace
