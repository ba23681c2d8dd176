// Reading scenarios from .qxs text. Every mistake is reported as
// "<file>:<line>: <what is wrong>" and nothing of the scenario is used.
#pragma once

#include <string>

#include "scenario.h"

// Parses scenario text; `source` names it in errors and gives the default
// scenario name (the file name without folder and extension).
bool parseScenario(const std::string& text, const std::string& source, Scenario* out, std::string* error);

// Reads and parses a file. A missing, unreadable or oversized file is an error.
bool loadScenarioFile(const std::string& path, Scenario* out, std::string* error);

// The built-in default scenario (the text of scenarios/default.qxs).
const char* defaultScenarioText();
