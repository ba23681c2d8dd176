// The "3D Surface" display's picture below its lines: on the left the
// terrain under the vessel, seen from the side looking across its heading
// (the nose to the right), with the vessel, its three legs, the ground under
// each and the clearance, and where the present descent meets the ground;
// on the right the descent seen from above (the nose up): the drift as an
// arrow inside rings of 1 and 5 m/s, and the vertical speed as a bar beside
// it, marks at 1 and 5 m/s.
#pragma once

#include "mfd_canvas.h"

constexpr int kProfileSamples = 25;

// The picture's colours.
namespace picturecolours {
constexpr unsigned kFrame = mfdColour(72, 72, 72);
constexpr unsigned kDatum = mfdColour(110, 110, 110);      // the mean radius, where there is no terrain data
constexpr unsigned kTerrain = mfdColour(205, 150, 80);
constexpr unsigned kVessel = mfdColour(240, 240, 240);     // the vessel, its legs and feet, its nose
constexpr unsigned kGround = mfdColour(0, 200, 255);       // the ground under each leg
constexpr unsigned kClearance = mfdColour(255, 255, 0);
constexpr unsigned kPath = mfdColour(120, 170, 255);       // the present descent to the ground
constexpr unsigned kSpeed = mfdColour(0, 230, 0);
constexpr unsigned kFast = mfdColour(255, 80, 60);         // more than 5 m/s
}  // namespace picturecolours

// What the picture shows, in metres, metres above the body's mean radius,
// and metres per second.
struct SurfaceView {
    bool vessel = false;       // a vessel to draw
    double centre = 0.0;       // the vessel's centre of gravity
    double heading = 0.0;      // radians from north toward east
    double reach = 0.0;        // the touchdown points' farthest horizontal distance from the centre
    struct Leg {
        double along = 0.0;    // ahead of the centre, along the heading
        double foot = 0.0;     // the touchdown point
        double ground = 0.0;   // the terrain under it
        bool groundData = false;
    } legs[3];
    // The terrain along the heading, from span behind the centre to span
    // ahead, at kProfileSamples points evenly spaced.
    double span = 0.0;
    double profile[kProfileSamples] = {};
    bool profileData[kProfileSamples] = {};
    double up = 0.0;              // vertical speed
    double east = 0.0, north = 0.0;  // horizontal speed
    bool landed = false;
};

// The span the profile covers on each side for a vessel of that reach whose
// centre is clearance above the ground: the legs, and the ground the
// vessel comes down on from there, at the picture's aspect (width over
// height).
double profileSpan(double reach, double clearance, double aspect);

// Draws the picture into the box (pixels, left top inclusive, right bottom
// exclusive). Nothing where the box is too small to read.
void drawSurfacePicture(MfdCanvas& canvas, const SurfaceView& view, int left, int top, int right, int bottom);
