// The host stand-in's own terrain for a run (a later host with its terrain
// on): the sample terrain's formula over flat ground at the mean radius,
// from the scenario's `host terrain SETTING...` lines, or the heights of a
// terrain pack (`host terrain pack PACK`), on the focus vessel's body.
// Installed into the stand-in, it answers the host's surface elevation.
#pragma once

#include <memory>
#include <string>

#include "scenario.h"
#include "orbiter/orbiter_sdk.h"

class RunHostTerrain {
public:
    RunHostTerrain();
    ~RunHostTerrain();
    RunHostTerrain(const RunHostTerrain&) = delete;
    RunHostTerrain& operator=(const RunHostTerrain&) = delete;

    // Made for the body; false with a reason when its pack cannot be read.
    // A scenario without host terrain makes none, and installs nothing.
    bool make(const Scenario& sc, size_t bodyIndex, OBJHANDLE body, std::string* error);
    // Into the stand-in's world (after its reset), while this lives.
    void install();
    // Metres above the mean radius at lat, lng of the body; 0 elsewhere and without data.
    double elevation(OBJHANDLE body, double lng, double lat);

private:
    struct Model;
    std::unique_ptr<Model> model_;
};
