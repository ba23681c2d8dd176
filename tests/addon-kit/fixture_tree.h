// A test that runs in the tree of one of the stand-in collision modules,
// addon-kit/<variant>/ under the staged tree, with that tree's
// modules/collision.dll loaded as the core module would load it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quarrix/platform.h"

class FixtureTree : public ::testing::Test {
protected:
    explicit FixtureTree(const char* variant) : variant_(variant) {}

    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(home_ / "addon-kit" / variant_);
        // By full path: a relative one would find the staged tree's real
        // module beside the test program first on Windows.
        module_ = LoadLibraryA((std::filesystem::current_path() / "modules" / "collision.dll").string().c_str());
        ASSERT_NE(module_, nullptr) << variant_;
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
        std::filesystem::current_path(home_);
    }

    std::string variant_;
    std::filesystem::path home_;
    HMODULE module_ = nullptr;
};
