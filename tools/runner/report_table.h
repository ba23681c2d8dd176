// The compact table printed at the end of a run.
#pragma once

#include <cstdio>

#include "run_result.h"

void printResultTable(const RunResult& r, FILE* out);
