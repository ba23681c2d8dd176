// Landed vessels for the benchmarks that run the host stand-in's world: n
// of them on one body, spread over it in latitude and longitude so that
// their terrain queries do not all fall in one place.
#pragma once

#include "quarrix/host_types.h"

// Where the benchmarks' body lies in the host's global frame: where the host
// has the Earth, 1.5e11 m from the Sun.
constexpr VECTOR3 kBenchBodyPosition = {-2.6e10, 1.33e11, 5.8e10};

// Adds n landed vessels named Benchmark-Lander-NNNNN to body; false when the
// stand-in refuses one.
bool addbenchlanders(OBJHANDLE body, int n);
