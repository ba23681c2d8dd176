// The terrain API's third set through the built collision module, bound with
// the add-on kit's binder and called from C++ and from C (c_binder.c): the
// version, rays (from a point and from a vessel), batch probes and the
// ground's velocity, each with its refusals, the same record either way.
// The module runs over a fake host, in a tree of its own beside the test
// provider, whose terrain is level at kBase above a small body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "fake_bridge.h"
#include "quarrix/bridge_table.h"
#include "quarrix/platform.h"

using qxfake::FakeBridge;

namespace {

constexpr double kMoon = 1500.0;
constexpr double kBase = 100.0;  // level terrain, metres above the mean radius
constexpr double kRate = 1e-3;   // the body's turn, rad/s

typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);
typedef void(QX_STDCALL* MaincallFn)(double, double, double);
typedef void(QX_CDECL* ProviderAnswerFn)(double, double, double, double);
typedef void(QX_CDECL* ProviderResetFn)();

class ThirdSet : public ::testing::Test {
protected:
    std::filesystem::path home, tree;
    HMODULE module = nullptr;
    FakeBridge fb;
    int moon = -1, lander = -1;
    MaincallFn step = nullptr;

    void SetUp() override {
        home = std::filesystem::current_path();
        tree = home.parent_path() /
               (std::string("third-set-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ignored;
        std::filesystem::remove_all(tree, ignored);
        std::filesystem::create_directories(tree / "modules");
        const auto over = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(home / "modules" / "collision.dll", tree / "modules" / "collision.dll", over);
        std::filesystem::copy_file(home / "providers" / "test" / "relivex.dll", tree / "modules" / "relivex.dll",
                                   over);
        std::filesystem::current_path(tree);
        module = LoadLibraryA("modules\\collision.dll");
        ASSERT_NE(module, nullptr);
        moon = fb.addbody("Moon", kMoon);
        fb.addbody("Mars", 3389500.0);
        lander = fb.addvessel("Lander", moon);
        fb.place(lander, 0.3, 0.1, 500.0);
        fb.focus = lander;
        auto init = qxGetProc<InitintFn>(module, "initint");
        step = qxGetProc<MaincallFn>(module, "maincall");
        ASSERT_TRUE(init && step);
        init(&fb.table);
        HMODULE provider = LoadLibraryA("modules\\relivex.dll");
        ASSERT_NE(provider, nullptr);
        auto reset = qxGetProc<ProviderResetFn>(provider, "rlvtestreset");
        auto answer = qxGetProc<ProviderAnswerFn>(provider, "rlvtestsetanswer");
        ASSERT_TRUE(reset && answer);
        reset();
        answer(kMoon + kBase, 0.0, 0.0, 0.0);
        FreeLibrary(provider);
        step(1.0, 0.1, 60000.0);
    }

    void TearDown() override {
        if (module) FreeLibrary(module);
        std::filesystem::current_path(home);
        std::error_code ignored;
        std::filesystem::remove_all(tree, ignored);
    }

    template <typename R>
    static R blank() {
        R r;
        std::memset(&r, 0x5a, sizeof r);
        r.size = sizeof r;
        return r;
    }
};

TEST_F(ThirdSet, BindsAllFiveAndGivesItsVersion) {
    qxtTerrainApi3 api;
    ASSERT_EQ(qxtBindTerrainApi3(&api), 1);
    EXPECT_EQ(cBindCount3(), 5);
    EXPECT_EQ(api.VSGetTerrainApiVersion(), QXT_TERRAIN_API_VERSION);
    EXPECT_EQ(cGetTerrainApiVersion(), 3);
    // The older sets still bind beside it.
    EXPECT_EQ(cBindCount(), 7);
    EXPECT_EQ(cBindCount2(), 3);
}

TEST_F(ThirdSet, RaysAlikeFromCAndCpp) {
    qxtTerrainApi3 api;
    ASSERT_EQ(qxtBindTerrainApi3(&api), 1);
    // Straight down from 500 m over level terrain 100 m high, on the
    // equator at longitude 0 (the fake body's axes are the global ones).
    const double o[3] = {kMoon + 500.0, 0.0, 0.0}, d[3] = {-2.0, 0.0, 0.0};
    qxtRayHit cpp = blank<qxtRayHit>(), c = blank<qxtRayHit>();
    EXPECT_EQ(api.VSCastTerrainRay("Moon", VECTOR3{o[0], o[1], o[2]}, VECTOR3{d[0], d[1], d[2]}, 1000.0, &cpp),
              QXT_OK);
    EXPECT_EQ(cCastTerrainRay("Moon", o, d, 1000.0, &c), QXT_OK);
    EXPECT_EQ(std::memcmp(&cpp, &c, sizeof cpp), 0);
    EXPECT_EQ(cpp.hit, 1);
    EXPECT_NEAR(cpp.distance, 400.0, 0.01);
    EXPECT_NEAR(cpp.x, kMoon + kBase, 0.01);
    EXPECT_EQ(cpp.dx, -1.0);
    EXPECT_EQ(cpp.hasnormal, 1);
    EXPECT_NEAR(cpp.nx, 1.0, 1e-6) << "level: the normal is up";
    // From the vessel, upright: its -y is down.
    const double down[3] = {0.0, -1.0, 0.0};
    cpp = blank<qxtRayHit>();
    c = blank<qxtRayHit>();
    EXPECT_EQ(api.VSCastTerrainRayFromVessel(fb.handle(lander), VECTOR3{0.0, -1.0, 0.0}, 1000.0, &cpp), QXT_OK);
    EXPECT_EQ(cCastTerrainRayFromVessel(fb.handle(lander), down, 1000.0, &c), QXT_OK);
    EXPECT_EQ(std::memcmp(&cpp, &c, sizeof cpp), 0);
    EXPECT_NEAR(cpp.distance, 400.0, 0.01);
    EXPECT_NEAR(cpp.lat, 0.3, 1e-9);
    // Refusals alike.
    EXPECT_EQ(cCastTerrainRay("Moon", o, d, -1.0, &c), QXT_BAD_ARGUMENT);
    EXPECT_EQ(cCastTerrainRay("Venus", o, d, 1.0, &c), QXT_UNKNOWN_BODY);
    EXPECT_EQ(cCastTerrainRay("Moon", o, d, 1.0, nullptr), QXT_NULL_POINTER);
    EXPECT_EQ(cCastTerrainRayFromVessel(nullptr, down, 1.0, &c), QXT_UNKNOWN_VESSEL);
    c.size = 8;
    EXPECT_EQ(cCastTerrainRay("Moon", o, d, 1.0, &c), QXT_BAD_SIZE);
}

TEST_F(ThirdSet, BatchesAlikeFromCAndCpp) {
    qxtTerrainApi3 api;
    ASSERT_EQ(qxtBindTerrainApi3(&api), 1);
    const double latlng[6] = {0.3, 0.1, 0.31, 0.1, -0.2, 2.0};
    qxtTerrainProbe cpp[3], c[3];
    std::memset(cpp, 0x5a, sizeof cpp);
    std::memset(c, 0x5a, sizeof c);
    cpp[0].size = c[0].size = sizeof cpp[0];
    EXPECT_EQ(api.VSProbeTerrainBatch("Moon", latlng, 3, 0, cpp), QXT_OK);
    EXPECT_EQ(cProbeTerrainBatch("Moon", latlng, 3, 0, c), QXT_OK);
    EXPECT_EQ(std::memcmp(cpp, c, sizeof cpp), 0);
    for (const qxtTerrainProbe& p : cpp) {
        EXPECT_EQ(p.size, sizeof p);
        EXPECT_EQ(p.hasslope, 1);
        EXPECT_NEAR(p.height, kBase, 1e-9);
        EXPECT_NEAR(p.slope, 0.0, 1e-6);
    }
    // Heights only, and the same single probe.
    qxtTerrainApi2 api2;
    ASSERT_EQ(qxtBindTerrainApi2(&api2), 1);
    qxtTerrainProbe one = blank<qxtTerrainProbe>();
    ASSERT_EQ(api2.VSProbeTerrain("Moon", 0.31, 0.1, &one), QXT_OK);
    EXPECT_EQ(one.height, cpp[1].height);
    EXPECT_EQ(one.nx, cpp[1].nx);
    std::memset(c, 0x5a, sizeof c);
    c[0].size = sizeof c[0];
    EXPECT_EQ(cProbeTerrainBatch("Moon", latlng, 3, QXT_BATCH_HEIGHTS_ONLY, c), QXT_OK);
    EXPECT_EQ(c[2].hasslope, 0);
    EXPECT_EQ(c[2].height, cpp[2].height);
    EXPECT_EQ(cProbeTerrainBatch("Moon", latlng, 3, 2, c), QXT_BAD_ARGUMENT);
    EXPECT_EQ(cProbeTerrainBatch("Venus", latlng, 3, 0, c), QXT_UNKNOWN_BODY);
    EXPECT_EQ(cProbeTerrainBatch("Moon", nullptr, 3, 0, c), QXT_NULL_POINTER);
}

TEST_F(ThirdSet, TheGroundsVelocityAlikeFromCAndCpp) {
    qxtTerrainApi3 api;
    ASSERT_EQ(qxtBindTerrainApi3(&api), 1);
    qxtSurfaceVelocity v = blank<qxtSurfaceVelocity>();
    EXPECT_EQ(api.VSGetSurfaceVelocity("Moon", 0.3, 0.1, &v), QXT_NOT_CURRENT) << "no turn measured yet";
    // Two steps of a body turning about its pole.
    for (int k = 1; k <= 2; ++k) {
        const double a = kRate * 0.1 * k;
        qxfake::FakeObject& b = fb.obj(moon);
        b.axes[0] = {std::cos(a), std::sin(a), 0.0};
        b.axes[1] = {-std::sin(a), std::cos(a), 0.0};
        step(1.0 + 0.1 * k, 0.1, 60000.0);
    }
    qxtSurfaceVelocity cpp = blank<qxtSurfaceVelocity>(), c = blank<qxtSurfaceVelocity>();
    EXPECT_EQ(api.VSGetSurfaceVelocity("Moon", 0.3, 0.1, &cpp), QXT_OK);
    EXPECT_EQ(cGetSurfaceVelocity("Moon", 0.3, 0.1, &c), QXT_OK);
    EXPECT_EQ(std::memcmp(&cpp, &c, sizeof cpp), 0);
    EXPECT_NEAR(cpp.rate, kRate, kRate * 1e-6);
    EXPECT_NEAR(cpp.east, kRate * (kMoon + kBase) * std::cos(0.3), 1e-6);
    EXPECT_NEAR(cpp.north, 0.0, 1e-12);
    EXPECT_EQ(cpp.hasdata, 1);
    EXPECT_EQ(cGetSurfaceVelocity("Moon", 2.0, 0.1, &c), QXT_BAD_ARGUMENT);
    EXPECT_EQ(cGetSurfaceVelocity(nullptr, 0.0, 0.1, &c), QXT_UNKNOWN_BODY);
}

TEST_F(ThirdSet, BodiesTheHostHasAnswerBeforeTheyAreTheFocusBody) {
    qxtTerrainApi2 api2;
    ASSERT_EQ(qxtBindTerrainApi2(&api2), 1);
    qxtTerrainProbe p = blank<qxtTerrainProbe>();
    // The classic test provider is not told the body: it answers the Moon's
    // terrain, which lies deep under Mars's mean radius.
    EXPECT_EQ(api2.VSProbeTerrain("Mars", 0.0, 0.0, &p), QXT_OK);
    EXPECT_NEAR(p.height, kMoon + kBase - 3389500.0, 1e-6);
    EXPECT_EQ(api2.VSProbeTerrain("Venus", 0.0, 0.0, &p), QXT_UNKNOWN_BODY);
    qxtTerrainApi api;
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    EXPECT_EQ(api.VSGetAbsElvLoc("Mars", 0.0, 0.0, 0.0), 0.0) << "the seven know the solver's bodies";
}

}  // namespace
