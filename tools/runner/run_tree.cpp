/*
 * Lays out the folder a run takes place in: host modules copied from a staged tree, and the
 * terrain provider's settings written beside them. prepareRunTree first makes the folders, then
 * copies the two modules that runs with and without terrain share, and last either removes the
 * provider or picks one of three provider builds and writes its settings. The first failure stops
 * the work with false and a message in *error, so a failed call can leave the folder partly
 * filled. The text helpers touch no files.
 */
#include "run_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "scenario_parser.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string programFolder() {
    std::string path;
#if defined(_WIN32)
    char buf[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    // On truncation the call returns the buffer size it was given, so n == MAX_PATH means a cut
    // path and is dropped like a failure.
    if (n > 0 && n < MAX_PATH) path.assign(buf, n);
#else
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length it returns sets the end of the string.
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
#endif
    // Without a path the working directory stands in for the program's folder.
    if (path.empty()) return ".";
    return fs::path(path).parent_path().string();
}

std::string defaultStageFolder() { return fs::path(programFolder()).parent_path().string(); }

std::string providerSettingsText(const Scenario& sc, double radius, const double axes[9]) {
    std::string s = "# Written by quarrix-run for scenario '" + sc.name + "' (" + sc.source + ").\n";
    char line[512];
    if (!sc.providerRadiusGiven) {
        // 17 significant digits bring a double back exactly when the provider reads the text, so
        // both sides work with the same radius.
        std::snprintf(line, sizeof line, "radius %.17g\n", radius);
        s += line;
    }
    if (!sc.providerAxesGiven) {
        std::snprintf(line, sizeof line, "axes %.17g %.17g %.17g  %.17g %.17g %.17g  %.17g %.17g %.17g\n", axes[0],
                      axes[1], axes[2], axes[3], axes[4], axes[5], axes[6], axes[7], axes[8]);
        s += line;
    }
    for (const std::string& l : sc.providerLines) s += l + "\n";
    return s;
}

namespace {

// Looks for the source first, so that a tree not yet built gives advice and not a bare copy error.
// An existing target is overwritten, which lets one run folder serve many runs.
bool copyModule(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        *error = "cannot find " + from.string() + " (build the project first, or name the staged tree with --stage)";
        return false;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool prepareRunTree(const std::string& stageDir, const std::string& treeDir, const Scenario& sc, bool terrain,
                    double radius, const double axes[9], std::string* error) {
    const fs::path stage(stageDir), tree(treeDir);
    const fs::path modules = tree / "modules";
    std::error_code ec;
    fs::create_directories(modules / "plugin", ec);
    if (ec) {
        *error = "cannot make the folder " + (modules / "plugin").string() + ": " + ec.message();
        return false;
    }
    if (!copyModule(stage / "modules" / "plugin" / "Quarrix-core.dll", modules / "plugin" / "Quarrix-core.dll", error) ||
        !copyModule(stage / "modules" / "collision.dll", modules / "collision.dll", error)) {
        return false;
    }
    const fs::path provider = modules / "relivex.dll", settings = modules / "relivex.cfg";
    if (!terrain) {
        // A provider left by an earlier run with terrain would still be loaded. Removing a file
        // that is not there is no error, so the test below asks whether the module is gone, not
        // whether remove succeeded.
        fs::remove(provider, ec);
        fs::remove(settings, ec);
        if (fs::exists(provider)) {
            *error = "cannot remove " + provider.string() + " from an earlier run";
            return false;
        }
        return true;
    }
    const bool dem = sc.terrainKind == TerrainKind::Dem;
    if (dem) {
        for (const DemPackEntry& d : sc.demPacks) {
            if (!fs::is_regular_file(d.pack, ec)) {
                *error = "cannot find the terrain pack " + d.pack + " for " + d.body +
                         " (make it with: quarrix-terrain build DEM --body " + d.body + " --out " + d.pack + ")";
                return false;
            }
        }
    }
    // The classic provider is asked with directions in the global frame and
    // keeps its terrain fixed there: on a body that turns, the terrain would
    // slide under everything on it. The sample provider asked in the body's
    // frame turns with it.
    const VesselSpec& focus = sc.vessels[static_cast<size_t>(sc.focus)];
    // Compared with zero and not tested for being positive: a negative period is a retrograde
    // turn, and that terrain has to turn too.
    const bool turning = sc.bodies[static_cast<size_t>(focus.body)].rotationPeriod != 0.0;
    const char* kind = dem ? "dem" : turning ? "sample-turning" : "sample";
    if (!copyModule(stage / "providers" / kind / "relivex.dll", provider, error)) return false;
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out << (dem ? demSettingsText(sc) : providerSettingsText(sc, radius, axes));
    // Closing flushes the buffer, so a write that fails late, on a full disk for instance, shows
    // in the stream state tested next.
    out.close();
    if (!out) {
        *error = "cannot write " + settings.string();
        return false;
    }
    return true;
}
