// The text the terrain probe leaves in the host's debug line.
#pragma once

#include <cstddef>

// Shown when the terrain add-on is not in the process.
extern const char* const kProbeNotInstalledText;
// Shown when the host has no focus vessel.
extern const char* const kProbeNoFocusText;

// Writes "Quarrix: ATL <atl> m, terrain <terrain> m (<vessel>)" into out
// (size characters, terminator included), with both values to 0.1 m. The
// numbers come first so that a long name is what gets cut. A value that is
// not finite shows as "n/a", one that rounds to zero as "0.0" (no sign), one
// too large for a fixed-point display in exponent form; a null name shows as
// "". Nothing is written when out is null or size is 0.
void formatProbeLine(char* out, size_t size, double atl, double terrain, const char* vessel);

// With the terrain API's second set: "Quarrix: clearance <clearance> m,
// slope <slope> deg, terrain <terrain> m (<vessel>)", the clearance above
// the terrain (right in flight too) and the slope under the vessel. Metres
// as above; the slope (radians) in degrees to 0.1, "n/a" when it is not
// finite (no terrain data there). A clearance that is not finite (the
// latest step did not compute it) shows as "n/a"; with contactOff the line
// says "contact off" in its place, for a vessel whose terrain contact is
// switched off.
void formatProbeSlopeLine(char* out, size_t size, double clearance, double slope, double terrain, const char* vessel,
                          bool contactOff = false);

// What the terrain API's third set adds: the distance to the terrain along
// the vessel's own down axis (a radar altimeter; +infinity where the beam
// meets no terrain within its range), the ground's eastward speed under the
// vessel, and the relief (highest less lowest terrain) around it.
struct ProbeFigures {
    double clearance;
    double slope;    // radians
    double terrain;
    double radar;
    double ground;   // metres per second
    double relief;
    bool contactOff = false;  // "contact off" in the clearance's place
};

// "Quarrix: clearance <c> m, slope <s> deg, terrain <t> m, radar <r> m,
// ground <g> m/s, relief <h> m (<vessel>)", each as in the lines above; a
// radar of +infinity shows as "none".
void formatProbeFullLine(char* out, size_t size, const ProbeFigures& f, const char* vessel);
