#include "surface_mfd.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "quarrix/math_constants.h"
#include "quarrix/metres_text.h"
#include "quarrix/number_text.h"
#include "quarrix/vec3.h"
#include "surface_terrain.h"
#include "vessel_out_params.h"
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

constexpr double kDeg = kPi / 180.0;

// Metres to 0.1 m; what rounds to zero shows without a sign. A doubtful
// value carries a "?" and one that is not a number is only "?".
void metres(char (&out)[24], double v, bool doubtful = false) {
    const char* const mark = doubtful ? "?" : "";
    formatMetresText(out, sizeof out, v, MetresText{1e9, 2, mark, doubtful ? "?" : "n/a"});
}

#if defined(__GNUC__)
void addline(SurfaceLines& l, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

void addline(SurfaceLines& l, const char* format, ...) {
    if (l.count >= kSurfaceMaxLines) return;
    va_list args;
    va_start(args, format);
    formatTextV(l.text[l.count], sizeof l.text[l.count], format, args);
    va_end(args);
    ++l.count;
}

double distance(const VECTOR3& a, const VECTOR3& b) { return vec3::length(vec3::sub(a, b)); }

// The vessel's footprint on the level plane beneath it: the longest side
// and the smallest width (twice the area over the longest side) of its
// touchdown points seen from above. Seen from above, points moved along the
// vertical by the terrain under them keep their places, and a vessel pitched
// in flight shows the footprint the ground sees.
struct Footprint {
    double longest, width;
};

Footprint footprintOf(VESSEL* vessel, OBJHANDLE body) {
    Footprint f{0.0, 0.0};
    if (body == nullptr) return f;
    VECTOR3 g = {}, c = {};
    vessel->GetGlobalPos(g);
    oapiGetGlobalPos(body, &c);
    VECTOR3 up = {g.x - c.x, g.y - c.y, g.z - c.z};
    const double r = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (!(r > 0.0) || !std::isfinite(r)) return f;
    // The vertical in the vessel's frame: a kilometre up, brought in.
    const double reach = 1000.0;
    const VECTOR3 above = {g.x + up.x / r * reach, g.y + up.y / r * reach, g.z + up.z / r * reach};
    VECTOR3 u = {};
    vessel->Global2Local(above, u);
    const double n = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (!(n > 0.0) || !std::isfinite(n)) return f;
    u = {u.x / n, u.y / n, u.z / n};
    VECTOR3 p[3] = {};
    vessel->GetTouchdownPoints(p[0], p[1], p[2]);
    for (VECTOR3& q : p) {
        const double along = q.x * u.x + q.y * u.y + q.z * u.z;
        q = {q.x - along * u.x, q.y - along * u.y, q.z - along * u.z};
    }
    const double a = distance(p[0], p[1]), b = distance(p[1], p[2]), e = distance(p[2], p[0]);
    const double longest = std::max(a, std::max(b, e));
    const double s = 0.5 * (a + b + e);
    const double area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - e)));
    if (std::isfinite(longest) && std::isfinite(area) && longest > 0.0) {
        f.longest = longest;
        f.width = 2.0 * area / longest;
    }
    return f;
}

