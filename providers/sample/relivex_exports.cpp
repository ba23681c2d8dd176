// The sample terrain-height provider's exports. The collision module calls
// rlvgetmaxalt and rlvgetaltbyvec in the C convention; rlvchk is bound and
// not called. The settings come from relivex.cfg beside this library, read
// on the first call; without the file the built-in terrain is used, and a
// file with an error, or one too large to be settings, is set aside in
// favour of the built-in terrain too (rlvsamplestatus says why).
#include <cstddef>
#include <string>

#include "module_folder.h"
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "sample_terrain_height.h"
#include "settings_words.h"

namespace {

struct Loaded {
    SampleTerrain terrain;
    std::string status;  // "" when the file was read or absent
};

// Settings files are small: a larger file is set aside unread, so a wrong
// file cannot stall the host nor be read cut short.
constexpr size_t kMaxSettingsBytes = 1u << 20;

Loaded load() {
    Loaded l;
    SampleTerrainParams params = sampleDefaultParams();
    std::string text;
    switch (readSettingsFile(thisModuleFolder() + "relivex.cfg", kMaxSettingsBytes, &text)) {
        case SettingsFileRead::Missing:
            break;
        case SettingsFileRead::Unreadable:
            l.status = "relivex.cfg: cannot read the file";
            break;
        case SettingsFileRead::TooLarge:
            l.status = "relivex.cfg: file larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
            break;
        case SettingsFileRead::Read:
            // On an error params stay the built-in terrain, and the status says why.
            parseSampleParams(text, "relivex.cfg", &params, &l.status);
            break;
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
