// quarrix-run: lands the vessels of a scenario on terrain, with Quarrix
// loaded in the host stand-in the way the host loads it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "quarrix/version.h"
#include "report_csv.h"
#include "report_svg.h"
#include "report_table.h"
#include "run_tree.h"
#include "runner_options.h"
#include "scenario_parser.h"
#include "simulation.h"

namespace fs = std::filesystem;

namespace {

struct OutputFile {
    fs::path path;
    std::string text;
};

fs::path partPath(const fs::path& path) { return fs::path(path.string() + ".part"); }

// The run's tables and picture, all of them or none: each is written beside
// its place as NAME.part and moved there only once every one is written
// whole, so a full disk or a folder in the way leaves no torn or
// half-updated set behind.
bool writeAllOrNothing(const std::vector<OutputFile>& files, std::string* error) {
    std::error_code ec;
    size_t written = 0;  // parts written by this run, the only ones to remove
    auto removeParts = [&] {
        for (size_t i = 0; i < written; ++i) fs::remove(partPath(files[i].path), ec);
    };
    for (const OutputFile& f : files) {
        if (fs::is_directory(f.path, ec)) {
            *error = "cannot write " + f.path.string() + ": a folder of that name is in the way";
            return false;
        }
    }
    for (const OutputFile& f : files) {
        std::ofstream out(partPath(f.path), std::ios::binary | std::ios::trunc);
        if (!out) {
            removeParts();
            *error = "cannot write " + f.path.string() + ": cannot make " + partPath(f.path).string();
            return false;
        }
        ++written;
        out << f.text;
        out.close();
        if (!out) {
            removeParts();
            *error = "cannot write " + f.path.string();
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        fs::rename(partPath(files[i].path), files[i].path, ec);
        if (ec) {
            *error = "cannot write " + files[i].path.string() + ": " + ec.message();
            removeParts();
            for (size_t j = 0; j < i; ++j) fs::remove(files[j].path, ec);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunnerOptions opt;
    std::string error;
    if (!parseRunnerOptions(args, &opt, &error)) {
        std::fprintf(stderr, "quarrix-run: %s\n\n%s", error.c_str(), runnerUsage());
        return 2;
    }
    if (opt.help) {
        std::fputs(runnerUsage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("quarrix-run %s\n", QUARRIX_VERSION);
        return 0;
    }

    // Opening a folder succeeds on some systems and fails on others, and
    // either way "cannot open" or "cannot read" would not say what is wrong.
    std::error_code ec;
    if (!opt.scenarioPath.empty() && fs::is_directory(fs::u8path(opt.scenarioPath), ec)) {
        std::fprintf(stderr, "%s: is a directory, not a scenario file\n", opt.scenarioPath.c_str());
        return 2;
    }
    Scenario sc;
    const bool parsed = opt.scenarioPath.empty()
                            ? parseScenario(defaultScenarioText(), "(built-in default)", &sc, &error)
                            : loadScenarioFile(opt.scenarioPath, &sc, &error);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const std::string& note : sc.notes) std::fprintf(stderr, "%s: note: %s\n", sc.source.c_str(), note.c_str());
    const bool terrain = sc.terrain && !opt.noTerrain;
    const std::string runName = sc.name + (terrain || !sc.terrain ? "" : "-no-terrain");

    fs::create_directories(opt.outDir, ec);
    const fs::path outDir = fs::absolute(opt.outDir, ec);
    if (!fs::is_directory(outDir)) {
        std::fprintf(stderr, "quarrix-run: cannot make the output folder %s\n", opt.outDir.c_str());
        return 1;
    }
    RunOptions run;
    run.terrain = terrain;
    run.stageDir = fs::absolute(opt.stageDir.empty() ? defaultStageFolder() : opt.stageDir, ec).string();
    run.treeDir = (outDir / (runName + "-host")).string();
    run.progress = opt.quiet ? nullptr : stderr;

    std::printf("Running '%s' from %s%s\n", sc.name.c_str(), sc.source.c_str(),
                terrain ? "" : ", without a terrain provider");
    std::fflush(stdout);
    RunResult result;
    if (!runScenario(sc, run, &result, &error)) {
        std::fprintf(stderr, "quarrix-run: %s\n", error.c_str());
        return 1;
    }
    result.name = runName;
    printResultTable(result, stdout);

    const fs::path csv = outDir / (runName + ".csv");
    const fs::path track = outDir / (runName + "-track.csv");
    const fs::path svg = outDir / (runName + ".svg");
    if (!writeAllOrNothing({{csv, resultCsv(result)}, {track, trackCsv(result)}, {svg, resultSvg(result)}}, &error)) {
        std::fprintf(stderr, "quarrix-run: %s\n", error.c_str());
        return 1;
    }
    std::printf("\nwrote %s\n      %s\n      %s\n", svg.string().c_str(), csv.string().c_str(),
                track.string().c_str());
    return 0;
}
