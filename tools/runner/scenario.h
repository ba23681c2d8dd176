// A scenario: bodies, vessels with their geometry and initial state, the
// terrain provider's settings, and how long to run. Read from a .qxs text
// file (see docs/running.md) or the built-in default.
#pragma once

#include <string>
#include <vector>

#include "quarrix/host_types.h"

struct BodySpec {
    std::string name;
    double radius = 0.0;  // mean radius, m
    double gm = 0.0;      // gravitational parameter, m^3/s^2
    VECTOR3 gpos{0, 0, 0};  // centre in the host's global frame, m
    bool positionGiven = false;
    double rotationPeriod = 0.0;  // sidereal, s; negative: retrograde; 0: none
    double obliquity = 0.0;       // of the rotation axis, degrees
    int line = 0;         // where it was declared
};

// The vessel is lifted `height` metres straight up, at rest and in free flight,
// just before step `step` (counted from 0).
struct LiftEvent {
    int step = 0;
    double height = 0.0;
    int line = 0;
};

struct VesselSpec {
    std::string name;
    int body = -1;                // index into Scenario::bodies
    double lat = 0.0, lng = 0.0;  // degrees
    double heading = 0.0;         // degrees, 0 north, 90 east
    bool landed = true;           // false: free flight at `altitude`
    double altitude = 0.0;        // centre of gravity above the mean radius, m
    double velEast = 0.0, velNorth = 0.0, velUp = 0.0;  // m/s over the ground
    bool velocityGiven = false;   // a landed vessel with one starts moving
    double drive = 0.0;           // ground speed a pilot holds along the heading, m/s; 0: none
    double size = 10.0;
    double cogelev = 2.0;         // the default follows the touchdown points
    bool cogelevGiven = false;
    VECTOR3 touchdown[3] = {{0, -2, 5}, {-3, -2, -3}, {3, -2, -3}};
    int touchdownCount = 0;       // lines read; 0 keeps the defaults
    bool contact = true;          // false: terrain contact off from the start
    std::vector<LiftEvent> lifts;
    int line = 0;
};

// How the host stand-in holds vessels on the ground.
enum class GroundModel { Square, Springs, Dynamic };

// Which terrain provider a run puts into the host's modules folder.
enum class TerrainKind { Sample, Dem };

// A terrain pack for the DEM provider: which body it serves, the file
// (absolute, or as the scenario gave it relative to the scenario's folder,
// made absolute when read) and the radius its heights stand on.
struct DemPackEntry {
    std::string body;
    std::string pack;
    double radius = 0.0;          // 0: the body's own radius
    int line = 0;
};

struct ProviderLine {
    std::string text;
    int line = 0;
};

struct Scenario {
    std::string name;             // names the output files
    std::string source;           // file name as given, or "(built-in)"
    int steps = 600;
    double dt = 0.1;              // step length, s
    int record = 0;               // sample every n steps; 0: chosen from steps
    bool terrain = true;          // false: no provider in the host's folders
    GroundModel ground = GroundModel::Square;
    bool vertexCalls = true;      // the host has the touchdown-vertex calls (an older one has not)
    // The host's own terrain on the focus vessel's body: the sample
    // terrain's settings over flat ground at the mean radius, or a terrain
    // pack (absolute); neither: its terrain off.
    std::vector<std::string> hostTerrainLines;
    std::string hostTerrainPack;
    int hostTerrainLine = 0;      // the last 'host terrain' line
    TerrainKind terrainKind = TerrainKind::Sample;
    // Lines for the provider's relivex.cfg, checked when read against the
    // settings of the provider the scenario chose.
    std::vector<std::string> providerLines;
    std::vector<DemPackEntry> demPacks;  // with TerrainKind::Dem
    bool providerRadiusGiven = false;
    bool providerAxesGiven = false;
    std::vector<BodySpec> bodies;
    std::vector<VesselSpec> vessels;
    int focus = 0;                // vessel index
    int cameraTarget = -1;        // vessel index; -1: the focus vessel
    double cameraDistance = 50.0;
    // What the file asks for that works, but not as written ("note: ...").
    std::vector<std::string> notes;
};

// Limits that keep a wrong file from asking for an endless or huge run.
constexpr int kMaxSteps = 1000000;
constexpr int kMaxBodies = 16;
constexpr int kMaxVessels = 64;
constexpr int kMaxLiftsPerVessel = 64;
constexpr size_t kMaxScenarioBytes = 1u << 20;
constexpr size_t kMaxLineLength = 4096;