const char* compassPoint(double azimuth) {
    static const char* const points[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const int i = static_cast<int>(std::floor((azimuth + 22.5) / 45.0));
    return points[((i % 8) + 8) % 8];
}

// What the display knows of the terrain under the vessel, and which of its
// figures cannot all be right (see surface_mfd.h for the rules).
struct SurfaceFigures {
    double heights[3];   // under the touchdown points
    bool pointData[3];   // the provider has terrain under the point
    int missing;         // points without it (rule 4)
    double centre;       // under the vessel's centre (the probe)
    bool centreData;     // the probe has a height there
    bool slopeData;      // ... and a slope
    double slope;        // radians
    double downhill;     // degrees from north toward east
    double limit;        // the largest height the body can have; 0: not known
    bool badHeight[3], badCentre;  // rule 1
    double worst;                  // the first height that broke rule 1
    bool farFromCentre;            // rule 2
    bool tooLevel;                 // rule 3
};

bool plausibleHeight(double h, double limit) {
    return std::isfinite(h) && (!(limit > 0.0) || std::fabs(h) <= limit);
}

void judge(SurfaceFigures& f, const Footprint& foot) {
    f.worst = 0.0;
    bool any = false;
    f.missing = 0;
    for (int k = 0; k < 3; ++k) {
        if (!f.pointData[k]) ++f.missing;
        // A point without data has no height to judge.
        f.badHeight[k] = f.pointData[k] && !plausibleHeight(f.heights[k], f.limit);
        if (f.badHeight[k] && !any) f.worst = f.heights[k];
        any = any || f.badHeight[k];
    }
    f.badCentre = f.centreData && !plausibleHeight(f.centre, f.limit);
    if (f.badCentre && !any) f.worst = f.centre;
    any = any || f.badCentre;
    f.farFromCentre = false;
    f.tooLevel = false;
    // Rules 2 and 3 hold the points' heights against each other and the
    // centre: a point without data has none.
    if (any || !f.centreData || f.missing > 0) return;
    const double lo = std::min(f.heights[0], std::min(f.heights[1], f.heights[2]));
    const double hi = std::max(f.heights[0], std::max(f.heights[1], f.heights[2]));
    const double slope = f.slopeData ? f.slope : 0.0;
    // Rule 2: the ground under the centre lies among the points' heights,
    // give or take what the slope makes over the footprint, and a margin.
    const double margin = kCentreMargin + foot.longest * std::tan(std::min(slope, 80.0 * kDeg));
    f.farFromCentre = f.centre < lo - margin || f.centre > hi + margin;
    // Rule 3: on ground of this slope the points' heights differ by at least
    // the footprint's width times its gradient, less the grid's rounding.
    if (f.slopeData) f.tooLevel = hi - lo < foot.width * std::tan(std::min(slope, 80.0 * kDeg)) - kGridTolerance;
}

}  // namespace

