// The elevation query about a body entry of the module's state, asked as
// the terrain API asks it: (lat, lng), and 0 for an index without an entry.
#pragma once

#include <cstdint>

#include "elevation.h"
#include "qxvar.h"

inline double stateelevation(int32_t index, bool mode, double lat, double lng, double alt, bool* hasdata = nullptr) {
    const pstyp* b = bodyat(index);
    return b ? getelevation(terrainsource(), *b, mode, lat, lng, alt, hasdata) : 0.0;
}
