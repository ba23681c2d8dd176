// What a run gives: per vessel its track and its state at the end, and the
// terrain under each vessel's track as the terrain API reports it.
#pragma once

#include <string>
#include <vector>

#include "quarrix/host_types.h"

struct TrackSample {
    double t = 0.0;
    double lat = 0.0, lng = 0.0;  // degrees
    double alt = 0.0;             // the host's altitude of the centre of gravity
    double atl = 0.0;             // what VSGetATL answers
    double clearance = 0.0;       // the contact state's true clearance above the terrain
    double highest = 0.0;         // the highest touchdown point's height above the terrain beneath it
    double slope = 0.0;           // terrain slope under the vessel's centre, degrees (VSProbeTerrain)
    int touchdowns = 0;           // landings the contact state has counted so far
    double ground = 0.0;          // terrain height under the vessel's centre
    double size = 0.0;            // the host's size of the vessel
    double camera = -1.0;         // camera distance when the camera looks at it, else -1
    bool landed = false;
    int updates = 0;              // touchdown-point changes made so far by the add-on
    int pushes = 0;               // push-outs made so far by the add-on
};

struct ProfilePoint {
    double along = 0.0;   // metres along the profile line, 0 at the vessel's final place
    double height = 0.0;  // terrain height above the mean radius
};

struct VesselResult {
    std::string name;
    bool contact = true;          // terrain contact on at the end
    double cogelev = 0.0;
    VECTOR3 base[3] = {};         // the vessel's own touchdown points
    std::vector<TrackSample> track;

    // At the end of the run.
    double t = 0.0, alt = 0.0, atl = 0.0, size = 0.0;
    double clearance = 0.0, slope = 0.0;  // as in the track; not finite without them
    bool landed = false;
    double pointLat[3] = {}, pointLng[3] = {};  // degrees, under the own points
    double pointHeight[3] = {};                 // terrain there (VSGetAbsElvLoc)
    VECTOR3 applied[3] = {};      // touchdown points the host has now
    int updates = 0, pushes = 0;

    // Profile line and where the track lies along it. It runs along the
    // vessel's way over the ground; for a vessel that did not move, west to
    // east, or down the steepest way where the ground under it falls mostly
    // north or south. profileAzimuth is the way its distances grow, degrees
    // from north toward east at the vessel's final place.
    enum ProfileWay { kWestToEast, kAlongTheWay, kSteepest };
    ProfileWay profileWay = kWestToEast;
    double profileAzimuth = 90.0;
    double profileSlope = 0.0;  // degrees; the steepest way's, where that is the profile's
    std::vector<ProfilePoint> profile;
    std::vector<double> trackAlong;  // one per track sample
};

struct RunResult {
    std::string name;
    std::string source;
    bool terrain = true;
    std::string terrainName = "sample terrain";  // with terrain: which provider
    std::string bodyName;
    double radius = 0.0;
    int steps = 0;
    double dt = 0.0;
    std::string cameraTarget;     // "" when the camera looks at no vessel
    double cameraStart = 0.0, cameraEnd = 0.0;
    std::vector<VesselResult> vessels;
};

// The terrain height that a vessel's centre of gravity rests above: the
// highest terrain under its points (the host's sphere when contact is off).
double restingTerrain(const VesselResult& v);
