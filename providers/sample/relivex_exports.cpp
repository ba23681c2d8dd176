// The sample terrain-height provider's exports. The collision module calls
// rlvgetmaxalt and rlvgetaltbyvec in the C convention; rlvchk is bound and
// not called. The settings come from relivex.cfg beside this library, read
// on the first call; without the file the built-in terrain is used, and a
// file with an error is set aside in favour of the built-in terrain too
// (rlvsamplestatus says why).
#include <cstdio>
#include <string>

#include "module_folder.h"
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "sample_terrain_height.h"

namespace {

struct Loaded {
    SampleTerrain terrain;
    std::string status;  // "" when the file was read or absent
};

std::string readFile(const std::string& path, bool* found) {
    std::string text;
    *found = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    *found = true;
    char buf[4096];
    size_t n;
    // Settings files are small: cap what is read so a wrong file cannot stall the host.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
    std::fclose(f);
    return text;
}

Loaded load() {
    Loaded l;
    SampleTerrainParams params = sampleDefaultParams();
    bool found = false;
    const std::string path = thisModuleFolder() + "relivex.cfg";
    const std::string text = readFile(path, &found);
    if (found) {
        std::string error;
        if (!parseSampleParams(text, "relivex.cfg", &params, &error)) {
            params = sampleDefaultParams();
            l.status = error;
        }
    }
    l.terrain = makeSampleTerrain(params);
    return l;
}

const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}

}  // namespace

extern "C" {

QX_DEF_EXPORT double QX_CDECL rlvgetaltbyvec(VECTOR3 v) {
    const SampleTerrain& t = loaded().terrain;
    return t.params.radius + sampleHeightGlobal(t, v.x, v.y, v.z);
}

QX_DEF_EXPORT double QX_CDECL rlvgetmaxalt() { return loaded().terrain.params.maxalt; }

// Present because hosts bind it; answers that the provider is ready.
QX_DEF_EXPORT int QX_CDECL rlvchk() { return 1; }

// Why relivex.cfg was set aside, or "" when it was read or is absent.
QX_DEF_EXPORT const char* QX_CDECL rlvsamplestatus() { return loaded().status.c_str(); }

}
