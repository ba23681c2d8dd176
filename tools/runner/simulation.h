// Runs a scenario in the host stand-in: builds the world, loads the
// Quarrix-core plug-in from the run folder as the host does, steps the world,
// and gathers the figures of the run through the host and the terrain API.
#pragma once

#include <cstdio>
#include <string>

#include "run_result.h"
#include "scenario.h"

struct RunOptions {
    bool terrain = true;      // false: no provider in the run folder
    std::string stageDir;     // the build's staged tree (modules to copy)
    std::string treeDir;      // the run folder, made if needed
    FILE* progress = nullptr; // where the progress line goes; null: nowhere
};

// False, with a message, when the run cannot start (modules missing, the
// plug-in or the collision module failing to load). The working directory
// is the run folder during the run and restored afterwards.
bool runScenario(const Scenario& sc, const RunOptions& opt, RunResult* out, std::string* error);
