// Reading scenarios from .qxs text. Every mistake is reported as
// "<file>:<line>: <what is wrong>" and nothing of the scenario is used.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"

// Parses scenario text; `source` names it in errors and gives the default
// scenario name (the file name without folder and extension).
bool parseScenario(const std::string& text, const std::string& source, Scenario* out, std::string* error);

// Reads and parses a file. A missing, unreadable or oversized file is an error.
bool loadScenarioFile(const std::string& path, Scenario* out, std::string* error);

// The DEM provider's line for one of the scenario's packs:
// "body NAME RADIUS PACK", the radius the scenario gives or its body's own.
std::string demBodyLine(const Scenario& sc, const DemPackEntry& pack);

// The sample terrain's settings the host's own terrain formula starts
// from, before the scenario's 'host terrain' lines: flat ground at the
// mean radius.
extern const char* const kHostTerrainStart[2];

// The DEM provider's relivex.cfg for the scenario: its packs' body lines,
// then its own provider lines.
std::string demSettingsText(const Scenario& sc);

// One keyword of the format: the block it belongs in ("" for anywhere,
// "body" or "vessel") and what follows it, as docs/running.md writes it
// ("sample | dem | none" for one of three words).
struct ScenarioKeyword {
    const char* word;
    const char* block;
    const char* takes;
};

// Every keyword the parser reads, in the order of its table.
std::vector<ScenarioKeyword> scenarioKeywords();

// The built-in default scenario (the text of scenarios/default.qxs).
const char* defaultScenarioText();
