// The binder against the real collision module in the staged tree, loaded as
// the core module loads it. Before the module is started every call answers
// with its fixed fallback, through the bound addresses.
#include <gtest/gtest.h>

// Must stand before binder_env.h, which pulls in the API header: the touchdown call below passes
// the host's VECTOR3.
#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "header_cxx98.h"
#include "quarrix/platform.h"

namespace {

// Each test loads the module and releases it again. No test here starts it, so the calls below
// meet the state before the start.
class StagedCollisionModule : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("modules\\collision.dll");
        ASSERT_NE(module_, nullptr) << "the staged tree has no modules/collision.dll";
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and the handle is then still
        // null.
        if (module_ != nullptr) FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
};

TEST_F(StagedCollisionModule, BindsAllSevenAtTheModulesOwnAddresses) {
    // Stray addresses to begin with: a member the binder skipped would be non-null yet fail the
    // comparison below.
    qxtTerrainApi api = strayTable();
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    // The members have different function types, so both sides are compared as qxtProc. Comparing
    // each with the export of its own name also catches two swapped members, which a null check
    // would miss.
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSSetTouchdownPoints), qxGetProc<qxtProc>(module_, "VSSetTouchdownPoints"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSGetATL), qxGetProc<qxtProc>(module_, "VSGetATL"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSGetElvLoc), qxGetProc<qxtProc>(module_, "VSGetElvLoc"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSGetAbsElvLoc), qxGetProc<qxtProc>(module_, "VSGetAbsElvLoc"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSGetAbsMaxElvLoc), qxGetProc<qxtProc>(module_, "VSGetAbsMaxElvLoc"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSDisableCollisions), qxGetProc<qxtProc>(module_, "VSDisableCollisions"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSEnableCollisions), qxGetProc<qxtProc>(module_, "VSEnableCollisions"));
}

TEST_F(StagedCollisionModule, BeforeStartEveryCallGivesItsFallback) {
    // Left unfilled: the assertion on the bind keeps the calls below from going through unset
    // pointers.
    qxtTerrainApi api;
    ASSERT_EQ(qxtBindTerrainApi(&api), 1);
    // A made-up, non-null handle with no vessel behind it.
    OBJHANDLE stranger = reinterpret_cast<OBJHANDLE>(static_cast<uintptr_t>(0x7777));
    // Twice each: a convention mismatch would show on the repeat.
    for (int round = 0; round < 2; ++round) {
        api.VSSetTouchdownPoints(stranger, VECTOR3{0, -2, 5}, VECTOR3{-3, -2, -3}, VECTOR3{3, -2, -3});
        api.VSDisableCollisions(stranger);
        api.VSEnableCollisions(stranger);
        // Compared exactly, since the fallback is a fixed value; the 100.0 handed in must not show
        // up in it.
        EXPECT_EQ(api.VSGetElvLoc(stranger, 0.5, 1.0, 100.0), 0.0);
        EXPECT_EQ(api.VSGetAbsElvLoc("Moon", 0.5, 1.0, 100.0), 0.0);
        // A null body name must give the same answer as a named one.
        EXPECT_EQ(api.VSGetAbsElvLoc(nullptr, 0.5, 1.0, 100.0), 0.0);
        EXPECT_EQ(api.VSGetAbsMaxElvLoc("Moon", 0.5, 1.0), 0.0);
    }
}

TEST_F(StagedCollisionModule, BindsTheSecondSetAtTheModulesOwnAddresses) {
    qxtTerrainApi2 api = strayTable2();
    ASSERT_EQ(qxtBindTerrainApi2(&api), 1);
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSProbeTerrain), qxGetProc<qxtProc>(module_, "VSProbeTerrain"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSCheckLandingSite), qxGetProc<qxtProc>(module_, "VSCheckLandingSite"));
    EXPECT_EQ(reinterpret_cast<qxtProc>(api.VSGetContactState), qxGetProc<qxtProc>(module_, "VSGetContactState"));
    // The C wrapper fills a table of its own; 3 also means that its result and its members agree.
    EXPECT_EQ(cBindCount2(), 3);
}

// This counts sets, not members: one for each bound set, 1 + 1 + 1 = 3. A disagreement gives -1 or
// -2 instead.
TEST_F(StagedCollisionModule, CompiledAsCxx98BindsAllThreeSets) { EXPECT_EQ(cxx98BindCount(), 3); }

}  // namespace
