// A working tree of the host's own per test: <stage>/work/<test>/ with a
// modules/ folder into which the test copies the collision module (and a
// terrain provider) it wants; the test runs there, and the core module is
// loaded from the staged tree as the host would load it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"
#include "quarrix_host/world.h"

class StagedTree : public ::testing::Test {
protected:
    // The staged tree: the folder the tests were started in.
    static const std::filesystem::path& stage() {
        static const std::filesystem::path dir = std::filesystem::current_path();
        return dir;
    }

    void SetUp() override {
        stage();
        qxhost::unloadAllPlugins();
        qxhost::reset();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& ch : name) {
            if (ch == '/') ch = '_';
        }
        work_ = stage() / "work" / name;
        std::error_code ec;
        std::filesystem::remove_all(work_, ec);
        std::filesystem::create_directories(work_ / "modules", ec);
        ASSERT_FALSE(ec) << ec.message();
        std::filesystem::current_path(work_);
    }

    void TearDown() override {
        qxhost::unloadAllPlugins();
        qxhost::reset();
        std::filesystem::current_path(stage());
    }

    // The tests' lander: landed on the body at latitude 0.2, longitude -0.4
    // (radians), heading 1 rad.
    static qxhost::VesselDesc landedLander(OBJHANDLE body) {
        qxhost::VesselDesc v = qxhost::makeVesselDesc("Lander", body);
        v.status = 1;
        v.surfLat = 0.2;
        v.surfLng = -0.4;
        v.surfHdg = 1.0;
        return v;
    }

    // Copies a staged file (path relative to the staged tree) into this
    // test's modules/ folder under the given name.
    void install(const std::string& fromStage, const std::string& asName) {
        std::error_code ec;
        std::filesystem::copy_file(stage() / fromStage, work_ / "modules" / asName,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << fromStage << ": " << ec.message();
    }

    // Loads Quarrix-core.dll from the staged plug-in folder; its InitModule
    // runs. Returns the plug-in id.
    int loadCore() {
        return qxhost::loadPlugin("..\\..\\modules\\plugin\\Quarrix-core.dll");
    }

    HMODULE coreModule(int id) {
        qxhost::PluginInfo info;
        if (!qxhost::pluginInfo(id, &info)) return nullptr;
        return info.module;
    }

    // Calls a function of the collision module loaded in this tree, by name,
    // holding the library only for the call.
    template <typename Fn, typename... Args>
    auto callCollision(const char* name, Args... args) {
        return callModule<Fn>("modules\\collision.dll", name, args...);
    }

    // The same for any library of this tree, by its path in the tree.
    template <typename Fn, typename... Args>
    auto callModule(const char* path, const char* name, Args... args) {
        HMODULE module = LoadLibraryA(path);
        EXPECT_NE(nullptr, module) << path;
        Fn fn = qxGetProc<Fn>(module, name);
        EXPECT_NE(nullptr, fn) << name;
        if constexpr (std::is_void_v<decltype(fn(args...))>) {
            if (fn) fn(args...);
            FreeLibrary(module);
        } else {
            decltype(fn(args...)) result{};
            if (fn) result = fn(args...);
            FreeLibrary(module);
            return result;
        }
    }

    // The test provider in this tree's modules/ answers this distance from
    // the body's centre in every direction.
    void setProviderAnswer(double distance) {
        callModule<void(QX_CDECL*)(double, double, double, double)>("modules\\relivex.dll", "rlvtestsetanswer",
                                                                    distance, 0.0, 0.0, 0.0);
    }

    std::filesystem::path work_;
};
