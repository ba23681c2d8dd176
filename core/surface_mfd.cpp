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
#include "display_trig.h"
#include "mfd_canvas.h"
#include "surface_picture.h"
#include "surface_terrain.h"
#include "vessel_out_params.h"
#include "vessel_status.h"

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

namespace {

const unsigned kNameColour = mfdColour(235, 235, 235);
const unsigned kFigureColour = mfdColour(0, 230, 0);
const unsigned kNoticeColour = mfdColour(255, 190, 0);
const unsigned kDoubtColour = mfdColour(255, 96, 64);

// The first of the forms that fits the width, or the last one cut to it.
void addfit(SurfaceLines& l, int columns, SurfaceLineKind kind, const char* longer, const char* shorter = nullptr) {
    if (l.count >= kSurfaceMaxLines) return;
    const char* text = longer;
    if (shorter != nullptr && static_cast<int>(std::strlen(longer)) > columns) text = shorter;
    const int room = std::max(1, std::min(columns, static_cast<int>(sizeof l.text[0]) - 1));
    formatText(l.text[l.count], static_cast<size_t>(room) + 1, "%s", text);
    l.kind[l.count] = kind;
    ++l.count;
}

#if defined(__GNUC__)
void formatInto(char (&out)[64], const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif

void formatInto(char (&out)[64], const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTextV(out, sizeof out, format, args);
    va_end(args);
}

// The place reached from lat, lng going distance metres along the bearing
// (radians from north toward east) on a sphere of that radius.
void travel(double lat, double lng, double bearing, double distance, double radius, double& toLat, double& toLng) {
    double sd = 0.0, cd = 1.0, sl = 0.0, cl = 1.0, sb = 0.0, cb = 1.0;
    displaySinCos(distance / radius, sd, cd);
    displaySinCos(lat, sl, cl);
    displaySinCos(bearing, sb, cb);
    const double s = std::max(-1.0, std::min(1.0, sl * cd + cl * sd * cb));
    toLat = std::atan2(s, std::sqrt(1.0 - s * s));
    toLng = lng + std::atan2(sb * sd * cl, cd - sl * s);
}

// The vertical and the heading in the vessel's own frame, as footprintOf
// finds the vertical; false where they cannot be told.
bool vesselLevel(VESSEL* vessel, OBJHANDLE body, VECTOR3& up, VECTOR3& ahead) {
    if (body == nullptr) return false;
    VECTOR3 g = {}, c = {};
    vessel->GetGlobalPos(g);
    oapiGetGlobalPos(body, &c);
    const VECTOR3 radial = vec3::sub(g, c);
    const double r = vec3::length(radial);
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    VECTOR3 u = {};
    vessel->Global2Local(vec3::add(g, vec3::scale(radial, 1000.0 / r)), u);
    const double n = vec3::length(u);
    if (!(n > 0.0) || !std::isfinite(n)) return false;
    up = vec3::scale(u, 1.0 / n);
    // The nose (+z) seen from above; a vessel standing on its tail faces
    // where its top (+y) does.
    const VECTOR3 axes[2] = {VECTOR3{{0.0, 0.0, 1.0}}, VECTOR3{{0.0, 1.0, 0.0}}};
    for (const VECTOR3& axis : axes) {
        const VECTOR3 level = vec3::sub(axis, vec3::scale(up, vec3::dot(axis, up)));
        const double l = vec3::length(level);
        if (l > 1e-6) {
            ahead = vec3::scale(level, 1.0 / l);
            return true;
        }
    }
    return false;
}

// The profile's height at along metres from the centre, from its samples;
// false where the two around it are not both there.
bool profileAt(const SurfaceView& v, double along, double& height) {
    if (!(v.span > 0.0)) return false;
    const double f = (along + v.span) / (2.0 * v.span) * (kProfileSamples - 1);
    if (!(f >= 0.0) || f > kProfileSamples - 1) return false;
    const int i = std::min(kProfileSamples - 2, static_cast<int>(f));
    if (!v.profileData[i] || !v.profileData[i + 1]) return false;
    height = v.profile[i] + (v.profile[i + 1] - v.profile[i]) * (f - i);
    return true;
}

// The terrain along the heading, and the vessel's legs in the side view.
// Points in contact carry the contact state's heights; otherwise (contact
// off, values not current) the legs stand where the vessel's own points are
// and the ground under them is the profile's.
void viewVessel(SurfaceView& v, VESSEL* vessel, const SurfaceTerrain& terrain, const char* body, double lat,
                double lng, double radius, const qxtContactState* cs, bool pointData) {
    const OBJHANDLE handle = vessel->GetHandle();
    double heading = 0.0;
    oapiGetHeading(handle, &heading);
    v.heading = std::isfinite(heading) ? heading : 0.0;
    VECTOR3 up = {}, ahead = {};
    VECTOR3 p[3] = {};
    vessel->GetTouchdownPoints(p[0], p[1], p[2]);
    const bool level = vesselLevel(vessel, vessel->GetSurfaceRef(), up, ahead);
    double along[3] = {}, above[3] = {};
    v.reach = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (!level) continue;
        along[k] = vec3::dot(p[k], ahead);
        above[k] = vec3::dot(p[k], up);
        const VECTOR3 flat = vec3::sub(p[k], vec3::scale(up, above[k]));
        const double r = vec3::length(flat);
        if (std::isfinite(r)) v.reach = std::max(v.reach, r);
    }
    double clearance = -1.0;  // not known
    if (cs != nullptr) clearance = cs->clearance - std::min(above[0], std::min(above[1], above[2]));
    v.span = profileSpan(v.reach, clearance, 2.0);
    if (radius > 0.0 && std::isfinite(radius) && terrain.probe != nullptr) {
        for (int i = 0; i < kProfileSamples; ++i) {
            const double s = -v.span + 2.0 * v.span * i / (kProfileSamples - 1);
            double plat = lat, plng = lng;
            travel(lat, lng, v.heading, s, radius, plat, plng);
            qxtTerrainProbe q;
            std::memset(&q, 0, sizeof q);
            q.size = sizeof q;
            const int answer = terrain.probe(body, plat, plng, &q);
            v.profileData[i] = (answer == QXT_OK || answer == QXT_PARTIAL_DATA) && q.hasdata != 0 &&
                               std::isfinite(q.height) && std::fabs(q.height) < 0.1 * radius;
            v.profile[i] = v.profileData[i] ? q.height : 0.0;
        }
    }
    for (int k = 0; k < 3; ++k) {
        SurfaceView::Leg& leg = v.legs[k];
        leg.along = along[k];
        if (cs != nullptr) {
            leg.ground = cs->points[k].terrain;
            leg.groundData = (!pointData || cs->points[k].hasdata != 0) && std::isfinite(leg.ground);
            leg.foot = cs->points[k].terrain + cs->points[k].clearance;
        } else {
            leg.foot = v.centre + above[k];
            leg.groundData = profileAt(v, along[k], leg.ground);
        }
    }
    v.vessel = level;
}

}  // namespace