void composeSurfaceLines(SurfaceLines& l, VESSEL* vessel) {
    l.count = 0;
    const SurfaceTerrain& terrain = surfaceTerrain();
    if (terrain.probe == nullptr || terrain.contact == nullptr) {
        addline(l, "No terrain values from this collision module");
        return;
    }
    if (vessel == nullptr) {
        addline(l, "No vessel");
        return;
    }
    const OBJHANDLE handle = vessel->GetHandle();
    char name[256] = {};
    oapiGetObjectName(handle, name, 255);
    addline(l, "%.40s", name);

    qxtContactState cs;
    std::memset(&cs, 0, sizeof cs);
    cs.size = sizeof cs;
    const int state = terrain.contact(handle, &cs);
    const char* const flight = vesselGetFlightStatus(vessel) == kStatusLanded ? "Landed" : "In flight";
    char v[24];
    // Up along the local vertical, from the horizon frame's second axis.
    metres(v, vesselGetHorizonAirspeedVector(vessel).y);
    char climb[48];
    formatText(climb, sizeof climb, "Vertical speed %s m/s", v);
    switch (state) {
        case QXT_OK:
            break;
        case QXT_NOT_STARTED:
            addline(l, "Terrain contact not started");
            return;
        case QXT_CONTACT_OFF:
            addline(l, "Terrain contact off");
            addline(l, "%s", climb);
            addline(l, "%s", flight);
            return;
        case QXT_NOT_CURRENT:
            addline(l, "Terrain values not current");
            addline(l, "%s", climb);
            addline(l, "%s", flight);
            return;
        default:
            // A vessel Quarrix has not processed yet.
            addline(l, "No terrain values yet");
            return;
    }

    const OBJHANDLE bodyHandle = vessel->GetSurfaceRef();
    char body[256] = {};
    oapiGetObjectName(bodyHandle, body, 255);
    double lng = 0.0, lat = 0.0, rad = 0.0;
    oapiGetEquPos(handle, &lng, &lat, &rad);
    qxtTerrainProbe probe;
    std::memset(&probe, 0, sizeof probe);
    probe.size = sizeof probe;
    const int probed = terrain.probe(body, lat, lng, &probe);

    SurfaceFigures f{};
    for (int k = 0; k < 3; ++k) {
        f.heights[k] = cs.points[k].terrain;
        f.pointData[k] = !terrain.pointData || cs.points[k].hasdata != 0;
    }
    f.centreData = (probed == QXT_OK || probed == QXT_PARTIAL_DATA) && probe.hasdata != 0;
    f.centre = probe.height;
    f.slopeData = probed == QXT_OK && probe.hasslope != 0 && std::isfinite(probe.slope) && probe.slope >= 0.0 &&
                  probe.slope <= 0.5 * kPi;
    f.slope = f.slopeData ? probe.slope : 0.0;
    // The normal leans toward the fall line: its level part points downhill.
    f.downhill = std::atan2(probe.east, probe.north) / kDeg;
    if (!(f.downhill >= 0.0)) f.downhill += 360.0;
    if (!std::isfinite(f.downhill) || f.downhill >= 360.0) f.downhill = 0.0;
    const double radius = bodyHandle != nullptr ? oapiGetSize(bodyHandle) : 0.0;
    f.limit = std::isfinite(radius) && radius > 0.0 ? kHeightFraction * radius : 0.0;
    judge(f, footprintOf(vessel, bodyHandle));

    const bool doubtfulPoints =
        f.badHeight[0] || f.badHeight[1] || f.badHeight[2] || f.farFromCentre || f.tooLevel || f.missing > 0;
    metres(v, cs.clearance, doubtfulPoints || !std::isfinite(cs.clearance));
    addline(l, "Clearance %s m", v);
    addline(l, "%s", climb);
    if (probed == QXT_NO_TERRAIN_DATA) {
        addline(l, "No terrain data");
    } else {
        char h[3][24];
        for (int k = 0; k < 3; ++k) {
            if (f.pointData[k]) {
                metres(h[k], f.heights[k], f.badHeight[k] || f.farFromCentre || f.tooLevel);
            } else {
                std::snprintf(h[k], sizeof h[k], "n/a");
            }
        }
        addline(l, "Terrain under points %s %s %s m", h[0], h[1], h[2]);
        if (f.slopeData) {
            const char* const mark = f.badCentre || f.tooLevel ? "?" : "";
            const double degrees = f.slope / kDeg;
            if (degrees < 0.05) {
                addline(l, "Slope 0.0%s deg", mark);
            } else {
                addline(l, "Slope %.1f%s deg, downhill %s (%.1f deg)", degrees, mark, compassPoint(f.downhill),
                        f.downhill < 359.95 ? f.downhill : 0.0);
            }
        } else {
            addline(l, "Slope n/a");
        }
    }
    addline(l, "Contact %d of 3 points", cs.contacts);
    addline(l, "%s", flight);
    if (f.badHeight[0] || f.badHeight[1] || f.badHeight[2] || f.badCentre) {
        if (std::isfinite(f.worst)) {
            metres(v, f.worst);
            addline(l, "? Height %s m impossible on %.20s", v, body);
        } else {
            addline(l, "? Height not a number");
        }
    }
    if (f.farFromCentre) {
        metres(v, f.centre);
        addline(l, "? Points far from the %s m under the centre", v);
    }
    if (f.tooLevel) addline(l, "? Points too level for the slope");
    if (f.missing > 0) addline(l, "? No terrain data under %d of 3 points", f.missing);
}

void SurfaceMFD::Update(HDC hDC) {
    Title(hDC, "3D Surface: N/I");
    SurfaceLines lines;
    composeSurfaceLines(lines, pV);
    // Below the title, one line in every sixteenth of the height, or a line
    // of the host's font where that is taller (a font taller than the
    // display is not one).
    const int sixteenth = H >= 16 ? static_cast<int>(H / 16) : 1;
    const int pitch = ch > sixteenth && static_cast<DWORD>(ch) <= H ? ch : sixteenth;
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
