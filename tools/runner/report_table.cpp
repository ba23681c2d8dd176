#include "report_table.h"

#include <algorithm>

double restingTerrain(const VesselResult& v) {
    if (!v.contact) return 0.0;
    return std::max(v.pointHeight[0], std::max(v.pointHeight[1], v.pointHeight[2]));
}

void printResultTable(const RunResult& r, FILE* out) {
    std::fprintf(out, "\n%s on %s (%s), %d steps of %g s, %.1f s simulated\n", r.name.c_str(), r.bodyName.c_str(),
                 r.terrain ? "sample terrain" : "no terrain provider: smooth sphere", r.steps, r.dt,
                 r.steps * r.dt);
    std::fprintf(out, "%-12s %-7s %-6s %8s %11s %11s  %-26s %9s\n", "vessel", "contact", "landed", "time s",
                 "host alt m", "VSGetATL m", "terrain under points m", "rests m");
    for (const VesselResult& v : r.vessels) {
        char heights[64];
        std::snprintf(heights, sizeof heights, "%8.1f %8.1f %8.1f", v.pointHeight[0], v.pointHeight[1],
                      v.pointHeight[2]);
        std::fprintf(out, "%-12s %-7s %-6s %8.1f %11.3f %11.3f  %-26s %9.3f\n", v.name.c_str(),
                     v.contact ? "on" : "off", v.landed ? "yes" : "no", v.t, v.alt, v.atl, heights,
                     v.cogelev + restingTerrain(v));
        std::fprintf(out, "%-12s touchdown points (%.1f %.1f %.1f) (%.1f %.1f %.1f) (%.1f %.1f %.1f), %d update%s, %d push-out%s\n",
                     "", v.applied[0].x, v.applied[0].y, v.applied[0].z, v.applied[1].x, v.applied[1].y,
                     v.applied[1].z, v.applied[2].x, v.applied[2].y, v.applied[2].z, v.updates,
                     v.updates == 1 ? "" : "s", v.pushes, v.pushes == 1 ? "" : "s");
    }
    if (!r.cameraTarget.empty()) {
        std::fprintf(out, "camera on %s: %.3f m at the start, %.3f m at the end\n", r.cameraTarget.c_str(),
                     r.cameraStart, r.cameraEnd);
    }
}