void composeSurfaceLines(SurfaceLines& l, VESSEL* vessel, int columns, SurfaceView* view) {
    l.count = 0;
    columns = std::max(1, std::min(columns, kSurfaceWideColumns));
    SurfaceView ignored;
    SurfaceView& sv = view != nullptr ? *view : ignored;
    sv = SurfaceView{};
    char t[64], u[64];
    const SurfaceTerrain& terrain = surfaceTerrain();
    if (terrain.probe == nullptr || terrain.contact == nullptr) {
        addfit(l, columns, SurfaceLineKind::Notice, "No terrain values from this collision module",
               "No terrain values here");
        return;
    }
    if (vessel == nullptr) {
        addfit(l, columns, SurfaceLineKind::Notice, "No vessel");
        return;
    }
    const OBJHANDLE handle = vessel->GetHandle();
    char name[256] = {};
    oapiGetObjectName(handle, name, 255);
    formatInto(t, "%.40s", name);
    addfit(l, columns, SurfaceLineKind::Name, t);

    qxtContactState cs;
    std::memset(&cs, 0, sizeof cs);
    cs.size = sizeof cs;
    const int state = terrain.contact(handle, &cs);
    const bool landed = vesselGetFlightStatus(vessel) == kStatusLanded;
    const char* const flight = landed ? "Landed" : "In flight";
    // Up along the local vertical, east and north from the horizon frame.
    const VECTOR3 air = vesselGetHorizonAirspeedVector(vessel);
    sv.up = air.y;
    sv.east = air.x;
    sv.north = air.z;
    sv.landed = landed;
    char v[24];
    metres(v, air.y);
    char climb[64], climbShort[64];
    formatInto(climb, "Vertical speed %s m/s", v);
    formatInto(climbShort, "V/S %s m/s", v);
    const double across = displayHypot(air.x, air.z);
    metres(v, across);
    char drift[64], driftShort[64];
    if (std::isfinite(across) && across >= 0.05) {
        const double azimuth = std::atan2(air.x, air.z) / kDeg;
        formatInto(drift, "Horizontal speed %s m/s, drift %s", v, compassPoint(azimuth < 0.0 ? azimuth + 360.0 : azimuth));
        formatInto(driftShort, "H/S %s m/s %s", v, compassPoint(azimuth < 0.0 ? azimuth + 360.0 : azimuth));
    } else {
        formatInto(drift, "Horizontal speed %s m/s", v);
        formatInto(driftShort, "H/S %s m/s", v);
    }
    auto speeds = [&]() {
        addfit(l, columns, SurfaceLineKind::Figure, climb, climbShort);
        addfit(l, columns, SurfaceLineKind::Figure, drift, driftShort);
    };
    switch (state) {
        case QXT_OK:
        case QXT_CONTACT_OFF:
        case QXT_NOT_CURRENT:
            break;
        case QXT_NOT_STARTED:
            addfit(l, columns, SurfaceLineKind::Notice, "Terrain contact not started", "Contact not started");
            return;
        default:
            // A vessel Quarrix has not processed yet.
            addfit(l, columns, SurfaceLineKind::Notice, "No terrain values yet", "No values yet");
            return;
    }

    const OBJHANDLE bodyHandle = vessel->GetSurfaceRef();
    char body[256] = {};
    oapiGetObjectName(bodyHandle, body, 255);
    double lng = 0.0, lat = 0.0, rad = 0.0;
    oapiGetEquPos(handle, &lng, &lat, &rad);
    const double radius = bodyHandle != nullptr ? oapiGetSize(bodyHandle) : 0.0;
    sv.centre = rad - radius;
    // The profile first, the probe under the centre last.
    viewVessel(sv, vessel, terrain, body, lat, lng, radius, state == QXT_OK ? &cs : nullptr, terrain.pointData);
    qxtTerrainProbe probe;
    std::memset(&probe, 0, sizeof probe);
    probe.size = sizeof probe;
    const int probed = terrain.probe(body, lat, lng, &probe);

    SurfaceFigures f{};
    f.centreData = (probed == QXT_OK || probed == QXT_PARTIAL_DATA) && probe.hasdata != 0;
    f.centre = probe.height;
    f.slopeData = probed == QXT_OK && probe.hasslope != 0 && std::isfinite(probe.slope) && probe.slope >= 0.0 &&
                  probe.slope <= 0.5 * kPi;
    f.slope = f.slopeData ? probe.slope : 0.0;
    // The normal leans toward the fall line: its level part points downhill.
    f.downhill = std::atan2(probe.east, probe.north) / kDeg;
    if (!(f.downhill >= 0.0)) f.downhill += 360.0;
    if (!std::isfinite(f.downhill) || f.downhill >= 360.0) f.downhill = 0.0;
    f.limit = std::isfinite(radius) && radius > 0.0 ? kHeightFraction * radius : 0.0;

    auto slopeLine = [&](const char* mark) {
        if (!f.slopeData) {
            addfit(l, columns, SurfaceLineKind::Figure, "Slope n/a");
            return;
        }
        const double degrees = f.slope / kDeg;
        if (degrees < 0.05) {
            formatInto(t, "Slope 0.0%s deg", mark);
            addfit(l, columns, SurfaceLineKind::Figure, t);
            return;
        }
        char d[24];
        formatText(d, sizeof d, "%.1f", degrees);
        formatInto(t, "Slope %s%s deg, downhill %s (%.1f deg)", d, mark, compassPoint(f.downhill),
                   f.downhill < 359.95 ? f.downhill : 0.0);
        formatInto(u, "Slope %s%s deg %s", d, mark, compassPoint(f.downhill));
        addfit(l, columns, SurfaceLineKind::Figure, t, u);
    };

    if (state != QXT_OK) {
        // Without the contact's values the probe still tells the terrain.
        addfit(l, columns, SurfaceLineKind::Notice, state == QXT_CONTACT_OFF ? "Terrain contact off" : "Terrain values not current",
               state == QXT_CONTACT_OFF ? "Contact off" : "Values not current");
        speeds();
        if (f.centreData) {
            const bool bad = !plausibleHeight(f.centre, f.limit);
            metres(v, f.centre, bad);
            formatInto(t, "Terrain under centre %s m", v);
            formatInto(u, "Ground %s m", v);
            addfit(l, columns, SurfaceLineKind::Figure, t, u);
            slopeLine(bad ? "?" : "");
        } else {
            addfit(l, columns, SurfaceLineKind::Notice, "No terrain data");
        }
        addfit(l, columns, SurfaceLineKind::Figure, flight);
        return;
    }

    for (int k = 0; k < 3; ++k) {
        f.heights[k] = cs.points[k].terrain;
        f.pointData[k] = !terrain.pointData || cs.points[k].hasdata != 0;
    }
    judge(f, footprintOf(vessel, bodyHandle));

    const bool doubtfulPoints =
        f.badHeight[0] || f.badHeight[1] || f.badHeight[2] || f.farFromCentre || f.tooLevel || f.missing > 0;
    metres(v, cs.clearance, doubtfulPoints || !std::isfinite(cs.clearance));
    formatInto(t, "Clearance %s m", v);
    formatInto(u, "Clr %s m", v);
    addfit(l, columns, SurfaceLineKind::Figure, t, u);
    speeds();
    // At the present rate, from the lowest point's clearance.
    if (!landed && air.y < 0.0 && std::isfinite(cs.clearance) && cs.clearance > 0.0) {
        metres(v, cs.clearance / -air.y, doubtfulPoints);
        formatInto(t, "Touchdown in %s s", v);
        formatInto(u, "T/D %s s", v);
        addfit(l, columns, SurfaceLineKind::Figure, t, u);
    }
    // Heights under the points wherever a point has data, also where the
    // centre has none; "No terrain data" only where nothing has.
    const bool anyPoint = terrain.pointData && f.missing < 3;
    if (probed == QXT_NO_TERRAIN_DATA && !anyPoint) {
        addfit(l, columns, SurfaceLineKind::Notice, "No terrain data");
    } else {
        char h[3][24];
        for (int k = 0; k < 3; ++k) {
            if (f.pointData[k]) {
                metres(h[k], f.heights[k], f.badHeight[k] || f.farFromCentre || f.tooLevel);
            } else {
                formatText(h[k], sizeof h[k], "n/a");
            }
        }
        formatInto(t, "Terrain under points %s %s %s m", h[0], h[1], h[2]);
        formatInto(u, "Legs %s %s %s m", h[0], h[1], h[2]);
        addfit(l, columns, SurfaceLineKind::Figure, t, u);
        slopeLine(f.badCentre || f.tooLevel ? "?" : "");
    }
    formatInto(t, "%s, contact %d of 3 points", flight, cs.contacts);
    formatInto(u, "%s, contact %d/3", flight, cs.contacts);
    addfit(l, columns, SurfaceLineKind::Figure, t, u);
    if (f.badHeight[0] || f.badHeight[1] || f.badHeight[2] || f.badCentre) {
        if (std::isfinite(f.worst)) {
            metres(v, f.worst);
            formatInto(t, "? Height %s m impossible on %.20s", v, body);
            formatInto(u, "? Impossible %s m", v);
            addfit(l, columns, SurfaceLineKind::Doubt, t, u);
        } else {
            addfit(l, columns, SurfaceLineKind::Doubt, "? Height not a number");
        }
    }
    if (f.farFromCentre) {
        metres(v, f.centre);
        formatInto(t, "? Points far from the %s m under the centre", v);
        formatInto(u, "? Centre's ground %s m", v);
        addfit(l, columns, SurfaceLineKind::Doubt, t, u);
    }
    if (f.tooLevel) addfit(l, columns, SurfaceLineKind::Doubt, "? Points too level for the slope", "? Too level for the slope");
    if (f.missing > 0) {
        formatInto(t, "? No terrain data under %d of 3 points", f.missing);
        formatInto(u, "? No data: %d of 3 points", f.missing);
        addfit(l, columns, SurfaceLineKind::Doubt, t, u);
    }
}

