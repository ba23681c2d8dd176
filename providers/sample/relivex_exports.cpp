// The sample terrain-height provider's exports. The collision module calls
// rlvgetmaxalt and rlvgetaltbyvec in the C convention; rlvchk is bound and
// not called. The settings come from relivex.cfg beside this library, read
// on the first call; without the file the built-in terrain is used, and a
// file with an error, or one too large to be settings, is set aside in
// favour of the built-in terrain too (rlvsamplestatus says why).
//
// Built with QX_SAMPLE_BODY_FRAME it also has the body-aware pair, which the
// collision module prefers: asked with points in the body's own frame
// (longitude 0, longitude 90, pole), its terrain turns with a rotating body
// (the test stage in the real host, whose planets rotate, uses it so);
// 'axes' plays no part there.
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

Loaded load() {
    Loaded l;
    SampleTerrainParams params = sampleDefaultParams();
    std::string text;
    const SettingsFileRead read =
        readSettingsFile(thisModuleFolder() + "relivex.cfg", kMaxProviderSettingsBytes, &text);
    l.status = providerSettingsFault(read, "relivex.cfg");
    // On an error params stay the built-in terrain, and the status says why.
    if (read == SettingsFileRead::Read) parseSampleParams(text, "relivex.cfg", &params, &l.status);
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

#if defined(QX_SAMPLE_BODY_FRAME)
QX_DEF_EXPORT double QX_CDECL rlvbodyalt(const char*, double x, double y, double z) {
    const SampleTerrain& t = loaded().terrain;
    return t.params.radius + sampleHeightBody(t, x, y, z);
}

QX_DEF_EXPORT double QX_CDECL rlvbodymaxalt(const char*) { return loaded().terrain.params.maxalt; }
#endif

// Why relivex.cfg was set aside, or "" when it was read or is absent.
QX_DEF_EXPORT const char* QX_CDECL rlvsamplestatus() { return loaded().status.c_str(); }

}
