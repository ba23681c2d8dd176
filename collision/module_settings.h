// The settings initint fixes for the module's life: the grid, the probe
// offset and the two height rules. Each stage that reads one is handed them.
#pragma once

struct ModuleSettings {
    double tdgrid = 0.0;     // the touchdown grid: points and heights are snapped to it
    double probeofs = 0.0;   // how far above the point's altitude the elevation query asks from
    bool cogclamp = false;   // heights no lower than minus the centre of gravity's elevation
    bool tiltenable = false; // per-point heights (the vessel may tilt); off, all take the largest
};
