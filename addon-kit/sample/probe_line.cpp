#include "probe_line.h"

#include <cmath>
#include <cstdio>

const char* const kProbeNotInstalledText = "Quarrix terrain add-on not installed";
const char* const kProbeNoFocusText = "Quarrix: no focus vessel";

namespace {

// Largest magnitude shown in fixed point: beyond it "%.1f" would spend
// hundreds of characters on digits nobody reads.
constexpr double kFixedPointLimit = 1e12;

void formatMetres(char (&out)[32], double value) {
    if (!std::isfinite(value)) {
        std::snprintf(out, sizeof out, "n/a");
    } else if (std::fabs(value) < 0.05) {
        // What rounds to zero shows as zero, never as "-0.0".
        std::snprintf(out, sizeof out, "0.0 m");
    } else if (std::fabs(value) < kFixedPointLimit) {
        std::snprintf(out, sizeof out, "%.1f m", value);
    } else {
        std::snprintf(out, sizeof out, "%.3e m", value);
    }
}

}  // namespace

void formatProbeLine(char* out, size_t size, double atl, double terrain, const char* vessel) {
    if (out == nullptr || size == 0) return;
    char atlText[32];
    char terrainText[32];
    formatMetres(atlText, atl);
    formatMetres(terrainText, terrain);
    std::snprintf(out, size, "Quarrix: ATL %s, terrain %s (%s)", atlText, terrainText,
                  vessel != nullptr ? vessel : "");
}

void formatProbeSlopeLine(char* out, size_t size, double clearance, double slope, double terrain, const char* vessel) {
    if (out == nullptr || size == 0) return;
    char clearanceText[32];
    char terrainText[32];
    char slopeText[32];
    formatMetres(clearanceText, clearance);
    formatMetres(terrainText, terrain);
    if (!std::isfinite(slope)) {
        std::snprintf(slopeText, sizeof slopeText, "n/a");
    } else {
        // Radians in, and at most 90 degrees from the module: the limit
        // keeps a caller's wild value to a few characters.
        const double degrees = std::fmax(-999.9, std::fmin(999.9, slope * 57.29577951308232));
        std::snprintf(slopeText, sizeof slopeText, "%.1f deg", std::fabs(degrees) < 0.05 ? 0.0 : degrees);
    }
    std::snprintf(out, size, "Quarrix: clearance %s, slope %s, terrain %s (%s)", clearanceText, slopeText,
                  terrainText, vessel != nullptr ? vessel : "");
}
