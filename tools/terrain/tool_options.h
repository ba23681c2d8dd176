// The command line of quarrix-terrain: which command, its inputs and options.
// Parsing only; nothing is opened here.
#pragma once

#include <string>
#include <vector>

enum class ToolCommand { None, Help, Version, Build, Info, Sample };

struct ToolOptions {
    ToolCommand command = ToolCommand::None;
    std::vector<std::string> inputs;  // build: the DEMs
    std::string body;                 // build: --body
    std::string out;                  // build: --out
    double radius = 0.0;              // build: --radius, 0: not given
    int band = 1;                     // build: --band
    std::string pack;                 // info, sample
    double lat = 0.0, lng = 0.0;      // sample, degrees
    bool quiet = false;
    bool force = false;               // build: replace an existing pack
};

// False with a message for anything it cannot take as given.
bool parseToolOptions(const std::vector<std::string>& args, ToolOptions* out, std::string* error);

const char* toolUsage();
const char* toolVersion();
