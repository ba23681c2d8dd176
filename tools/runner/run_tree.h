// The folder a run takes place in, laid out as the host's working directory:
//   modules/plugin/Quarrix-core.dll   the plug-in the runner loads
//   modules/collision.dll             loaded by the plug-in
//   modules/relivex.dll, relivex.cfg  the sample provider and its settings
//                                     (left out for a run without terrain)
// The modules are copied from the build's staged tree.
#pragma once

#include <string>

#include "scenario.h"

// The folder of the running program (stage/tools in a build).
std::string programFolder();

// The staged tree the modules are copied from by default: the folder above
// the program's own.
std::string defaultStageFolder();

// Makes (or refreshes) the run folder. `axes` are the provider's body axes,
// written unless the scenario gives its own. On failure says what is missing.
bool prepareRunTree(const std::string& stageDir, const std::string& treeDir, const Scenario& sc, bool terrain,
                    double radius, const double axes[9], std::string* error);

// The provider settings file the run writes: generated lines, then the
// scenario's own provider lines, which override them.
std::string providerSettingsText(const Scenario& sc, double radius, const double axes[9]);
