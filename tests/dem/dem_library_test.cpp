// The staged DEM provider as a host loads it: its exports in the C
// convention, its settings and packs found beside its own copy, reasons
// through rlvdemstatus; and behind the staged collision.dll, which asks it
// through the body-aware entry by the body's name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fake_bridge.h"
#include "pack_files.h"
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "quarrix/math_constants.h"
#include "quarrix/win32_calls.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMoon = 1737400.0;
constexpr double kDeg = kPi / 180.0;

typedef double(QX_CDECL* BodyAltFn)(const char*, double, double, double);
typedef double(QX_CDECL* BodyMaxAltFn)(const char*);
typedef double(QX_CDECL* AltByVecFn)(VECTOR3);
typedef double(QX_CDECL* MaxAltFn)();
typedef int(QX_CDECL* ChkFn)();
typedef const char*(QX_CDECL* StatusFn)();
typedef const char*(QX_CDECL* BodyStatusFn)(const char*);
typedef double(QX_CDECL* CacheFn)();

struct Dem {
    HMODULE module = nullptr;
    BodyAltFn bodyalt = nullptr;
    BodyMaxAltFn bodymaxalt = nullptr;
    AltByVecFn altbyvec = nullptr;
    MaxAltFn maxalt = nullptr;
    ChkFn chk = nullptr;
    StatusFn status = nullptr;
    BodyStatusFn bodystatus = nullptr;
    CacheFn cachebytes = nullptr;

    bool load(const std::string& path) {
        module = LoadLibraryA(path.c_str());
        if (!module) return false;
        bodyalt = qxGetProc<BodyAltFn>(module, "rlvbodyalt");
        bodymaxalt = qxGetProc<BodyMaxAltFn>(module, "rlvbodymaxalt");
        altbyvec = qxGetProc<AltByVecFn>(module, "rlvgetaltbyvec");
        maxalt = qxGetProc<MaxAltFn>(module, "rlvgetmaxalt");
        chk = qxGetProc<ChkFn>(module, "rlvchk");
        status = qxGetProc<StatusFn>(module, "rlvdemstatus");
        bodystatus = qxGetProc<BodyStatusFn>(module, "rlvdembodystatus");
        cachebytes = qxGetProc<CacheFn>(module, "rlvdemcachebytes");
        return bodyalt && bodymaxalt && altbyvec && maxalt && chk && status && bodystatus && cachebytes;
    }
};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The patch of tests/terrain-pack: posts at latitude 10 - 0.5 r, longitude
// 20 + 0.25 c, heights 37.5 r - 3.1 c.
double patchHeight(double latDeg, double lngDeg) { return 37.5 * (10.0 - latDeg) / 0.5 - 3.1 * (lngDeg - 20.0) / 0.25; }

// A host-like tree of the test's own under the staged tree:
// <tree>/modules/relivex.dll (the staged DEM provider), its relivex.cfg and
// the Moon's pack. Each test has its own, since a library loaded from a path
// stays loaded under it.
class DemTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        stage_ = fs::current_path(ec);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        tree_ = stage_ / "work" / "dem" / name;
        fs::remove_all(tree_, ec);
        fs::create_directories(tree_ / "modules");
        fs::copy_file(stage_ / "providers" / "dem" / "relivex.dll", tree_ / "modules" / "relivex.dll");
        qxpack::PackGrid g = packtest::patchGrid(5, 5, 2, 2);
        std::string error;
        ASSERT_TRUE(qxpack::writePack((tree_ / "modules" / "moon.qxtp").string(), g, packtest::postHeights(g), &error))
            << error;
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(stage_, ec);
    }
    void settings(const std::string& text) {
        std::ofstream(tree_ / "modules" / "relivex.cfg", std::ios::binary) << text;
    }
    std::string library() const { return (tree_ / "modules" / "relivex.dll").string(); }

    fs::path stage_, tree_;
};

