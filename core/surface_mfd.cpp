#include "surface_mfd.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "surface_terrain.h"
#include "vessel_status.h"

#if defined(QUARRIX_REAL_SDK) || defined(QX_HOST_ABI)
#define QX_MFD_TEXT(dc, x, y, text, n) TextOutA((dc), (x), (y), (text), (n))
#else
#define QX_MFD_TEXT(dc, x, y, text, n) qxTextOut((dc), (x), (y), (text), (n))
#endif

namespace {

const int kMsgOpened = 1;

char g_modeName[] = "3D Surface";
char g_labelHalt[] = "HLT";
char g_labelSave[] = "SAV";

const MFDBUTTONMENU g_menu[2] = {
    {"Quick Orbiter shutdown", nullptr, 'Q'},
    {"Save mode switch", nullptr, 'S'},
};

}  // namespace

SurfaceMFD::SurfaceMFD(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {}

SurfaceMFD::~SurfaceMFD() {}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Metres to 0.1 m; what rounds to zero shows without a sign.
void metres(char (&out)[24], double v) {
    if (!std::isfinite(v)) {
        std::snprintf(out, sizeof out, "n/a");
    } else if (std::fabs(v) < 0.05) {
        std::snprintf(out, sizeof out, "0.0");
    } else if (std::fabs(v) < 1e9) {
        std::snprintf(out, sizeof out, "%.1f", v);
    } else {
        std::snprintf(out, sizeof out, "%.2e", v);
    }
}

#if defined(__GNUC__)
void addline(SurfaceLines& l, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

void addline(SurfaceLines& l, const char* format, ...) {
    if (l.count >= kSurfaceMaxLines) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(l.text[l.count], sizeof l.text[l.count], format, args);
    va_end(args);
    ++l.count;
}

}  // namespace

void composeSurfaceLines(SurfaceLines& l) {
    l.count = 0;
    const SurfaceTerrain& terrain = surfaceTerrain();
    if (terrain.probe == nullptr || terrain.contact == nullptr) {
        addline(l, "No terrain values from this collision module");
        return;
    }
    const OBJHANDLE focus = oapiGetFocusObject();
    VESSEL* vessel = focus != nullptr ? oapiGetVesselInterface(focus) : nullptr;
    if (vessel == nullptr) {
        addline(l, "No focus vessel");
        return;
    }
    char name[256] = {};
    oapiGetObjectName(focus, name, 255);
    addline(l, "%.40s", name);

    qxtContactState cs;
    std::memset(&cs, 0, sizeof cs);
    cs.size = sizeof cs;
    const int state = terrain.contact(focus, &cs);
    const char* const flight = vesselGetFlightStatus(vessel) == kStatusLanded ? "Landed" : "In flight";
    switch (state) {
        case QXT_OK:
            break;
        case QXT_NOT_STARTED:
            addline(l, "Terrain contact not started");
            return;
        case QXT_CONTACT_OFF:
            addline(l, "Terrain contact off");
            addline(l, "%s", flight);
            return;
        case QXT_NOT_CURRENT:
            addline(l, "Terrain values not current");
            addline(l, "%s", flight);
            return;
        default:
            // A vessel Quarrix has not processed yet.
            addline(l, "No terrain values yet");
            return;
    }

    char v[24];
    metres(v, cs.clearance);
    addline(l, "Clearance %s m", v);

    char body[256] = {};
    oapiGetObjectName(vessel->GetSurfaceRef(), body, 255);
    double lng = 0.0, lat = 0.0, rad = 0.0;
    oapiGetEquPos(focus, &lng, &lat, &rad);
    qxtTerrainProbe probe;
    std::memset(&probe, 0, sizeof probe);
    probe.size = sizeof probe;
    const int probed = terrain.probe(body, lat, lng, &probe);
    if (probed == QXT_NO_TERRAIN_DATA) {
        addline(l, "No terrain data");
    } else {
        char h[3][24];
        for (int k = 0; k < 3; ++k) metres(h[k], cs.points[k].terrain);
        addline(l, "Terrain %s %s %s m", h[0], h[1], h[2]);
        if (probed == QXT_OK && std::isfinite(probe.slope)) {
            addline(l, "Slope %.1f deg", probe.slope * 180.0 / kPi);
        } else {
            addline(l, "Slope n/a");
        }
    }
    addline(l, "Contact %d of 3 points", cs.contacts);
    addline(l, "%s", flight);
}

void SurfaceMFD::Update(HDC hDC) {
    Title(hDC, "3D Surface: N/I");
    SurfaceLines lines;
    composeSurfaceLines(lines);
    // Below the title, one line in every sixteenth of the height.
    const int pitch = H >= 16 ? static_cast<int>(H / 16) : 1;
    const int left = static_cast<int>(W / 20);
    for (int i = 0; i < lines.count; ++i) {
        QX_MFD_TEXT(hDC, left, (i + 2) * pitch, lines.text[i], static_cast<int>(std::strlen(lines.text[i])));
    }
}

bool SurfaceMFD::ConsumeButton(int, int event) {
    return (event & PANEL_MOUSE_LBDOWN) != 0;
}

char* SurfaceMFD::ButtonLabel(int bt) {
    switch (bt) {
        case 0: return g_labelHalt;
        case 1: return g_labelSave;
        default: return nullptr;
    }
}

int SurfaceMFD::ButtonMenu(const MFDBUTTONMENU** menu) const {
    if (menu != nullptr) *menu = g_menu;
    return 2;
}

MFDMSGRESULT SurfaceMFDMsgProc(UINT msg, UINT, WPARAM wparam, LPARAM lparam) {
    if (msg != kMsgOpened) return 0;
    // The size travels in the low 32 bits of wparam, also where it is wider.
    const uint32_t packed = static_cast<uint32_t>(wparam);
    const DWORD width = packed & 0xFFFFu;
    const DWORD height = packed >> 16;
    SurfaceMFD* display = new (std::nothrow) SurfaceMFD(width, height, reinterpret_cast<VESSEL*>(lparam));
    return reinterpret_cast<MFDMSGRESULT>(display);
}

int registerSurfaceMFDMode() {
    MFDMODESPEC mode;
    mode.name = g_modeName;
    mode.key = kSurfaceMFDKey;
    mode.msgproc = SurfaceMFDMsgProc;
    return oapiRegisterMFDMode(mode);
}
