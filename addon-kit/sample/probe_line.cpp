/*
 * Builds the probe's one-line texts in two stages. Small helpers first turn each figure into text
 * in a fixed local buffer, dealing there with values that are not finite, very large or close to
 * zero. The three public functions then join those pieces with snprintf, which cuts the line to
 * the caller's size and always terminates it. No state is kept between calls.
 */
#include "probe_line.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "quarrix/metres_text.h"

// A const object at namespace scope is private to its source file by default; the extern
// declaration in the included header is what lets other files link to it.
const char* const kProbeNotInstalledText = "Quarrix terrain add-on not installed";
const char* const kProbeNoFocusText = "Quarrix: no focus vessel";

namespace {

// Largest magnitude shown in fixed point: beyond it "%.1f" would spend
// hundreds of characters on digits nobody reads.
constexpr double kFixedPointLimit = 1e12;

// The array is taken by reference so that sizeof out is 32, not the size of a pointer.
void formatMetres(char (&out)[32], double value) {
    formatMetresText(out, sizeof out, value, MetresText{kFixedPointLimit, 3, " m", "n/a"});
}

void formatSlope(char (&out)[32], double slope) {
    // Must precede the clamp: fmin and fmax drop a NaN operand, so a NaN slope would come out as
    // 999.9.
    if (!std::isfinite(slope)) {
        std::snprintf(out, sizeof out, "n/a");
        return;
    }
    // Radians in, and at most 90 degrees from the module: the limit keeps a
    // caller's wild value to a few characters.
    const double degrees = std::fmax(-999.9, std::fmin(999.9, slope * 57.29577951308232));
    // Anything under 0.05 is printed as plain zero, so -0.02 does not become "-0.0". A slope of
    // 0.5 radians gives "28.6 deg".
    std::snprintf(out, sizeof out, "%.1f deg", std::fabs(degrees) < 0.05 ? 0.0 : degrees);
}

void formatSpeed(char (&out)[32], double value) {
    if (!std::isfinite(value)) {
        std::snprintf(out, sizeof out, "n/a");
    } else if (std::fabs(value) < 0.05) {
        std::snprintf(out, sizeof out, "0.0 m/s");
    } else {
        // The clamp bounds the text's length: 2e6 shows as "1000000.0 m/s".
        std::snprintf(out, sizeof out, "%.1f m/s", std::fmax(-1e6, std::fmin(1e6, value)));
    }
}

// "clearance <metres>", or "contact off" for a vessel the terrain ignores.
void formatClearance(char (&out)[48], double clearance, bool contactOff) {
    // Decided before the clearance is looked at, so its value does not matter here.
    if (contactOff) {
        std::snprintf(out, sizeof out, "contact off");
        return;
    }
    char metres[32];
    formatMetres(metres, clearance);
    std::snprintf(out, sizeof out, "clearance %s", metres);
}

}  // namespace

void formatProbeLine(char* out, size_t size, double atl, double terrain, const char* vessel) {
    if (out == nullptr || size == 0) return;
    char atlText[32];
    char terrainText[32];
    formatMetres(atlText, atl);
    formatMetres(terrainText, terrain);
    // A null vessel is replaced because passing null for %s is undefined.
    std::snprintf(out, size, "Quarrix: ATL %s, terrain %s (%s)", atlText, terrainText,
                  vessel != nullptr ? vessel : "");
}

void formatProbeSlopeLine(char* out, size_t size, double clearance, double slope, double terrain, const char* vessel,
                          bool contactOff) {
    if (out == nullptr || size == 0) return;
    char clearanceText[48];
    char terrainText[32];
    char slopeText[32];
    formatClearance(clearanceText, clearance, contactOff);
    formatMetres(terrainText, terrain);
    formatSlope(slopeText, slope);
    std::snprintf(out, size, "Quarrix: %s, slope %s, terrain %s (%s)", clearanceText, slopeText,
                  terrainText, vessel != nullptr ? vessel : "");
}

void formatProbeFullLine(char* out, size_t size, const ProbeFigures& f, const char* vessel) {
    if (out == nullptr || size == 0) return;
    char clearanceText[48], slopeText[32], terrainText[32], radarText[32], groundText[32], reliefText[32];
    formatClearance(clearanceText, f.clearance, f.contactOff);
    formatSlope(slopeText, f.slope);
    formatMetres(terrainText, f.terrain);
    // Positive infinity means the beam met nothing, so it is caught before formatMetres would show
    // it as "n/a"; NaN and negative infinity still go that way.
    if (f.radar == std::numeric_limits<double>::infinity()) {
        std::snprintf(radarText, sizeof radarText, "none");
    } else {
        formatMetres(radarText, f.radar);
    }
    formatSpeed(groundText, f.ground);
    formatMetres(reliefText, f.relief);
    std::snprintf(out, size, "Quarrix: %s, slope %s, terrain %s, radar %s, ground %s, relief %s (%s)",
                  clearanceText, slopeText, terrainText, radarText, groundText, reliefText,
                  vessel != nullptr ? vessel : "");
}
