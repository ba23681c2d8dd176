// Where the steps stand: whether the latest step's terrain values are
// current, its simulation time, and how many steps have begun. The contact
// bookkeeping, the body axes and the surface velocity are handed it.
#pragma once

#include <cstdint>

struct StepClock {
    int32_t stepvalid = 0;
    // The simulation time maincall was handed for the step under way.
    double stepsimt = 0.0;
    // Steps begun since the module was loaded: a vessel entry whose seenstep
    // is older was not in the host's list of the latest step.
    uint32_t presencestep = 0;
};
