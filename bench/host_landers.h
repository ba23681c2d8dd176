// Landed vessels for the benchmarks that run the host stand-in's world: n
// of them on one body, spread over it in latitude and longitude so that
// their terrain queries do not all fall in one place.
#pragma once

#include "quarrix/host_types.h"

// Adds n landed vessels named Benchmark-Lander-NNNNN to body; false when the
// stand-in refuses one.
bool addbenchlanders(OBJHANDLE body, int n);
