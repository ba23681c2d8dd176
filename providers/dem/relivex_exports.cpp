// The DEM terrain-height provider's exports, all in the C convention. The
// collision module asks rlvbodymaxalt and rlvbodyalt, with the body's name
// and a point in its own frame, whenever a library has both; the classic
// rlvgetmaxalt and rlvgetaltbyvec answer for the one body relivex.cfg names
// for them. The settings and packs are opened when the library is loaded,
// so that no simulation step waits for a pack's index; nothing here throws
// or logs (the status record beside relivex.cfg is the provider's one
// file), and a body without data answers NaN (no data).
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "dem_provider.h"
#include "module_folder.h"
#include "quarrix/callconv.h"
#include "quarrix/host_types.h"
#include "settings_words.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Loaded {
    std::unique_ptr<DemProvider> provider;
    std::string failure;   // why there is no provider at all
    std::string status;    // what rlvdemstatus last handed out
    std::string body;      // what rlvdembodystatus last handed out
};

Loaded& loaded() {
    static Loaded l;
    static bool tried = false;
    if (!tried) {
        tried = true;
        try {
            const std::string folder = thisModuleFolder();
            std::string text;
            const SettingsFileRead read = readSettingsFile(folder + "relivex.cfg", kMaxProviderSettingsBytes, &text);
            l.failure = providerSettingsFault(read, "relivex.cfg");
            const bool found = read != SettingsFileRead::Missing;
            if (l.failure.empty())
                l.provider.reset(new DemProvider(found, text, "relivex.cfg", folder, folder + kDemStatusRecord));
        } catch (const std::bad_alloc&) {
            l.provider.reset();
            l.failure = "no memory to read the settings and open the packs";
        }
    }
    return l;
}

DemProvider* provider() { return loaded().provider.get(); }

// Opened as the library is loaded (the host loads it once, at its start).
const bool kOpenedAtLoad = (loaded(), true);

}  // namespace

extern "C" {

QX_DEF_EXPORT double QX_CDECL rlvbodyalt(const char* body, double x, double y, double z) {
    DemProvider* p = provider();
    if (!p) return kNaN;
    try {
        return p->bodyAlt(body, x, y, z);
    } catch (const std::bad_alloc&) {
        return kNaN;
    }
}

QX_DEF_EXPORT double QX_CDECL rlvbodymaxalt(const char* body) {
    DemProvider* p = provider();
    return p ? p->bodyMaxAlt(body) : kNaN;
}

QX_DEF_EXPORT double QX_CDECL rlvgetaltbyvec(VECTOR3 v) {
    DemProvider* p = provider();
    if (!p) return kNaN;
    try {
        return p->classicAlt(v.x, v.y, v.z);
    } catch (const std::bad_alloc&) {
        return kNaN;
    }
}

QX_DEF_EXPORT double QX_CDECL rlvgetmaxalt() {
    DemProvider* p = provider();
    return p ? p->classicMaxAlt() : kNaN;
}

// Present because hosts bind it; answers that the provider is ready.
QX_DEF_EXPORT int QX_CDECL rlvchk() { return 1; }

// Every reason the settings or a body's pack were set aside, or a tile of a
// pack could not be read, one per line; "" when every pack of every body is
// served whole. Valid until the next call of this export.
QX_DEF_EXPORT const char* QX_CDECL rlvdemstatus() {
    Loaded& l = loaded();
    try {
        l.status = l.provider ? l.provider->status() : l.failure;
    } catch (const std::bad_alloc&) {
        l.status.clear();
        return "no memory for the status";
    }
    return l.status.c_str();
}

// Why the named body's packs were set aside (or the last tile of each that
// could not be read), one per line; "" while they are served whole; "not in the settings" for a body
// relivex.cfg does not name. Valid until the next call of this export.
QX_DEF_EXPORT const char* QX_CDECL rlvdembodystatus(const char* body) {
    Loaded& l = loaded();
    if (!l.provider) return l.failure.c_str();
    const std::string* s = l.provider->bodyStatus(body);
    if (!s) return "not in the settings";
    try {
        l.body = *s;
    } catch (const std::bad_alloc&) {
        return "no memory for the status";
    }
    return l.body.c_str();
}

// Bytes the tile cache holds now.
QX_DEF_EXPORT double QX_CDECL rlvdemcachebytes() {
    DemProvider* p = provider();
    return p ? double(p->cacheBytes()) : 0.0;
}

}
