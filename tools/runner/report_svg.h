// The run as one SVG picture: for each vessel the terrain profile under its
// track with its path and resting height, and below all vessels' altitudes
// over time.
#pragma once

#include <string>

#include "run_result.h"

std::string resultSvg(const RunResult& r);