TEST_F(DemTree, TheLibraryAnswersFromThePackNamedBesideIt) {
    settings("body Moon 1737400 moon.qxtp\nclassic Moon\nmaxalt 5000\n");
    // Another working directory: the settings are found beside the library.
    fs::current_path(stage_);
    Dem d;
    ASSERT_TRUE(d.load(library()));
    EXPECT_EQ(d.chk(), 1);
    EXPECT_STREQ(d.status(), "");
    EXPECT_STREQ(d.bodystatus("Moon"), "");
    EXPECT_STREQ(d.bodystatus("Earth"), "not in the settings");
    EXPECT_EQ(d.bodymaxalt("Moon"), 5000.0);
    EXPECT_EQ(d.maxalt(), 5000.0);
    EXPECT_TRUE(std::isnan(d.bodymaxalt("Earth")));
    EXPECT_TRUE(std::isnan(d.bodymaxalt(nullptr)));

    const double lat = 9.3 * kDeg, lng = 20.6 * kDeg, r = kMoon + 1000.0;
    const double x = r * std::cos(lat) * std::cos(lng), y = r * std::cos(lat) * std::sin(lng), z = r * std::sin(lat);
    EXPECT_NEAR(d.bodyalt("Moon", x, y, z), kMoon + patchHeight(9.3, 20.6), 1e-6);
    EXPECT_NEAR(d.bodyalt("moon", x, y, z), kMoon + patchHeight(9.3, 20.6), 1e-6);
    EXPECT_TRUE(std::isnan(d.bodyalt("Earth", x, y, z)));
    EXPECT_TRUE(std::isnan(d.bodyalt(nullptr, x, y, z)));
    EXPECT_TRUE(std::isnan(d.bodyalt("Moon", 0, 0, 0)));
    // The classic call, with the default axes: global (x, z, y).
    EXPECT_NEAR(d.altbyvec(VECTOR3{x, z, y}), kMoon + patchHeight(9.3, 20.6), 1e-6);
    EXPECT_GT(d.cachebytes(), 0.0);
    EXPECT_LE(d.cachebytes(), 32.0 * 1024 * 1024);
}

TEST_F(DemTree, PacksSetAsideAreNamedInTheStatus) {
    {
        std::ofstream(tree_ / "modules" / "mars.qxtp", std::ios::binary) << "GIF89a, not a pack at all";
    }
    settings("body Moon 1737400 nothere.qxtp\nbody Mars 3396190 mars.qxtp\nbody Ceres 469730 moon.qxtp\n");
    Dem d;
    ASSERT_TRUE(d.load(library()));
    const std::string status = d.status();
    EXPECT_NE(status.find("Moon: "), std::string::npos) << status;
    EXPECT_NE(status.find("nothere.qxtp: no such file"), std::string::npos) << status;
    EXPECT_NE(status.find("Mars: "), std::string::npos) << status;
    EXPECT_NE(status.find("mars.qxtp: not a terrain pack"), std::string::npos) << status;
    EXPECT_NE(status.find("a pack for the body 'Moon', not 'Ceres'"), std::string::npos) << status;
    EXPECT_NE(std::string(d.bodystatus("MARS")).find("not a terrain pack"), std::string::npos);
    for (const char* body : {"Moon", "Mars", "Ceres"}) {
        EXPECT_TRUE(std::isnan(d.bodymaxalt(body))) << body;
        EXPECT_TRUE(std::isnan(d.bodyalt(body, kMoon, 0, 0))) << body;
    }
    EXPECT_TRUE(std::isnan(d.maxalt()));
    EXPECT_TRUE(std::isnan(d.altbyvec(VECTOR3{kMoon, 0, 0})));
}

// The packs are opened as the library loads, not in the first height query
// (which the host makes inside a simulation step): the status record is
// there before any call, and settings changed after the load are not read.
TEST_F(DemTree, PacksAreOpenedAtLoadAndTheStatusRecordLiesBesideTheSettings) {
    settings("body Moon 1737400 moon.qxtp\nbody Moon 1737400 coarse.qxtp\n");
    const fs::path record = tree_ / "modules" / "relivex-status.txt";
    Dem d;
    ASSERT_TRUE(d.load(library()));
    ASSERT_TRUE(fs::exists(record)) << "written as the library loaded";
    const std::string atLoad = readAll(record);
    EXPECT_NE(atLoad.find("\nMoon: "), std::string::npos) << atLoad;
    EXPECT_NE(atLoad.find("coarse.qxtp: no such file"), std::string::npos) << atLoad;
    settings("body Moon 1737400 nothere.qxtp\n");
    EXPECT_NE(std::string(d.status()).find("coarse.qxtp: no such file"), std::string::npos) << d.status();
    const double lat = 9.3 * kDeg, lng = 20.6 * kDeg;
    EXPECT_NEAR(d.bodyalt("Moon", std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)),
                kMoon + patchHeight(9.3, 20.6), 1e-6);
}