void SurfaceMFD::Update(HDC hDC) {
    Title(hDC, "3D Surface: N/I");
    MfdCanvas canvas(hDC);
    // Below the title, one line in every sixteenth of the height, or a line
    // of the host's font where that is taller (a font taller than the
    // display is not one).
    const int sixteenth = H >= 16 ? static_cast<int>(H / 16) : 1;
    const int pitch = ch > sixteenth && static_cast<DWORD>(ch) <= H ? ch : sixteenth;
    const int left = static_cast<int>(W / 20);
    // As many characters as the font's cell fits between the margins; a
    // cell of no width, or wider than the display, is taken as a 32nd.
    const int cell = cw > 0 && static_cast<DWORD>(cw) <= W ? cw : std::max(1, static_cast<int>(W / 32));
    const int columns = std::max(1, (static_cast<int>(W) - 2 * left) / cell);
    SurfaceLines lines;
    SurfaceView view;
    composeSurfaceLines(lines, pV, columns, &view);
    static const unsigned colours[] = {kNameColour, kFigureColour, kNoticeColour, kDoubtColour};
    for (int i = 0; i < lines.count; ++i) {
        canvas.text(left, (i + 2) * pitch, lines.text[i], static_cast<int>(std::strlen(lines.text[i])),
                    colours[static_cast<int>(lines.kind[i])]);
    }
    // The picture in the room left below the lines.
    const int top = (lines.count + 2) * pitch + pitch / 2;
    const int bottom = static_cast<int>(H) - std::max(2, pitch / 4);
    drawSurfacePicture(canvas, view, left, top, static_cast<int>(W) - left, bottom);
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
