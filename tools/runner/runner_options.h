// The runner's command line.
#pragma once

#include <string>
#include <vector>

struct RunnerOptions {
    std::string scenarioPath;  // "" runs the built-in default scenario
    bool noTerrain = false;
    std::string outDir = "out";
    std::string stageDir;      // "" means the program's own folder
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// False, with a message naming the bad argument, on a usage error.
bool parseRunnerOptions(const std::vector<std::string>& args, RunnerOptions* out, std::string* error);

const char* runnerUsage();
