// quarrix-run: lands the vessels of a scenario on terrain, with Quarrix
// loaded in the host stand-in the way the host loads it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "report_csv.h"
#include "report_svg.h"
#include "report_table.h"
#include "run_tree.h"
#include "runner_options.h"
#include "scenario_parser.h"
#include "simulation.h"

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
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

    Scenario sc;
    const bool parsed = opt.scenarioPath.empty()
                            ? parseScenario(defaultScenarioText(), "(built-in default)", &sc, &error)
                            : loadScenarioFile(opt.scenarioPath, &sc, &error);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const bool terrain = sc.terrain && !opt.noTerrain;
    const std::string runName = sc.name + (terrain || !sc.terrain ? "" : "-no-terrain");

    std::error_code ec;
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
    if (!writeFile(csv, resultCsv(result), &error) || !writeFile(track, trackCsv(result), &error) ||
        !writeFile(svg, resultSvg(result), &error)) {
        std::fprintf(stderr, "quarrix-run: %s\n", error.c_str());
        return 1;
    }
    std::printf("\nwrote %s\n      %s\n      %s\n", svg.string().c_str(), csv.string().c_str(),
                track.string().c_str());
    return 0;
}
