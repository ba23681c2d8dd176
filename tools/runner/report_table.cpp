#include "report_table.h"

#include <algorithm>
#include <string>

#include "number_text.h"

double restingTerrain(const VesselResult& v) {
    if (!v.contact) return 0.0;
    return std::max(v.pointHeight[0], std::max(v.pointHeight[1], v.pointHeight[2]));
}

void printResultTable(const RunResult& r, FILE* out) {
    std::fprintf(out, "\n%s on %s (%s), %d steps of %g s, %.1f s simulated\n", r.name.c_str(), r.bodyName.c_str(),
                 r.terrain ? r.terrainName.c_str() : "no terrain provider: smooth sphere", r.steps, r.dt,
                 r.steps * r.dt);
    std::fprintf(out, "%-12s %-7s %-6s %8s %11s %11s  %-26s %9s\n", "vessel", "contact", "landed", "time s",
                 "host alt m", "VSGetATL m", "terrain under points m", "rests m");
    for (const VesselResult& v : r.vessels) {
        const std::string heights = numberText("%8.1f", v.pointHeight[0]) + " " + numberText("%8.1f", v.pointHeight[1]) +
                                    " " + numberText("%8.1f", v.pointHeight[2]);
        std::fprintf(out, "%-12s %-7s %-6s %8.1f %11s %11s  %-26s %9s\n", v.name.c_str(), v.contact ? "on" : "off",
                     v.landed ? "yes" : "no", v.t, numberText("%.3f", v.alt).c_str(), numberText("%.3f", v.atl).c_str(),
                     heights.c_str(), numberText("%.3f", v.cogelev + restingTerrain(v)).c_str());
        std::string points;
        for (const VECTOR3& p : v.applied) {
            points += " (" + numberText("%.1f", p.x) + " " + numberText("%.1f", p.y) + " " + numberText("%.1f", p.z) + ")";
        }
        std::fprintf(out, "%-12s touchdown points%s, %d update%s, %d push-out%s\n", "", points.c_str(), v.updates,
                     v.updates == 1 ? "" : "s", v.pushes, v.pushes == 1 ? "" : "s");
    }
    std::fprintf(out, "(host alt: the centre of gravity above the mean radius; rests: cogelev above the highest\n"
                      " terrain under the points; touchdown points: as the host has them now, in the vessel's frame)\n");
    if (!r.cameraTarget.empty()) {
        std::fprintf(out, "camera on %s: %.3f m at the start, %.3f m at the end\n", r.cameraTarget.c_str(),
                     r.cameraStart, r.cameraEnd);
    }
}
