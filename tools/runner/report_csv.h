// The run's figures as CSV: one row per vessel at the end, and the tracks.
#pragma once

#include <string>

#include "run_result.h"

// Header and one row per vessel, as in the printed table.
std::string resultCsv(const RunResult& r);
// Header and one row per vessel and track sample.
std::string trackCsv(const RunResult& r);
