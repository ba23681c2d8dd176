// The staged sample provider as the collision module loads it: plain C
// exports, answers of radius + terrain height, and its settings read from
// relivex.cfg beside the library whatever the working directory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "quarrix/platform.h"
#include "sample_terrain_height.h"

namespace fs = std::filesystem;

namespace {

typedef double(QX_CDECL* AltByVecFn)(VECTOR3);
typedef double(QX_CDECL* MaxAltFn)();
typedef int(QX_CDECL* ChkFn)();
typedef const char*(QX_CDECL* StatusFn)();

struct Provider {
    HMODULE module = nullptr;
    AltByVecFn altByVec = nullptr;
    MaxAltFn maxAlt = nullptr;
    ChkFn chk = nullptr;
    StatusFn status = nullptr;
};

Provider load(const std::string& path) {
    Provider p;
    p.module = LoadLibraryA(path.c_str());
    if (p.module == nullptr) return p;
    p.altByVec = qxGetProc<AltByVecFn>(p.module, "rlvgetaltbyvec");
    p.maxAlt = qxGetProc<MaxAltFn>(p.module, "rlvgetmaxalt");
    p.chk = qxGetProc<ChkFn>(p.module, "rlvchk");
    p.status = qxGetProc<StatusFn>(p.module, "rlvsamplestatus");
    return p;
}

// A copy of the staged provider in a folder of its own, with the given
// settings file beside it (none when settings is null).
std::string copyWithSettings(const std::string& folder, const char* settings) {
    const fs::path dir = fs::path("runner-tests") / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file("providers/sample/relivex.dll", dir / "relivex.dll");
    if (settings != nullptr) std::ofstream(dir / "relivex.cfg", std::ios::binary) << settings;
    return (dir / "relivex.dll").string();
}

const VECTOR3 kDirections[] = {{1, 0, 0}, {0.3, 0.9, -0.2}, {-5e6, 2e6, 1e6}, {0.99863, 0, 0.052336}};

TEST(SampleProvider, StagedLibraryAnswersRadiusPlusTheBuiltInTerrain) {
    const Provider p = load("providers/sample/relivex.dll");
    ASSERT_NE(p.module, nullptr);
    ASSERT_NE(p.altByVec, nullptr);
    ASSERT_NE(p.maxAlt, nullptr);
    ASSERT_NE(p.chk, nullptr) << "hosts bind it, so it is there";
    ASSERT_NE(p.status, nullptr);
    EXPECT_STREQ(p.status(), "") << "the documented relivex.cfg beside it reads cleanly";
    const SampleTerrain t = makeSampleTerrain(sampleDefaultParams());
    for (const VECTOR3& v : kDirections) {
        EXPECT_DOUBLE_EQ(p.altByVec(v), 200000.0 + sampleHeightGlobal(t, v.x, v.y, v.z));
    }
    EXPECT_EQ(p.maxAlt(), 10000.0);
}

TEST(SampleProvider, ReadsTheSettingsBesideItsOwnCopy) {
    const Provider p = load(copyWithSettings("provider-flat", "radius 5000\nbase 12.5\nwaves 0\nfeatures none\nmaxalt 300\n"));
    ASSERT_NE(p.altByVec, nullptr);
    EXPECT_STREQ(p.status(), "");
    for (const VECTOR3& v : kDirections) EXPECT_DOUBLE_EQ(p.altByVec(v), 5012.5);
    EXPECT_EQ(p.maxAlt(), 300.0);
}

// A ceiling below the terrain's own highest feature would hide the summit
// from a vessel standing on it: the provider offers terrain up to that
// feature, and the runner says so.
TEST(SampleProvider, ItsCeilingIsNeverBelowItsHighestFeature) {
    const Provider p = load(copyWithSettings("provider-summit",
                                             "radius 6371010\nbase 5\nwaves 2\nwave_height 3\nfeatures none\n"
                                             "hill 10 20 20000 4000\ncrater 0 0 50 800 12\nmaxalt 10000\n"));
    ASSERT_NE(p.maxAlt, nullptr);
    EXPECT_STREQ(p.status(), "");
    EXPECT_EQ(p.maxAlt(), 5.0 + 2 * 3.0 + 20000.0 + 12.0);
}

TEST(SampleProvider, WithoutSettingsOrWithBadOnesUsesTheBuiltInTerrain) {
    const SampleTerrain t = makeSampleTerrain(sampleDefaultParams());
    const VECTOR3 v = kDirections[3];
    const double builtIn = 200000.0 + sampleHeightGlobal(t, v.x, v.y, v.z);

    const Provider none = load(copyWithSettings("provider-none", nullptr));
    ASSERT_NE(none.altByVec, nullptr);
    EXPECT_STREQ(none.status(), "");
    EXPECT_DOUBLE_EQ(none.altByVec(v), builtIn);

    const Provider bad = load(copyWithSettings("provider-bad", "radius 5000\nbase twelve\n"));
    ASSERT_NE(bad.altByVec, nullptr);
    EXPECT_STREQ(bad.status(), "relivex.cfg:2: 'twelve' is not a number (after 'base')");
    EXPECT_DOUBLE_EQ(bad.altByVec(v), builtIn) << "the whole file is set aside, its good lines too";
}

// Good settings followed by comment lines past the size limit: read cut
// short at the limit, the file would pass; it is set aside as a whole.
TEST(SampleProvider, ASettingsFileOverTheSizeLimitIsSetAsideWhole) {
    std::string text = "radius 5000\nbase 12.5\nwaves 0\nfeatures none\n";
    while (text.size() <= (1u << 20)) text += "# " + std::string(97, 'x') + "\n";
    const Provider p = load(copyWithSettings("provider-oversized", text.c_str()));
    ASSERT_NE(p.altByVec, nullptr);
    EXPECT_STREQ(p.status(), "relivex.cfg: file larger than 1048576 bytes");
    const SampleTerrain t = makeSampleTerrain(sampleDefaultParams());
    const VECTOR3 v = kDirections[3];
    EXPECT_DOUBLE_EQ(p.altByVec(v), 200000.0 + sampleHeightGlobal(t, v.x, v.y, v.z));
}

TEST(SampleProvider, DegenerateVectorsAnswerTheMeanRadius) {
    const Provider p = load(copyWithSettings("provider-degenerate", "radius 5000\nbase 0\nwaves 3\n"));
    ASSERT_NE(p.altByVec, nullptr);
    EXPECT_EQ(p.altByVec(VECTOR3{0, 0, 0}), 5000.0);
    EXPECT_EQ(p.altByVec(VECTOR3{std::nan(""), 1, 0}), 5000.0);
    EXPECT_EQ(p.altByVec(VECTOR3{HUGE_VAL, 0, 0}), 5000.0);
}

}  // namespace
