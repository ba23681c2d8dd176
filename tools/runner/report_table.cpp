/*
 * Prints the end-of-run table as fixed-width text and defines restingTerrain, which the CSV and
 * SVG reports call too. printResultTable first measures the names to settle one column width, then
 * prints the heading, two lines per vessel and the notes. Heights, clearance and slope are turned
 * into strings before they are placed, so numberText can settle the sign and a missing value can
 * read "n/a".
 */
#include "report_table.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "number_text.h"

namespace {

// The vessel column is as wide as the longest name, within these bounds; a
// longer name is cut and ends in "...". Widths count characters, not bytes,
// so UTF-8 names line up too.
constexpr size_t kNameMin = 12;
constexpr size_t kNameMax = 40;

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
// counts once.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string fitted(const std::string& s, size_t width) {
    if (characters(s) <= width) return s;
    std::string cut;
    size_t n = 0;
    for (unsigned char c : s) {
        const bool starts = (c & 0xC0) != 0x80;
        // Breaks only where a character starts, so a multi-byte one is never split. Width 12 keeps
        // nine characters and the dots. The subtraction is unsigned, so width must be at least 3.
        if (starts && ++n > width - 3) break;
        cut += static_cast<char>(c);
    }
    return cut + "...";
}

std::string padded(const std::string& s, size_t width) {
    const std::string f = fitted(s, width);
    // The fitted text has at most width characters, so this count cannot wrap. Padding is done
    // here because printf's %-12s counts bytes and would misalign UTF-8 names.
    return f + std::string(width - characters(f), ' ');
}

}  // namespace

double restingTerrain(const VesselResult& v) {
    if (!v.contact) return 0.0;
    // Heights of 98, 101 and 100 give 101. The maximum starts from a real height and not from 0,
    // so terrain below the mean radius stays negative.
    return std::max(v.pointHeight[0], std::max(v.pointHeight[1], v.pointHeight[2]));
}

void printResultTable(const RunResult& r, FILE* out) {
    std::fprintf(out, "\n%s on %s (%s), %d steps of %g s, %.1f s simulated\n", r.name.c_str(), r.bodyName.c_str(),
                 r.terrain ? r.terrainName.c_str() : "no terrain provider: smooth sphere", r.steps, r.dt,
                 r.steps * r.dt);
    size_t width = kNameMin;
    // A longest name of 20 characters gives 20, one of 50 gives 40, and short names or no vessels
    // leave 12.
    for (const VesselResult& v : r.vessels) width = std::max(width, std::min(kNameMax, characters(v.name)));
    std::fprintf(out, "%s %-7s %-6s %8s %11s %11s %11s %9s  %-26s %9s\n", padded("vessel", width).c_str(), "contact",
                 "landed", "time s", "host alt m", "VSGetATL m", "clearance m", "slope deg", "terrain under points m",
                 "rests m");
    for (const VesselResult& v : r.vessels) {
        const std::string heights = numberText("%8.1f", v.pointHeight[0]) + " " + numberText("%8.1f", v.pointHeight[1]) +
                                    " " + numberText("%8.1f", v.pointHeight[2]);
        const std::string clearance = std::isfinite(v.clearance) ? numberText("%.3f", v.clearance) : "n/a";
        const std::string slope = std::isfinite(v.slope) ? numberText("%.2f", v.slope) : "n/a";
        std::fprintf(out, "%s %-7s %-6s %8.1f %11s %11s %11s %9s  %-26s %9s\n", padded(v.name, width).c_str(),
                     v.contact ? "on" : "off", v.landed ? "yes" : "no", v.t, numberText("%.3f", v.alt).c_str(),
                     numberText("%.3f", v.atl).c_str(), clearance.c_str(), slope.c_str(), heights.c_str(),
                     numberText("%.3f", v.cogelev + restingTerrain(v)).c_str());
        std::string points;
        for (const VECTOR3& p : v.applied) {
            points += " (" + numberText("%.1f", p.x) + " " + numberText("%.1f", p.y) + " " + numberText("%.1f", p.z) + ")";
        }
        // The padded empty name indents this second line to the end of the name column.
        std::fprintf(out, "%s touchdown points%s, %d update%s, %d push-out%s\n", padded("", width).c_str(), points.c_str(), v.updates,
                     v.updates == 1 ? "" : "s", v.pushes, v.pushes == 1 ? "" : "s");
    }
    std::fprintf(out, "(host alt: the centre of gravity above the mean radius; clearance: the lowest touchdown\n"
                      " point above the terrain beneath it, also in flight; slope: of the terrain under the centre;\n"
                      " rests: cogelev above the highest terrain under the points;\n"
                      " touchdown points: as the host has them now, in the vessel's frame)\n");
    if (!r.cameraTarget.empty()) {
        std::fprintf(out, "camera on %s: %.3f m at the start, %.3f m at the end\n", r.cameraTarget.c_str(),
                     r.cameraStart, r.cameraEnd);
    }
}
