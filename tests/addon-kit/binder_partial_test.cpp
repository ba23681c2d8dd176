// A collision module that lacks one of the seven exports counts as not
// installed: the binder never hands out a partial set.
#include <gtest/gtest.h>

#include <filesystem>

#define QXT_VECTOR3 VECTOR3
#include "binder_env.h"
#include "c_binder.h"
#include "quarrix/platform.h"

namespace {

class PartialModule : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(home_ / "addon-kit" / "partial");
        // By full path: a relative one would find the staged tree's real
        // module beside the test program first on Windows.
        module_ = LoadLibraryA((std::filesystem::current_path() / "modules" / "collision.dll").string().c_str());
        ASSERT_NE(module_, nullptr);
        // Six of the seven are there: only the missing one can make it fail.
        ASSERT_NE(GetProcAddress(module_, "VSDisableCollisions"), nullptr);
        ASSERT_EQ(GetProcAddress(module_, "VSEnableCollisions"), nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
        std::filesystem::current_path(home_);
    }

    std::filesystem::path home_;
    HMODULE module_ = nullptr;
};

TEST_F(PartialModule, BindsNoneOfTheSevenAndClearsEveryMember) {
    qxtTerrainApi api = strayTable();
    EXPECT_EQ(qxtBindTerrainApi(&api), 0);
    EXPECT_EQ(setMembers(api), 0);
}

TEST_F(PartialModule, CompiledAsCBindsNone) { EXPECT_EQ(cBindCount(), 0); }

}  // namespace
