// The per-step terrain contact solver: rests every vessel on the focus
// vessel's body on the terrain by moving its touchdown points down by the
// terrain height, enlarging its size to match, pushing a sunken vessel back
// out, and recording its altitude above the terrain.
//
// Nothing that is not finite is handed to the host: a vessel whose inputs or
// results are not finite keeps its last good values for that step (its entry
// is then not valid), and an update that would carry such a value is left
// out whole, to be tried again at the next step.
//
// On sloped ground the host rests the vessel tilted, on the plane of its
// points. The target there is one plane of the ground under the vessel's
// own points, in the body frame, found from the terrain heights alone; the
// points go where the host, turning the vessel to them, puts its own points
// on that plane. The host is told again only when the plane has moved by
// more than a band over the vessel's footprint, whatever the host's tilt of
// the moment (square to the points, or a little off on springs).
#include "solver.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contact_state.h"
#include "elevation.h"
#include "entries.h"
#include "ground_plane.h"
#include "maths.h"
#include "quarrix/math_constants.h"
#include "quarrix/vec3.h"
#include "registry.h"

namespace {

// The heights are ignored where the vessel's underside is this far above them.
constexpr double kLiftoffMargin = 5.0;

// The plane the points were made for is kept while the ground's plane lies
// within this many grid steps of it over the vessel's footprint: each
// terrain height is rounded to the grid, in both planes, so a change of one
// step under a point, sampled again where the turned vessel now has it, can
// show as two.
constexpr double kPlaneBandSteps = 2.0;
// ... and while the vessel's resting altitude on it moves by no more than
// this many: on steep ground a small turn of the plane moves the vessel
// more than the ground under its points.
constexpr double kRestBandSteps = 3.0;
// ... and while the plane applied, seen from where the vessel is now, rests
// it within this many of where it rested it when made: a vessel sliding
// along one sloping plane drifts off the ground by the distance times the
// slope, and within the band above it would have been left 0.31 m over the
// ground a Carina slid 7 m down 4.9 degrees on, and set down there. In
// flight only: a landed vessel the host holds on springs, renewed so while
// driven, rocked further off its points at each renewal.
constexpr double kMoveBandSteps = 1.0;

// A vessel in flight that comes down on points moved down for the terrain
// stands as on stilts of that height, which the host's springs do not hold
// upright (a ShuttlePB on 5 m of them slid and rocked and did not rest; on
// them at 0.1 s steps it was thrown off): one that touches down on them is
// set down, put on them as the host lands a scenario's vessel, unless it
// comes down faster than this, vertically or across, or spins faster, or a
// thruster is engaged (the host itself never lands a vessel under thrust).
constexpr double kSetDownSpeed = 10.0;  // m/s
constexpr double kSetDownSpin = 1.0;    // rad/s
// ... on them: its altitude at most this above where they hold it unloaded
// (its springs compressed below that).
constexpr double kStandingReach = 0.1;
// ... or, coming down tilted against the ground, with its lowest own point
// within this many steps' descent of it: the host's springs, pushing at
// points made for its rest, reach the ground a little before its own
// points do where the ground lies oblique to it.
constexpr double kStepsAhead = 2.0;
// ... points moved by this much or more: on less the host's springs hold it
// as on its own points, and its own rest test lands it.
constexpr double kStiltLength = 0.5;
// On sloping ground the host's springs never hold a vessel still: its
// friction fades with the speed over the ground, so it creeps downhill, and
// its rest test, which wants it all but still for 5 s, never lands it (a
// ShuttlePB let go 1 m over 4.9 degrees slid 0.8 m, still in flight 10 s
// later). One on points made for ground tilted more than this, moving
// across it slower than the creep speed below, is set down too; a faster
// one slides and rolls on its springs as the host has it until it is that
// slow.
constexpr double kLevelCosine = 0.9999984769132877;  // cos 0.1 degrees
constexpr double kSetDownCreep = 1.0;                 // m/s

// Snapped to the grid, points a few metres apart but far from the vessel's
// origin along their plane (gliding down to a tilted rest, or far above
// the mean radius) give a plane whose small tilt, carried that far, rests
// the vessel metres off: past this much off at any own point, each is moved
// within this many grid steps to one nearer the plane, within the second
// figure of it.
constexpr double kSnapOff = 0.05;  // m
constexpr int kSnapReach = 16;
constexpr double kOnPlane = 1e-4;  // m

// Steeper ground than this gives no resting tilt: the vessel then stands
// upright on the highest terrain under its points (it never sinks).
constexpr double kSteepestCosine = 0.3420201433256687;  // cos 70 degrees
// ... and one standing so rests tilted again only below this, so that ground
// about as steep as that does not turn it back and forth: turned to the
// plane of the ground under its upright points, a vessel on a hill narrower
// than itself finds steeper ground under its turned ones (one 16 m wide on
// a hill 14 m wide: 65 degrees upright, too steep turned, and back).
constexpr double kSteepBackCosine = 0.5;  // cos 60 degrees

MATRIX3 rows(const VECTOR3 (&r)[3]) {
    return {r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z};
}

// The push-out offset: d metres along the direction from the body centre to
// the vessel.
VECTOR3 pushoffset(const BridgeTable& host, OBJHANDLE vessel, OBJHANDLE body, double d) {
    VECTOR3 gV{0, 0, 0}, gB{0, 0, 0};
    host.oapiGetGlobalPos(vessel, &gV);
    host.oapiGetGlobalPos(body, &gB);
    return vecscale(vecnorm(vecsub(gV, gB)), d);
}

// Moves the vessel by w through the interface the host gives for its handle
// at that moment; a handle without one is not moved.
void shiftvessel(const BridgeTable& host, OBJHANDLE vessel, const VECTOR3& w) {
    VESSEL* iface = host.oapiGetVesselInterface(vessel);
    if (iface) host.vesselShiftRpos(iface, w.x, w.y, w.z);
}

// Clamps a height to the centre of gravity's depth when asked to.
double clampheight(double h, double cog, bool clamp) {
    if (clamp && -cog > h) h = -cog;
    return h;
}

// Every entry's terrain values stop being current when a step starts; the
// step marks the ones it computes.
void clearvalid(Registries& reg) {
    for (int32_t i = 0; vstyp* e = vesselat(reg, i); ++i) e->valid = false;
}

// The working values of one vessel in one step. Each stage fills its own
// fields; only the last (store) writes the vessel's entry and the body's.
// The one exception is the body's axes in the global frame (gaxes), which
// readhost writes: the provider's classic entries take the points' queries
// through them, from heightsunder on.
struct Contact {
    const StepParts* x = nullptr;  // what the step hands its stages
    // on the focus body, registered
    OBJHANDLE hV = nullptr;
    OBJHANDLE body = nullptr;
    VESSEL* iface = nullptr;
    vstyp* e = nullptr;
    pstyp* b = nullptr;
    int32_t bodyIdx = -1;
    // read from the host
    double lng = 0.0, lat = 0.0, alt = 0.0;
    VECTOR3 P{0, 0, 0};       // the vessel's position, body frame
    VECTOR3 radial{0, 0, 0};  // unit, body frame: from the body's centre through the vessel
    VECTOR3 up{0, 0, 0};      // the same direction in the vessel's frame as the host has it now
    MATRIX3 tovessel{};       // rows: the body's axes in the vessel's frame
    MATRIX3 tobody{};         // rows: the vessel's axes in the body frame (tovessel transposed)
    double hostunder = 0.0;   // the host's own terrain under the vessel: the mean of its points' (0 without it)
    // the vessel's own points, cogelev, size and tilt: the entry's, or re-read from the host
    VECTOR3 base[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double cog = 0.0;
    double basesize = 0.0;
    bool tilt = true;
    bool reread = false;
    // A new vessel the host gave the entry's handle: store makes the entry
    // afresh under this name (the step's name buffer) from the values above.
    bool renamed = false;
    std::string_view name;
    // the host's landed status: asked once, then kept for the step (landed)
    bool statusread = false;
    bool islanded = false;
    // The host has the vessel's own points back (its code reset them) where
    // moved ones were applied: they go to the host again.
    bool hostlost = false;
    VECTOR3 hostp[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // terrain under the points
    double rawh[3] = {0, 0, 0};      // as asked, for the contact state
    double pointalt[3] = {0, 0, 0};  // each own point's altitude above the mean radius
    PointPlace points[3] = {};       // where each own point lies, for the contact state
    VECTOR3 at[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // each own point, body frame
    double dist[3] = {0, 0, 0};                          // its distance from the centre
    VECTOR3 toward[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // unit, body frame: toward each point
    // settled
    double h[3] = {0, 0, 0};  // the heights under the points after the lift-off rule
    VECTOR3 ground[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // those heights under each point, body frame
    double hmax = 0.0;
    bool clear = false;       // the underside more than the margin above the terrain
    double push = 0.0;
    double restalt = 0.0, atl = 0.0;
    // target
    uint8_t madefor = kMadeForOwn;
    GroundPlane plane{{0, 0, 0}, 0.0};
    double under = 0.0;       // the terrain under the vessel's centre
    bool held = false;        // the points applied stand for this target
    bool refresh = false;     // the points come out as those applied: they are this target's now
    // placed
    double madeh[3] = {0, 0, 0};  // the heights the points are made for: settle's, or those it stands upright on
    double lift = 0.0;            // how far the points rest the vessel above its own points on the sphere
    VECTOR3 rest{0, 0, 0};        // on a plane: the vessel's up at rest, vessel frame; the points on rest . X = -restat
    double restat = 0.0;
    VECTOR3 p[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double size = 0.0;
    bool update = false;      // the host gets p, size and the push-out
    bool setdown = false;     // touched down on stilts: put down on its points
    bool fordown = false;     // the points made for it set down here, not still coming down
};

VECTOR3 scale(const VECTOR3& v, double s) { return vec3::scale(v, s); }

// Whether the host holds the vessel landed, asked at most once in its step:
// nothing the step does before its update changes it.
bool landed(Contact& c) {
    if (!c.statusread) {
        c.islanded = c.x->host.vesselGetFlightStatus && landedstatus(c.x->host.vesselGetFlightStatus(c.iface));
        c.statusread = true;
    }
    return c.islanded;
}

// Body-frame direction v in the vessel's frame: v.x axis0 + v.y axis1 + v.z axis2.
VECTOR3 invessel(const Contact& c, const VECTOR3& v) { return matvec(v, c.tovessel); }

bool samepoints(const VECTOR3 (&a)[3], const VECTOR3 (&b)[3]) {
    return vecequal(a[0], b[0]) && vecequal(a[1], b[1]) && vecequal(a[2], b[2]);
}

// On the focus vessel's body, and not the vessel standing for the planet. The
// host's vessel functions take the interface as given, so a null one never
// goes back to them: without a focus vessel there is no focus body, and a
// handle without an interface is no vessel the host can move.
bool onfocusbody(Contact& c, NameBuffer& bodybuf, std::string_view& bodyname, NameBuffer& vesselbuf,
                 std::string_view& vesselname) {
    NameBuffer focusbuf;
    VESSEL* focus = c.x->host.oapiGetFocusInterface();
    if (!focus) return false;
    OBJHANDLE fb = c.x->host.vesselGetSurfaceRef(focus);
    std::string_view focusname = readname(c.x->host, fb, focusbuf);

    c.iface = c.x->host.oapiGetVesselInterface(c.hV);
    if (!c.iface) return false;
    c.body = c.x->host.vesselGetSurfaceRef(c.iface);
    bodyname = readname(c.x->host, c.body, bodybuf);
    if (bodyname != focusname) return false;
    vesselname = readname(c.x->host, c.hV, vesselbuf);
    return vesselname != kPlanetName;
}

// A new vessel the host gave an old entry's handle to: its own points,
// cogelev and size are read into the Contact, with contact on as on first
// sight, and store makes the entry afresh from them. Values that are not
// finite leave the entry as it was.
bool renamedvessel(Contact& c, std::string_view vesselname) {
    double cog = 0.0, size = 0.0;
    VECTOR3 own[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    readvessel(c.x->host, c.hV, c.iface, cog, size, own);
    if (!allfinite(own) || !allfinite(cog) || !allfinite(size)) return false;
    for (int k = 0; k < 3; ++k) c.base[k] = own[k];
    c.cog = cog;
    c.basesize = size;
    c.tilt = true;
    c.renamed = true;
    c.name = vesselname;
    c.reread = true;
    return true;
}

// The vessel and its body get entries on first sight; a vessel with terrain
// contact off goes no further. An entry whose name is not the vessel's is
// that of a vessel gone, whose handle the host gave to a new one: it is
// made afresh, as on first sight (contact on, its own points, size and
// cogelev, no hold, no counts), before anything of the old one's is used.
bool registered(Contact& c, std::string_view bodyname, std::string_view vesselname) {
    registervessel({c.x->registries, c.x->host, c.x->settings.tdgrid, c.x->clock.presencestep}, c.hV, false);
    c.bodyIdx = bodyindex(c.x->registries, bodyname);
    // No registration happens past this point, so the entries stay in place.
    c.e = vesselentry(c.x->registries, c.hV);
    c.b = bodyat(c.x->registries, c.bodyIdx);
    if (!c.e || !c.b) return false;
    if (c.e->name != vesselname) return renamedvessel(c, vesselname);
    const vstyp& e = *c.e;
    for (int k = 0; k < 3; ++k) c.base[k] = e.basetd[k];
    c.cog = e.cogelev;
    c.basesize = e.size;
    c.tilt = e.tilt;
    return c.e->collide;
}

// Where the vessel is, and the body's axes in the global frame and in the
// vessel's. Down is the direction to the body's centre taken in the body's
// own frame and turned into the vessel's by its axes. The host gives those
// axes only through its global positions (a planet lies some 1.5e11 m from
// its origin); the core takes them through points far enough out that the
// sums' rounding stays a double's, at any distance (core/body_axes.cpp).
// Nothing of it is kept unless all of it is finite.
bool readhost(Contact& c) {
    double rad = 0.0;
    c.x->host.oapiGetEquPos(c.hV, &c.lng, &c.lat, &rad);
    c.x->host.oapiGetAltitude(c.hV, &c.alt);

    VECTOR3 ga[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    c.x->host.bodyGetAxes(c.body, &ga[0], &ga[1], &ga[2]);
    VECTOR3 va[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    c.x->host.vesselGetBodyAxes(c.iface, &va[0], &va[1], &va[2]);

    const bool inputsfinite = allfinite(c.lng) && allfinite(c.lat) && allfinite(c.alt) && allfinite(c.cog) &&
                              allfinite(ga) && allfinite(va) && allfinite(c.base);
    if (!inputsfinite) return false;
    c.tovessel = rows(va);
    c.P = sph2cart(c.lat, c.lng, c.b->radius + c.alt);
    c.radial = scale(c.P, 1.0 / std::sqrt(vecdot(c.P, c.P)));
    c.up = invessel(c, c.radial);
    // A vessel at the body's centre has no down.
    if (!allfinite(c.P) || !allfinite(c.radial) || !allfinite(c.up)) return false;
    c.tobody = mattrans(c.tovessel);
    // Early, for the provider (Contact above).
    c.b->gaxes = rows(ga);
    c.b->axesstep = c.x->clock.presencestep;
    return true;
}

// The points the host has for the vessel: the ones it was last handed, or
// those of the entry's last update, or its own. Its own where moved ones
// were applied means its code put them back: the moved ones go to the host
// again. Any others were set by someone else since: the vessel's own code
// (landing gear going down). They are the vessel's own points now, read
// again with its cogelev, and whatever the entry held for the old ones goes.
// A new vessel on an old handle has its own points read already.
bool ownpoints(Contact& c) {
    if (c.renamed) return true;
    const vstyp& e = *c.e;
    if (!c.x->host.vesselGetTouchdownPoints) return true;
    VECTOR3 q[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    c.x->host.vesselGetTouchdownPoints(c.iface, &q[0], &q[1], &q[2]);
    // An answer that is no set of points changes nothing.
    if (!allfinite(q)) return true;
    if (samepoints(q, e.hosttd) || samepoints(q, e.lasttd)) return true;
    if (samepoints(q, e.basetd)) {
        VECTOR3 own[3] = {e.basetd[0], e.basetd[1], e.basetd[2]};
        for (VECTOR3& o : own) vecquant(o, c.x->settings.tdgrid);
        c.hostlost = !samepoints(own, e.lasttd);
        for (int k = 0; k < 3; ++k) c.hostp[k] = q[k];
        return true;
    }
    const double cog = c.x->host.vesselGetCOG_elev ? c.x->host.vesselGetCOG_elev(c.iface) : e.cogelev;
    if (!allfinite(cog)) return false;
    for (int k = 0; k < 3; ++k) c.base[k] = q[k];
    c.cog = cog;
    c.reread = true;
    return true;
}

// The altitude the provider's ceiling is held against: the vessel's own,
// or, for one that stood within reach of the terrain under it at its last
// step, its height over that terrain. Above the ceiling the provider offers
// no terrain, and a vessel resting on terrain higher than the ceiling would
// lose it there and drop onto the sphere, to find it again from below.
double ceilingaltitude(const Contact& c) {
    const vstyp& e = *c.e;
    if (!e.hasstate || c.renamed || c.reread) return c.alt;
    const double ground = max3(e.rawh[2], e.rawh[1], e.rawh[0]);
    if (!(ground > 0.0) || !(c.alt - ground <= c.cog + kLiftoffMargin)) return c.alt;
    return std::fmin(c.alt, c.alt - ground);
}

// The terrain under a place of the vessel's body, at most ceilingalt up:
// its height above the mean radius, and whether the provider had data.
double terrainunder(const Contact& c, double lat, double lng, double alt, double ceilingalt, bool* hasdata) {
    if (hasdata) *hasdata = false;
    return c.b ? getelevationceiling(c.x->terrain, *c.b, false, lat, lng, alt, ceilingalt, hasdata) : 0.0;
}

// The terrain under each of the vessel's own points, asked at the vessel's
// altitude, and the ground there as a point of the body frame. The heights
// the points move by stand on the host's own terrain, where it rests them.
bool heightsunder(Contact& c) {
    const double ceilingalt = ceilingaltitude(c);
    double host[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        VECTOR3 s = vecadd(matvec(c.base[k], c.tobody), c.P);
        if (!allfinite(s)) return false;
        c.at[k] = s;
        cart2sph(s, 1.0);
        bool hasdata = false;
        const double h = terrainunder(c, s.x, s.y, c.alt, ceilingalt, &hasdata);
        if (!allfinite(h)) return false;
        c.rawh[k] = h;
        host[k] = hostelevation(c.x->extras, c.body, s.x, s.y);
        c.h[k] = overhost(h, hasdata, host[k]);
        // cart2sph left the distance from the centre less 1 in s.z.
        c.dist[k] = s.z + 1.0;
        c.pointalt[k] = c.dist[k] - c.b->radius;
        c.points[k] = {s.x, s.y, c.pointalt[k]};
    }
    // One host question a point: the vessel's own stands on their mean.
    if (host[0] != 0.0 || host[1] != 0.0 || host[2] != 0.0) c.hostunder = (host[0] + host[1] + host[2]) / 3.0;
    return true;
}

// The heights the points move by, the push-out, and the altitudes recorded.
// The vessel is clear of the terrain only when its underside is more than
// the margin above the highest terrain under it: judged point by point, a
// vessel on a slope had its downhill point taken as clear and left unmoved
// while the others moved, and sank by the hill's height under that point.
bool settle(Contact& c) {
    const double cog = c.cog;
    // The heights stand on the host's terrain, and so does the altitude they meet.
    const double alt = c.hostunder != 0.0 ? c.alt - c.hostunder : c.alt;
    double hmax = max3(c.h[2], c.h[1], c.h[0]);
    if (!c.x->settings.tiltenable || !c.tilt) c.h[0] = c.h[1] = c.h[2] = hmax;
    c.clear = hmax + cog + kLiftoffMargin < alt;
    // A vessel the host holds landed on points moved for the terrain stands
    // on them, however the terrain under them looks from where they are
    // now: on ground as steep as a spike narrower than the vessel, its
    // points turned with it can find only lower ground, and taking it for
    // lifted off would drop it onto the sphere, and back.
    if (c.clear && c.e->madefor != kMadeForOwn && !c.reread && landed(c)) {
        c.clear = false;
    }
    if (c.clear && hmax >= 0.0) hmax = 0.0;
    hmax = clampheight(hmax, cog, c.x->settings.cogclamp);
    for (double& hk : c.h) {
        if (c.clear && hk >= 0.0) hk = 0.0;
        hk = clampheight(hk, cog, c.x->settings.cogclamp);
    }

    double push = 0.0;
    if (alt - cog + kPushOutMargin < hmax) push = hmax - (alt - cog) + kPushOutMargin;
    if (hmax < 0.0) push = 0.0;

    c.restalt = hmax + cog;
    if (c.hostunder != 0.0) c.restalt += c.hostunder;
    c.atl = c.alt - c.restalt;
    if (!allfinite(c.restalt) || !allfinite(c.atl) || !allfinite(push)) return false;
    c.hmax = hmax;
    c.push = push;
    return true;
}

// Every component of every point within band of the other set's.
bool withinband(const VECTOR3 (&p)[3], const VECTOR3 (&ref)[3], double band) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(p[k].x - ref[k].x) <= band && std::fabs(p[k].y - ref[k].y) <= band &&
              std::fabs(p[k].z - ref[k].z) <= band)) {
            return false;
        }
    }
    return true;
}

bool within(const double (&h)[3], const double (&ref)[3], double band) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(h[k] - ref[k]) <= band)) return false;
    }
    return true;
}

// What the points are made for this step, and whether the ones applied
// stand for it already. Equal heights move the points straight along the
// down of the moment, as on level ground ever; so do the heights of a
// vessel clear of the terrain. Otherwise the target is the plane of the
// ground under the points, or, where that is too steep or no plane, the
// level plane through the highest of them. A plane within the band of the
// one applied keeps the points: the band bounds how far the vessel's own
// points may lie off the ground while it is held.
void target(Contact& c) {
    const vstyp& e = *c.e;
    const bool fresh = c.reread;
    if ((c.h[0] == c.h[1] && c.h[1] == c.h[2]) || c.clear) {
        c.madefor = kMadeForHeights;
        return;
    }
    // The heights under each point, as points of the body frame.
    for (int k = 0; k < 3; ++k) {
        c.toward[k] = scale(c.at[k], 1.0 / c.dist[k]);
        c.ground[k] = scale(c.toward[k], c.b->radius + c.h[k]);
        // A point at the body's centre has no ground: it stands on none.
        if (!allfinite(c.ground[k])) {
            c.madefor = kMadeForHeights;
            return;
        }
    }
    c.madefor = kMadeForPlane;
    // Ground that bulges between the points (a narrow hill under a wide
    // vessel) rises above their plane under the vessel: whatever plane the
    // vessel rests on is raised onto the terrain under its centre, never
    // left below it.
    //   planeat = (d - R cos) / cos,  cos = n . radial;  under > planeat: d += (under - planeat) cos
    bool hasdata = false;
    const double under = terrainunder(c, c.lat, c.lng, c.alt, ceilingaltitude(c), &hasdata);
    c.under = allfinite(under) ? overhost(under, hasdata, c.hostunder) : c.hmax;
    const double steepest = e.madefor == kMadeForLevel && !fresh ? kSteepBackCosine : kSteepestCosine;
    if (!planethrough(c.ground, c.radial, c.plane) || !(vecdot(c.plane.n, c.radial) >= steepest)) {
        c.plane = levelplane(c.ground, c.h, c.radial);
        c.madefor = kMadeForLevel;
    }
    const double cosine = vecdot(c.plane.n, c.radial);
    const double planeat = (c.plane.d - c.b->radius * cosine) / cosine;
    if (c.under > planeat) c.plane.d += (c.under - planeat) * cosine;
    if (fresh || c.hostlost || e.madefor != c.madefor) return;
    const GroundPlane last{e.planen, e.planed};
    const double band = kPlaneBandSteps * c.x->settings.tdgrid + kSameValue;
    if (c.madefor == kMadeForLevel) {
        // Level on the highest point: held while that stays within the band.
        c.held = planeseparation(c.plane, last, c.ground) <= band;
        return;
    }
    if (!(planeseparation(c.plane, last, c.ground) <= band)) return;
    VECTOR3 own{0, 0, 0};
    if (ownnormal(c.base, own)) {
        const double above = -vecdot(own, c.base[0]);
        const double now = restaltitude(c.plane, c.radial, c.b->radius, above);
        const double then = restaltitude(last, c.radial, c.b->radius, above);
        const double rest = kRestBandSteps * c.x->settings.tdgrid + kSameValue;
        if (!(std::fabs(now - then) <= rest)) return;
        if (!landed(c) && !(std::fabs(then - (e.lastlift + above)) <= kMoveBandSteps * c.x->settings.tdgrid + kSameValue)) return;
        // The points applied hold the vessel at the altitude they were made
        // for, wherever it is: one that has moved along the same sloping
        // plane sinks into it or floats above it by the distance times the
        // slope, however well the planes agree.
        if (!(std::fabs(now - (e.lastlift + above)) <= rest)) return;
    }
    c.held = true;
}

// The vessel's +z axis (or +x) of its axes a (rows), seen from above.
VECTOR3 flataxis(const MATRIX3& a, const VECTOR3& radial, bool usex) {
    const VECTOR3 z{a.m31, a.m32, a.m33}, x{a.m11, a.m12, a.m13};
    const VECTOR3& axis = usex ? x : z;
    return vecsub(axis, scale(radial, vecdot(axis, radial)));
}

// One plan per place. The heights are asked under the own points where the
// host has them, and the pose it gives the vessel on a plan moves them: at
// an edge, the pose of one plan puts a point over it, that of the other
// back on the top, and planned afresh every step the vessel alternates
// between the two for good, sunk into the rock in one of them. A vessel
// still where its plan was made, turned about its up by no more than moves
// its points a grid step, over ground that has not changed there by more
// than a grid step, keeps that plan, whatever pose it has been given since.
void keepplan(Contact& c) {
    const vstyp& e = *c.e;
    if (c.held || !e.planned || c.clear || c.reread || c.hostlost || c.madefor == kMadeForOwn) return;
    // Points moved straight along the down of the moment follow the
    // vessel's pose by design (place).
    if (c.madefor == kMadeForHeights && e.madefor == kMadeForHeights) return;
    // One sunk below the terrain under it gets a new plan (and is pushed
    // out) wherever it is: a plan is kept for where it stands on the ground.
    if (c.push > 0.0) return;
    const double sinkband = kPlaneBandSteps * c.x->settings.tdgrid + kSameValue;
    for (int k = 0; k < 3; ++k) {
        if (!(c.pointalt[k] - c.rawh[k] >= -sinkband)) return;
    }
    const double band = c.x->settings.tdgrid + kSameValue;
    const VECTOR3 moved = vecsub(c.P, e.plannedat);
    const VECTOR3 across = vecsub(moved, scale(c.radial, vecdot(moved, c.radial)));
    if (!(vecdot(across, across) <= band * band)) return;
    // Its heading by +z, or by +x where +z was steeper than 45 degrees.
    bool usex = false;
    VECTOR3 then = flataxis(e.plannedaxes, c.radial, usex);
    if (!(vecdot(then, then) >= 0.5)) {
        usex = true;
        then = flataxis(e.plannedaxes, c.radial, usex);
    }
    const VECTOR3 now = flataxis(c.tobody, c.radial, usex);
    double reach = 0.0;
    for (const VECTOR3& b : c.base) reach = std::fmax(reach, std::sqrt(vecdot(b, b)));
    // sin of the turn between them, seen from above
    const VECTOR3 turn = veccross(then, now);
    const double sine = std::sqrt(vecdot(turn, turn) / (vecdot(then, then) * vecdot(now, now)));
    if (!(vecdot(then, now) > 0.0) || !(sine * reach <= band)) return;
    const double ceilingalt = ceilingaltitude(c);
    // Asked again where they were asked then, heights of the same ground
    // are the same; one grid step allows for a provider's rounding.
    for (int k = 0; k < 3; ++k) {
        VECTOR3 s = vecadd(matvec(c.base[k], e.plannedaxes), e.plannedat);
        cart2sph(s, 1.0);
        bool hasdata = false;
        const double h = terrainunder(c, s.x, s.y, c.alt, ceilingalt, &hasdata);
        if (!(std::fabs(h - e.plannedh[k]) <= band)) return;
    }
    c.held = true;
    c.madefor = e.madefor;
    c.plane = {e.planen, e.planed};
}

// The place the points applied now were planned at (keepplan).
void noteplan(vstyp& e, const Contact& c) {
    e.planned = !c.clear && c.madefor != kMadeForOwn;
    e.plannedat = c.P;
    e.plannedaxes = c.tobody;
    for (int k = 0; k < 3; ++k) e.plannedh[k] = c.rawh[k];
}

// How far points moved straight down by the heights h rest the vessel
// higher than its own points do: the heights taken at the vessel's origin,
// as the plane through them has it straight below it (weights of the three
// points across the down of the moment); the largest where the points lie
// in a line seen from above.
double liftunder(const Contact& c, const double (&h)[3]) {
    VECTOR3 q[3];
    for (int k = 0; k < 3; ++k) q[k] = vecsub(c.base[k], vecscale(c.up, vecdot(c.up, c.base[k])));
    const VECTOR3 a = vecsub(q[1], q[0]), b = vecsub(q[2], q[0]), o = scale(q[0], -1.0);
    const double aa = vecdot(a, a), ab = vecdot(a, b), bb = vecdot(b, b);
    const double det = aa * bb - ab * ab;
    const double highest = max3(h[2], h[1], h[0]);
    if (!(det > 1e-12 * aa * bb)) return highest;
    const double oa = vecdot(o, a), ob = vecdot(o, b);
    const double s = (oa * bb - ob * ab) / det, t = (ob * aa - oa * ab) / det;
    const double lift = h[0] + s * (h[1] - h[0]) + t * (h[2] - h[0]);
    return allfinite(lift) ? lift : highest;
}

// Each point moved by its height along the down of the moment.
void straightpoints(Contact& c) {
    const VECTOR3 down = scale(c.up, -1.0);
    for (int k = 0; k < 3; ++k) c.p[k] = vecadd(c.base[k], vecscale(down, c.madeh[k]));
}

// A vessel rests upright on the highest terrain under its points as they
// lie once it stands upright: turned there from a tilt, its points find
// other ground than they do now (on a hill narrower than itself, metres
// higher), and standing on what they find now would sink it into that.
// The highest terrain under them there, or the highest now where it stands
// upright already.
constexpr double kUprightCosine = 0.9998476951563913;  // cos 1 degree

double uprightheight(const Contact& c) {
    VECTOR3 own{0, 0, 0};
    if (!ownnormal(c.base, own)) return c.hmax;
    const double cosine = vecdot(own, c.up);
    const VECTOR3 axis = veccross(own, c.up);
    const double sine = std::sqrt(vecdot(axis, axis));
    if (!(cosine < kUprightCosine) || !(sine > 0.0)) return c.hmax;
    const VECTOR3 k = scale(axis, 1.0 / sine);
    const double ceilingalt = ceilingaltitude(c);
    double highest = c.hmax;
    for (const VECTOR3& b : c.base) {
        // b turned by the smallest rotation that takes own to up (Rodrigues).
        const VECTOR3 t = vecadd(vecadd(scale(b, cosine), scale(veccross(k, b), sine)),
                                 scale(k, vecdot(k, b) * (1.0 - cosine)));
        VECTOR3 s = vecadd(matvec(t, c.tobody), c.P);
        if (!allfinite(s)) return c.hmax;
        cart2sph(s, 1.0);
        bool hasdata = false;
        const double h = terrainunder(c, s.x, s.y, c.alt, ceilingalt, &hasdata);
        const double over = clampheight(overhost(h, hasdata, hostelevation(c.x->extras, c.body, s.x, s.y)), c.cog, c.x->settings.cogclamp);
        if (allfinite(over)) highest = std::fmax(highest, over);
    }
    return highest;
}

// Upright on the level plane at the heights (all equal): each own point
// moved square to the vessel's own plane. False for points in a line.
bool uprightpoints(Contact& c) {
    VECTOR3 own{0, 0, 0};
    if (!ownnormal(c.base, own)) return false;
    restpoints(c.base, own, c.madeh[0] - vecdot(own, c.base[0]), c.p);
    return allfinite(c.p);
}

// The host sets the vessel upright on its heading and turns it by the
// smallest rotation that levels the plane of its points (restingup): the
// points go where, once it has, the vessel's own
// points lie on the target plane, each straight below its own point. One
// still coming down gets them slid within that plane until each lies as
// deep along its down of the moment as its height, so that it touches down
// when points moved straight down would.
enum class Placed { OnPlane, NearlyLevel, NoSolution };

Placed planepoints(Contact& c) {
    // Where the ground's tilt does not show on the grid, straight down is
    // as good: nearly level ground keeps the points it always had.
    const double hmag = max3(std::fabs(c.h[0]), std::fabs(c.h[1]), std::fabs(c.h[2]));
    if (hmag * (1.0 - vecdot(c.plane.n, c.radial)) < 0.25 * c.x->settings.tdgrid) return Placed::NearlyLevel;
    VECTOR3 own{0, 0, 0}, rest{0, 0, 0};
    if (!ownnormal(c.base, own)) return Placed::NoSolution;
    const VECTOR3 ground = invessel(c, c.plane.n);
    if (!restingup(own, ground, c.up, rest)) return Placed::NoSolution;
    const double above = -vecdot(own, c.base[0]);
    const double restat = restaltitude(c.plane, c.radial, c.b->radius, above);
    if (!allfinite(restat)) return Placed::NoSolution;
    restpoints(c.base, rest, restat, c.p);
    c.lift = restat - above;
    c.rest = rest;
    c.restat = restat;
    if (!landed(c) && !c.fordown) {
        // The plane's height under each point, radially:
        //   depth_k = h_k + (d - n . g_k) / (n . toward_k)
        double depth[3];
        double reach = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double cosine = vecdot(c.plane.n, c.toward[k]);
            depth[k] = c.h[k] + (cosine > 0.0 ? (c.plane.d - vecdot(c.plane.n, c.ground[k])) / cosine : 0.0);
            reach = std::fmax(reach, std::fabs(depth[k]) + std::sqrt(vecdot(c.base[k], c.base[k])));
        }
        glidepoints(c.base, depth, rest, scale(c.up, -1.0), 2.0 * reach, c.p);
    }
    return allfinite(c.p) ? Placed::OnPlane : Placed::NoSolution;
}

// How far off its target the host, resting the vessel on the points p,
// holds its own points: it lays the points' plane level and the origin its
// distance above them; the target lays rest level at restat.
double snapoff(const Contact& c, const VECTOR3 (&p)[3]) {
    VECTOR3 n{0, 0, 0};
    if (!ownnormal(p, n)) return INFINITY;
    const double h = -vecdot(n, p[0]);
    double most = 0.0;
    for (const VECTOR3& b : c.base) {
        const double off = std::fabs((h + vecdot(n, b)) - (c.restat + vecdot(c.rest, b)));
        if (!(off <= most)) most = off;
    }
    return most;
}

// Snapped points whose plane would rest the vessel off its target are moved
// within the grid to ones nearer their plane, where that brings it nearer.
void keepplaneonsnap(Contact& c) {
    const double before = snapoff(c, c.p);
    if (before <= kSnapOff) return;
    VECTOR3 q[3] = {c.p[0], c.p[1], c.p[2]};
    for (VECTOR3& qk : q) vecgridonplane(qk, c.x->settings.tdgrid, c.rest, -c.restat, kSnapReach, kOnPlane);
    if (!(snapoff(c, q) < before)) return;
    for (int k = 0; k < 3; ++k) c.p[k] = q[k];
}

// The points for the target, snapped to the grid, and the size grown by the
// largest height. A vessel landed on equal heights that the points were
// made for keeps them: only the host's tilt of the moment would move them.
void place(Contact& c) {
    const vstyp& e = *c.e;
    for (int k = 0; k < 3; ++k) c.madeh[k] = c.h[k];
    if (c.held) return;
    const Placed placed = c.madefor == kMadeForLevel   ? Placed::NoSolution
                          : c.madefor == kMadeForPlane ? planepoints(c)
                                                       : Placed::NearlyLevel;
    // Without a plane or a turn to rest on (ground too steep, the vessel
    // standing on its tail), it stands upright on the highest terrain under
    // its points and its centre, and sinks nowhere: its points square below
    // its own, as deep as that.
    if (placed == Placed::NoSolution) {
        c.madeh[0] = c.madeh[1] = c.madeh[2] = std::fmax(uprightheight(c), c.under);
        if (!uprightpoints(c)) straightpoints(c);
        c.lift = c.madeh[0];
    } else if (placed == Placed::NearlyLevel) {
        straightpoints(c);
        c.lift = liftunder(c, c.madeh);
    }
    // On a plane each point goes to the grid point of its cell nearest the
    // plane it was made on: rounded each component on its own, three points
    // a few metres apart but hundreds of metres from the origin would tilt
    // and shift their plane by as much as the grid, and the vessel resting
    // on them by that much times their distance.
    for (VECTOR3& pk : c.p) {
        if (placed == Placed::OnPlane) {
            vecquantonplane(pk, c.x->settings.tdgrid, c.rest, -c.restat);
        } else {
            vecquant(pk, c.x->settings.tdgrid);
        }
    }
    if (placed == Placed::OnPlane) keepplaneonsnap(c);
    c.size = c.hmax >= 0.0 ? c.basesize + c.hmax : c.basesize - c.hmax;
    if (!allfinite(c.p) || !allfinite(c.size)) return;
    // Points read again replace the entry's at the end of the step: the
    // host has them as they are, and lasttd becomes them snapped.
    VECTOR3 last[3] = {e.lasttd[0], e.lasttd[1], e.lasttd[2]};
    if (c.reread) {
        for (int k = 0; k < 3; ++k) {
            last[k] = c.base[k];
            vecquant(last[k], c.x->settings.tdgrid);
        }
    }
    // Where the host has lost the points applied, the ones it has count.
    const bool same = c.hostlost ? samepoints(c.hostp, c.p) : samepoints(last, c.p);
    if (same) {
        c.refresh = true;
        return;
    }
    if (!c.reread && !c.hostlost && c.madefor == kMadeForHeights && !c.clear && e.madefor == kMadeForHeights &&
        within(c.madeh, e.lasth, kSameValue)) {
        // The same heights as those the points were made for. Landed, only
        // the host's tilt of the moment would move them. In flight on its
        // springs the vessel rocks, and the down of the moment with it: the
        // points are kept while each lies within the band of where that
        // down puts it, for every change of points makes the host start its
        // rest test again, and a vessel that never rests never lands.
        if (landed(c) || withinband(c.p, e.lasttd, kPlaneBandSteps * c.x->settings.tdgrid + kSameValue)) return;
    }
    c.update = true;
}

// Its speed over the ground and up or down since the step before: its own
// track between the steps where it has one (dt the time between them);
// first seen (already down on its points, as after a long first step) the
// host's airspeed over the surface (dt 0).
bool groundspeed(const Contact& c, double& across, double& vertical, double& dt) {
    const vstyp& e = *c.e;
    dt = 0.0;
    if (e.tracked) {
        dt = c.x->clock.stepsimt - e.tracksimt;
        if (!(dt > 0.0)) return false;
        double dlng = c.lng - e.tracklng;
        if (dlng > kPi) dlng -= 2.0 * kPi;
        if (dlng < -kPi) dlng += 2.0 * kPi;
        across = (c.b->radius + c.alt) * std::hypot(c.lat - e.tracklat, std::cos(c.lat) * dlng) / dt;
        vertical = std::fabs(c.alt - e.trackalt) / dt;
        return true;
    }
    if (!c.x->host.vesselGetHorizonAirspeedVector) return false;
    const VECTOR3 v = c.x->host.vesselGetHorizonAirspeedVector(c.iface);
    across = std::hypot(v.x, v.z);
    vertical = std::fabs(v.y);
    return allfinite(across) && allfinite(vertical);
}

// Whether the vessel, in flight, stands on points made for the terrain
// (applied before, or this step) slowly enough to be set down: on stilts,
// or slower than a creep across sloping ground; the host gives its spin
// and thrusters.
bool touchingdown(Contact& c) {
    const vstyp& e = *c.e;
    if (c.clear || !c.x->host.vesselSetFlightStatus || landed(c)) return false;
    const double lift = c.update ? c.lift : e.lastlift;
    const bool stilts = std::fabs(lift) >= kStiltLength;
    const bool sloping = c.madefor == kMadeForPlane && vecdot(c.plane.n, c.radial) < kLevelCosine;
    if (!stilts && !sloping) return false;
    // Its points stand on the host's own terrain where it has one. Coming
    // down tilted against the ground, its lowest own point meets it before
    // its altitude is down to where the points hold it: it has touched down
    // then, and the host's springs, pushing at points made for its rest far
    // from it, would let its other points into the ground while they turn it.
    // It is set down ahead of that, so that it never passes through.
    double across = 0.0, vertical = 0.0, step = 0.0;
    if (!groundspeed(c, across, vertical, step)) return false;
    double lowest = INFINITY;
    for (int k = 0; k < 3; ++k) lowest = std::fmin(lowest, c.pointalt[k] - c.rawh[k]);
    const double ahead = kStandingReach + kStepsAhead * vertical * step;
    if (!(c.alt - c.hostunder <= c.cog + lift + kStandingReach) && !(lowest <= ahead)) return false;
    if (!(vertical <= kSetDownSpeed) || !(across <= (stilts ? kSetDownSpeed : kSetDownCreep))) return false;
    if (c.x->host.vesselGetAngularVel) {
        const VECTOR3 w = c.x->host.vesselGetAngularVel(c.iface);
        if (!(std::sqrt(vecdot(w, w)) <= kSetDownSpin)) return false;
    }
    if (c.x->host.vesselGetThrusterGroupLevel) {
        for (THGROUP_TYPE g : {THGROUP_MAIN, THGROUP_RETRO, THGROUP_HOVER}) {
            if (!(c.x->host.vesselGetThrusterGroupLevel(c.iface, g) <= 0.0)) return false;
        }
    }
    return true;
}

// A vessel set down is put on its points where it is now: points held for
// the place it had when they were made (it drifted or slid since) would
// rest it as high as the ground there, and points still gliding it down
// are no longer what it lands on.
void setdownhere(Contact& c) {
    if (c.madefor != kMadeForPlane) return;
    c.held = false;
    c.update = false;
    c.refresh = false;
    c.fordown = true;
    place(c);
    // Without points for here this step (a value not finite), it waits.
    if (!c.update && !c.refresh) c.setdown = false;
}

// The entry: the step's altitudes, the contact bookkeeping, the own points
// if they were read again, what the points applied were made for, and the
// host update after the push-out. The push-out offset is formed before
// anything is changed, so an update that cannot be made whole is not begun.
void store(Contact& c) {
    vstyp& e = *c.e;
    if (c.renamed) makevessel(e, c.hV, c.name, c.cog, c.basesize, c.base, c.x->settings.tdgrid, c.x->clock.presencestep);
    c.b->vaxes = c.tobody;
    e.body = c.bodyIdx;
    e.restalt = c.restalt;
    e.atl = c.atl;
    e.valid = c.x->clock.stepvalid != 0;
    if (c.reread) {
        e.cogelev = c.cog;
        for (int k = 0; k < 3; ++k) {
            e.basetd[k] = c.base[k];
            e.hosttd[k] = c.base[k];
        }
        applyownpoints(e, c.x->settings.tdgrid);
    }
    notecontact(c.x->host, c.x->settings, c.x->clock.stepsimt, e, c.points, c.rawh, c.alt);
    e.tracklat = c.lat;
    e.tracklng = c.lng;
    e.trackalt = c.alt;
    e.tracksimt = c.x->clock.stepsimt;
    e.tracked = allfinite(c.x->clock.stepsimt);
    if (c.refresh && (e.madefor != c.madefor || c.madefor == kMadeForPlane || !within(c.madeh, e.lasth, 0.0))) {
        // The points applied are also those of this target.
        e.madefor = c.madefor;
        e.lastlift = c.lift;
        e.planen = c.plane.n;
        e.planed = c.plane.d;
        for (int k = 0; k < 3; ++k) e.lasth[k] = c.madeh[k];
    }
    if (!c.update) {
        if (c.setdown) c.x->host.vesselSetFlightStatus(c.iface, 1);
        return;
    }
    // The host holds a landed vessel where it is and reads no points while
    // it stays landed: it is set down again on its new points below (and
    // lies on them as the host lays it). One in flight is pushed out where
    // it has sunk, and its springs do the rest, or, touching down, it is set
    // down on them too.
    const bool held = landed(c);
    const double move = held ? 0.0 : c.push;
    VECTOR3 w{0, 0, 0};
    if (move != 0.0) {
        w = pushoffset(c.x->host, c.hV, c.body, move);
        if (!allfinite(w)) return;
    }
    for (int k = 0; k < 3; ++k) {
        e.lasttd[k] = c.p[k];
        e.hosttd[k] = c.p[k];
        e.lasth[k] = c.madeh[k];
    }
    e.madefor = c.madefor;
    e.planen = c.plane.n;
    e.planed = c.plane.d;
    e.lastlift = c.lift;
    noteplan(e, c);
    if (move != 0.0) shiftvessel(c.x->host, c.hV, w);
    applytouchdown(c.x->host, c.iface, c.p[0], c.p[1], c.p[2], c.size);
    // A change of points makes the host lift a landed vessel off at its
    // next step, onto springs that must settle again: it is set down on
    // them instead, which the host takes before that step.
    if ((held || c.setdown) && c.x->host.vesselSetFlightStatus) c.x->host.vesselSetFlightStatus(c.iface, 1);
    noteupdate(e, c.push != 0.0);
}

void solvevessel(const StepParts& x, OBJHANDLE hV) {
    Contact c;
    c.x = &x;
    c.hV = hV;
    NameBuffer bodybuf, vesselbuf;
    std::string_view bodyname, vesselname;
    if (!onfocusbody(c, bodybuf, bodyname, vesselbuf, vesselname)) return;  // on the focus body
    if (!registered(c, bodyname, vesselname)) return;                       // registered, contact on
    if (!readhost(c)) return;                                               // where it is, which way is down
    if (!ownpoints(c)) return;                                              // its own points
    if (!heightsunder(c)) return;                                           // the terrain under them
    if (!settle(c)) return;                                                 // heights, push-out, altitudes
    target(c);                                                              // what the points are made for
    keepplan(c);                                                            // or the plan made here before
    place(c);                                                               // the points and the size
    c.setdown = touchingdown(c);                                            // touching down on them
    if (c.setdown) setdownhere(c);                                          // on points for this place
    store(c);                                                               // the entry, and the host update
}

}  // namespace

void solvestep(const StepParts& x) {
    StepClock& clock = x.clock;
    Registries& reg = x.registries;
    clock.stepvalid = 0;
    clearvalid(reg);
    beginpresence(clock);
    // The host indexes vessels with an int: a count beyond its range is no
    // count of vessels it could hand out, and would stall the step.
    const int32_t n = static_cast<int32_t>(x.host.oapiGetVesselCount());
    if (n < 1) return;
    // From here on the terrain values this step computes are current.
    clock.stepvalid = 1;
    for (int32_t i = 0; i < n; ++i) {
        OBJHANDLE hV = x.host.oapiGetVesselByIndex(i);
        // An index that yields no vessel has nothing to rest on the terrain.
        if (!hV) continue;
        notepresent(reg, clock.presencestep, hV);
        solvevessel(x, hV);
    }
}

void applytouchdown(const BridgeTable& host, VESSEL* iface, VECTOR3 p1, VECTOR3 p2, VECTOR3 p3, double size) {
    if (!iface) return;
    if (!allfinite(p1) || !allfinite(p2) || !allfinite(p3) || !allfinite(size)) return;
    const double d0 = host.oapiCameraTargetDist();
    host.vesselSetTouchdownPoints(iface, &p1, &p2, &p3);
    host.vesselSetSize(iface, size);
    const double d1 = host.oapiCameraTargetDist();
    // A camera at its target (d1 zero), or a distance that is not a number,
    // gives no factor to scale back by: the camera is then left where it is.
    const double factor = d0 / d1;
    if (!allfinite(factor)) return;
    host.oapiCameraScaleDist(factor);
}