TEST_F(DemTree, WithoutSettingsTheLibraryServesNothingAndSaysSo) {
    Dem d;
    ASSERT_TRUE(d.load(library()));
    EXPECT_NE(std::string(d.status()).find("relivex.cfg: no settings file"), std::string::npos) << d.status();
    EXPECT_TRUE(std::isnan(d.bodymaxalt("Moon")));
    EXPECT_TRUE(std::isnan(d.maxalt()));
}

TEST_F(DemTree, TheLibraryServesAPackPast4GiB) {
    const fs::path modules = tree_ / "modules";
    std::ifstream in(modules / "moon.qxtp", std::ios::binary);
    const std::vector<uint8_t> packbytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(packtest::relocatePack(packbytes, (modules / "far.qxtp").string(), (uint64_t(5) << 30) + 3, true));
    settings("body Moon 1737400 far.qxtp\n");
    Dem d;
    ASSERT_TRUE(d.load(library()));
    EXPECT_STREQ(d.status(), "");
    const double places[][2] = {{9.3, 20.6}, {8.0, 21.0}, {10.0, 20.0}, {8.75, 20.1}};
    for (const auto& p : places) {
        const double lat = p[0] * kDeg, lng = p[1] * kDeg;
        EXPECT_NEAR(d.bodyalt("Moon", std::cos(lat) * std::cos(lng), std::cos(lat) * std::sin(lng), std::sin(lat)),
                    kMoon + patchHeight(p[0], p[1]), 1e-6)
            << p[0] << "," << p[1];
    }
}

// ---- behind the staged collision.dll ----------------------------------------------

typedef void(QX_STDCALL* InitintFn)(const BridgeTable*);
typedef void(QX_STDCALL* MaincallFn)(double, double, double);
typedef double(QX_STDCALL* AbsElvFn)(const char*, double, double, double);

struct LoadedCollision {
    HMODULE module = LoadLibraryA("modules\\collision.dll");
    InitintFn init = module ? qxGetProc<InitintFn>(module, "initint") : nullptr;
    MaincallFn step = module ? qxGetProc<MaincallFn>(module, "maincall") : nullptr;
    AbsElvFn abselv = module ? qxGetProc<AbsElvFn>(module, "VSGetAbsElvLoc") : nullptr;
    ~LoadedCollision() {
        if (module) FreeLibrary(module);
    }
};

struct Asked {
    const char* why;
    double latDeg, lngDeg;
    bool data;   // else the module counts it as no data: 0
};

TEST_F(DemTree, TheCollisionModuleAnswersThePacksHeightsOnATurnedBody) {
    settings("body Moon 1737400 moon.qxtp\n");
    LoadedCollision m;
    ASSERT_NE(m.abselv, nullptr);
    fs::current_path(tree_);  // the module binds modules\relivex.dll from here

    qxfake::FakeBridge fb;
    const int moon = fb.addbody("Moon", kMoon);
    const int lander = fb.addvessel("Lander", moon);
    fb.focus = lander;
    // The body turned about global x, as a rotating body is at some time:
    // the terrain must stay where the body has it.
    fb.obj(moon).axes[1] = VECTOR3{0, 0, 1};
    fb.obj(moon).axes[2] = VECTOR3{0, -1, 0};
    fb.place(lander, 9.0 * kDeg, 20.5 * kDeg, 0.0);
    m.init(&fb.table);
    m.step(0, 0, 0);  // registers the Moon

    const Asked cases[] = {
        {"on a post", 9.5, 20.25, true},
        {"between posts", 9.25, 20.6, true},
        {"below the mean radius", 10.0, 20.9, true},
        {"outside the pack", -30.0, 100.0, false},
        {"at the pole", 90.0, 0.0, false},
    };
    for (const Asked& c : cases) {
        // Rounded to the module's 0.1 m grid.
        const double want = c.data ? std::nearbyint(patchHeight(c.latDeg, c.lngDeg) * 10.0) / 10.0 : 0.0;
        EXPECT_NEAR(m.abselv("Moon", c.latDeg * kDeg, c.lngDeg * kDeg, 0.0), want, 1e-9) << c.why;
    }
}

}  // namespace
