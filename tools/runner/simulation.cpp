#include "simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "quarrix/math_constants.h"
#include "quarrix/vec3.h"
#include "quarrix/platform.h"
#include "quarrix_host/plugins.h"
#include "quarrix_host/world.h"
#include "quarrix/terrain_api.h"
#include "host_terrain.h"
#include "run_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr int kMaxSamples = 50000;

using vec3::dot;
using vec3::add;
using vec3::scale;
using vec3::sub;
// A direction; none (zero) for a vector without length.
VECTOR3 direction(const VECTOR3& a) { return vec3::unit(a, VECTOR3{0, 0, 0}); }

// Local east, north and up directions (global orientation) at a place. The
// host's body frame is left-handed, so they are taken as the directions of
// growing longitude and latitude rather than from cross products.
void localFrame(OBJHANDLE body, double lat, double lng, VECTOR3* east, VECTOR3* north, VECTOR3* up) {
    *up = direction(qxhost::equToRelative(body, lat, lng, 1.0));
    *east = direction(qxhost::equToRelative(body, 0.0, lng + kPi / 2, 1.0));
    *north = direction(qxhost::equToRelative(body, lat + kPi / 2, lng, 1.0));
}

struct ProgressOut {
    FILE* file = nullptr;
    bool terminal = false;
    int quarter = 0;  // quarters of the run already reported
};

bool isTerminal(FILE* f) {
#if defined(_WIN32)
    return _isatty(_fileno(f)) != 0;
#else
    return isatty(fileno(f)) != 0;
#endif
}

struct VesselRun {
    OBJHANDLE handle = nullptr;
    OBJHANDLE body = nullptr;
    std::string bodyName;         // terrain is asked for by body name
    double radius = 0.0;
    size_t lift = 0;              // next lift event
    int updates = 0, pushes = 0;
    VECTOR3 applied[3] = {};
};

// The vessel's velocity over the ground at its place, global orientation.
VECTOR3 overGround(OBJHANDLE body, double lat, double lng, const VesselSpec& v) {
    VECTOR3 east, north, up;
    localFrame(body, lat, lng, &east, &north, &up);
    return add(add(scale(east, v.velEast), scale(north, v.velNorth)), scale(up, v.velUp));
}

bool addVessels(const Scenario& sc, const std::vector<OBJHANDLE>& bodies, std::vector<VesselRun>* runs,
                std::string* error) {
    for (const VesselSpec& v : sc.vessels) {
        VesselRun run;
        run.body = bodies[static_cast<size_t>(v.body)];
        run.bodyName = sc.bodies[static_cast<size_t>(v.body)].name;
        run.radius = sc.bodies[static_cast<size_t>(v.body)].radius;
        qxhost::VesselDesc d = qxhost::makeVesselDesc(v.name.c_str(), run.body);
        const double lat = v.lat * kDeg, lng = v.lng * kDeg;
        d.status = 1;
        d.surfLat = lat;
        d.surfLng = lng;
        d.surfHdg = v.heading * kDeg;
        for (int k = 0; k < 3; ++k) d.touchdown[k] = v.touchdown[k];
        d.size = v.size;
        d.cogElev = v.cogelev;
        // Put down first: the host turns it upright on its points there.
        run.handle = qxhost::addVessel(d);
        if (run.handle == nullptr) {
            *error = sc.source + ":" + std::to_string(v.line) + ": the host refused vessel '" + v.name + "'";
            return false;
        }
        if (!v.landed) {
            qxhost::VesselDesc f;
            qxhost::getVessel(run.handle, &f);
            f.status = 0;
            f.rpos = qxhost::equToRelative(run.body, lat, lng, run.radius + v.altitude);
            f.rvel = add(qxhost::groundVelocity(run.body, f.rpos), overGround(run.body, lat, lng, v));
            f.vrot = {0, 0, 0};
            qxhost::setVessel(run.handle, f);
        } else if (v.velocityGiven) {
            // Where the host put it down, moving over the ground from there.
            qxhost::VesselDesc f;
            qxhost::getVessel(run.handle, &f);
            f.status = 0;
            f.rvel = add(qxhost::groundVelocity(run.body, f.rpos), overGround(run.body, lat, lng, v));
            f.vrot = {0, 0, 0};
            qxhost::setVessel(run.handle, f);
        }
        if (v.drive != 0.0) qxhost::setDrive(run.handle, v.drive);
        for (int k = 0; k < 3; ++k) run.applied[k] = v.touchdown[k];
        runs->push_back(run);
    }
    return true;
}

// Straight up from where it is, at rest over the ground, in free flight.
void lift(const VesselRun& run, double height) {
    qxhost::VesselDesc d;
    qxhost::getVessel(run.handle, &d);
    d.rpos = add(d.rpos, scale(direction(d.rpos), height));
    d.rvel = qxhost::groundVelocity(run.body, d.rpos);
    d.vrot = {0, 0, 0};
    d.status = 0;
    qxhost::setVessel(run.handle, d);
}

// What the add-on asked of the host in the last step, per vessel.
void readRecord(std::vector<VesselRun>* runs) {
    for (const qxhost::HostCall& c : qxhost::recordedCalls()) {
        for (VesselRun& r : *runs) {
            if (c.vessel != r.handle) continue;
            if (c.kind == qxhost::CallKind::SetTouchdownPoints) {
                ++r.updates;
                for (int k = 0; k < 3; ++k) r.applied[k] = c.points[k];
            } else if (c.kind == qxhost::CallKind::DefSetStateEx) {
                ++r.pushes;
            }
        }
    }
    qxhost::clearRecordedCalls();
}

typedef const char*(QX_CDECL* DemStatusFn)();

// The DEM provider's status, "" while it serves every pack whole.
std::string demStatusText(DemStatusFn status) {
    std::string text = status();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The DEM provider the collision module loaded from the run folder serves
// every pack the scenario named; else its own reason, and no run: vessels on
// a body whose pack was set aside would rest on the plain sphere unnoticed.
// The provider stays bound (*module, *status) so that the run can ask it
// again after every step.
bool demProviderServes(HMODULE* module, DemStatusFn* status, std::string* error) {
    HMODULE provider = LoadLibraryA("modules\\relivex.dll");
    DemStatusFn fn = provider ? qxGetProc<DemStatusFn>(provider, "rlvdemstatus") : nullptr;
    std::string text = fn ? demStatusText(fn) : "modules\\relivex.dll is not the DEM provider";
    if (!fn && provider) FreeLibrary(provider);
    *module = fn ? provider : nullptr;
    *status = fn;
    if (text.empty()) return true;
    *error = "the DEM provider serves no terrain: " + text;
    return false;
}

double terrainAt(const qxtTerrainApi& api, const std::string& body, double lat, double lng) {
    return api.VSGetAbsElvLoc(body.c_str(), lat, lng, 0.0);
}

// The contact state's clearance and landings, and the slope under the
// vessel's centre; not a number where the module has no second set or no
// value for the vessel.
void secondSet(const VesselRun& run, const qxtTerrainApi2* api2, double lat, double lng, TrackSample* s) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    s->clearance = none;
    s->highest = none;
    s->slope = none;
    if (api2 == nullptr) return;
    qxtContactState c;
    std::memset(&c, 0, sizeof c);
    c.size = sizeof c;
    const int state = api2->VSGetContactState(run.handle, &c);
    if (state == QXT_OK) {
        s->clearance = c.clearance;
        s->highest = std::fmax(c.points[0].clearance, std::fmax(c.points[1].clearance, c.points[2].clearance));
    }
    if (state < QXT_NOT_STARTED) s->touchdowns = static_cast<int>(c.touchdowns);
    qxtTerrainProbe p;
    std::memset(&p, 0, sizeof p);
    p.size = sizeof p;
    if (api2->VSProbeTerrain(run.bodyName.c_str(), lat, lng, &p) == QXT_OK) s->slope = p.slope / kDeg;
}

TrackSample sample(const VesselRun& run, const qxtTerrainApi& api, const qxtTerrainApi2* api2) {
    TrackSample s;
    s.t = qxhost::simTime();
    double lng = 0.0, lat = 0.0, rad = 0.0, alt = 0.0;
    oapiGetEquPos(run.handle, &lng, &lat, &rad);
    oapiGetAltitude(run.handle, &alt);
    s.lat = lat / kDeg;
    s.lng = lng / kDeg;
    s.alt = alt;
    s.atl = api.VSGetATL(run.handle);
    s.ground = terrainAt(api, run.bodyName, lat, lng);
    secondSet(run, api2, lat, lng, &s);
    s.size = oapiGetSize(run.handle);
    const qxhost::CameraState cam = qxhost::camera();
    if (cam.target == run.handle) s.camera = cam.distance;
    qxhost::VesselDesc d;
    qxhost::getVessel(run.handle, &d);
    s.landed = d.status == 1;
    s.updates = run.updates;
    s.pushes = run.pushes;
    return s;
}

// The ground's fall at a place: the gradient over chords kGradientChord
// metres long east-west and north-south (from the terrain API's heights,
// which every module has).
constexpr double kGradientChord = 50.0;

void gradientAt(OBJHANDLE body, double radius, const VECTOR3& p, const VECTOR3& east, const VECTOR3& north,
                const qxtTerrainApi& api, const std::string& bodyName, double* ge, double* gn) {
    const auto height = [&](const VECTOR3& along, double metres) {
        const double a = metres / radius;
        const VECTOR3 r = add(scale(p, std::cos(a)), scale(along, std::sin(a)));
        double lat = 0.0, lng = 0.0;
        qxhost::relativeToEqu(body, r, &lat, &lng, nullptr);
        return terrainAt(api, bodyName, lat, lng);
    };
    const double h = 0.5 * kGradientChord;
    *ge = (height(east, h) - height(east, -h)) / kGradientChord;
    *gn = (height(north, h) - height(north, -h)) / kGradientChord;
}

// A vessel that did not move gets the steepest way where it is at least this
// steep and the west-east line would show less than this part of its gradient.
constexpr double kSteepestFrom = 1.0;     // degrees
constexpr double kWestEastShare = 0.7;

// The profile line: through the vessel's final place, along its way over the
// ground, long enough to show the track; for a vessel that did not move, west
// to east or the steepest way (see run_result.h).
void profile(VesselResult* v, OBJHANDLE body, double radius, const qxtTerrainApi& api, const std::string& bodyName) {
    if (v->track.empty()) return;
    const TrackSample& a = v->track.front();
    const TrackSample& b = v->track.back();
    const VECTOR3 p = direction(qxhost::equToRelative(body, b.lat * kDeg, b.lng * kDeg, 1.0));
    const VECTOR3 q = direction(qxhost::equToRelative(body, a.lat * kDeg, a.lng * kDeg, 1.0));
    VECTOR3 east, north, up;
    localFrame(body, b.lat * kDeg, b.lng * kDeg, &east, &north, &up);
    VECTOR3 t = sub(q, scale(p, dot(q, p)));
    if (std::sqrt(dot(t, t)) * radius > 1.0) {
        // Along the way it came, pointing forward: the start lies at negative distances.
        t = scale(direction(t), -1.0);
        v->profileWay = VesselResult::kAlongTheWay;
    } else {
        t = east;
        v->profileWay = VesselResult::kWestToEast;
        double ge = 0.0, gn = 0.0;
        gradientAt(body, radius, p, east, north, api, bodyName, &ge, &gn);
        const double g = std::sqrt(ge * ge + gn * gn);
        if (std::isfinite(g) && std::atan(g) >= kSteepestFrom * kDeg && std::fabs(ge) < kWestEastShare * g) {
            t = direction(add(scale(east, -ge / g), scale(north, -gn / g)));
            v->profileWay = VesselResult::kSteepest;
            v->profileSlope = std::atan(g) / kDeg;
        }
    }
    double azimuth = std::atan2(dot(t, east), dot(t, north)) / kDeg;
    if (azimuth < 0.0) azimuth += 360.0;
    v->profileAzimuth = azimuth >= 360.0 ? 0.0 : azimuth;
    double extent = 0.0;
    for (const TrackSample& s : v->track) {
        const VECTOR3 r = direction(qxhost::equToRelative(body, s.lat * kDeg, s.lng * kDeg, 1.0));
        const double along = std::atan2(dot(r, t), dot(r, p)) * radius;
        v->trackAlong.push_back(along);
        extent = std::max(extent, std::fabs(along));
    }
    const double half = std::max(1500.0, 1.4 * extent);
    const int n = 240;
    for (int i = 0; i <= n; ++i) {
        const double s = -half + 2.0 * half * i / n;
        const VECTOR3 r = add(scale(p, std::cos(s / radius)), scale(t, std::sin(s / radius)));
        double lat = 0.0, lng = 0.0;
        qxhost::relativeToEqu(body, r, &lat, &lng, nullptr);
        v->profile.push_back({s, terrainAt(api, bodyName, lat, lng)});
    }
}

void finishVessel(VesselResult* v, const VesselRun& run, const qxtTerrainApi& api, const qxtTerrainApi2* api2) {
    const TrackSample end = sample(run, api, api2);
    v->t = end.t;
    v->alt = end.alt;
    v->atl = end.atl;
    v->clearance = end.clearance;
    v->slope = end.slope;
    v->size = end.size;
    v->landed = end.landed;
    v->updates = run.updates;
    v->pushes = run.pushes;
    const VECTOR3 bodyPos = [&] {
        VECTOR3 g;
        oapiGetGlobalPos(run.body, &g);
        return g;
    }();
    for (int k = 0; k < 3; ++k) {
        v->applied[k] = run.applied[k];
        const VECTOR3 g = qxhost::vesselLocal2Global(run.handle, v->base[k]);
        double lat = 0.0, lng = 0.0;
        qxhost::relativeToEqu(run.body, sub(g, bodyPos), &lat, &lng, nullptr);
        v->pointLat[k] = lat / kDeg;
        v->pointLng[k] = lng / kDeg;
        v->pointHeight[k] = terrainAt(api, run.bodyName, lat, lng);
    }
    profile(v, run.body, run.radius, api, run.bodyName);
}

// On a terminal one line rewritten in place; elsewhere (logs, CI) a line at
// every quarter of the run.
void showProgress(ProgressOut& out, int done, int total, const std::string& name, OBJHANDLE vessel) {
    if (out.file == nullptr) return;
    const bool last = done == total;
    const int quarter = static_cast<int>((4LL * done) / total);
    if (!out.terminal && quarter == out.quarter) return;
    out.quarter = quarter;
    double alt = 0.0;
    oapiGetAltitude(vessel, &alt);
    std::fprintf(out.file, "%s  step %d/%d  t = %.1f s  %s at %.1f m%s", out.terminal ? "\r" : "", done, total,
                 qxhost::simTime(), name.c_str(), alt, out.terminal && !last ? "   " : "\n");
    std::fflush(out.file);
}

// Keeps the working directory of the caller whatever way the run ends.
struct WorkingDirectory {
    fs::path saved;
    bool changed = false;
    ~WorkingDirectory() {
        std::error_code ec;
        if (changed) fs::current_path(saved, ec);
    }
};

// What the stages of a run hand on to each other.
struct Run {
    Run(const Scenario& scenario, const RunOptions& options) : sc(scenario), opt(options) {}

    const Scenario& sc;
    const RunOptions& opt;
    std::vector<OBJHANDLE> bodies;  // per body of the scenario
    std::vector<VesselRun> runs;    // per vessel of the scenario
    size_t focusBody = 0;           // the focus vessel's body, an index into sc.bodies
    int camIndex = 0;               // the vessel the camera looks at
    qxtTerrainApi api{};
    qxtTerrainApi2 second{};
    const qxtTerrainApi2* api2 = nullptr;  // null where the module lacks the second set
    RunHostTerrain hostTerrain;             // the host's own terrain, while the run lasts
    HMODULE demModule = nullptr;            // the DEM provider, bound for its status
    DemStatusFn demStatus = nullptr;
    RunResult result;
    ~Run() {
        if (demModule) FreeLibrary(demModule);
    }
};

// The figures of the run that the scenario and the world give before it.
void describeRun(Run& run) {
    const Scenario& sc = run.sc;
    const BodySpec& focusBody = sc.bodies[run.focusBody];
    RunResult& r = run.result;
    r.name = sc.name;
    r.source = sc.source;
    r.terrain = run.opt.terrain;
    if (sc.terrainKind == TerrainKind::Dem) {
        r.terrainName = "DEM terrain";
        for (size_t i = 0; i < sc.demPacks.size(); ++i) {
            r.terrainName += (i == 0 ? " (" : ", ") + fs::path(sc.demPacks[i].pack).filename().string();
        }
        if (!sc.demPacks.empty()) r.terrainName += ")";
    }
    r.bodyName = focusBody.name;
    r.radius = focusBody.radius;
    r.steps = sc.steps;
    r.dt = sc.dt;
    r.cameraTarget = sc.vessels[static_cast<size_t>(run.camIndex)].name;
    r.cameraStart = qxhost::camera().distance;
    for (size_t i = 0; i < sc.vessels.size(); ++i) {
        VesselResult v;
        v.name = sc.vessels[i].name;
        v.contact = sc.vessels[i].contact;
        v.cogelev = sc.vessels[i].cogelev;
        for (int k = 0; k < 3; ++k) v.base[k] = sc.vessels[i].touchdown[k];
        r.vessels.push_back(v);
    }
}

// World: the host stand-in afresh with the scenario's bodies and vessels,
// its focus and its camera.
bool buildWorld(Run& run, std::string* error) {
    const Scenario& sc = run.sc;
    qxhost::reset();
    qxhost::setContactModel(sc.ground == GroundModel::Springs   ? qxhost::ContactModel::Springs
                            : sc.ground == GroundModel::Dynamic ? qxhost::ContactModel::Dynamic
                                                                : qxhost::ContactModel::Square);
    qxhost::setVertexCalls(sc.vertexCalls);
    for (const BodySpec& b : sc.bodies) {
        qxhost::BodyDesc d = qxhost::makeBodyDesc(b.name.c_str(), b.radius, 0.0);
        d.gm = b.gm;
        d.obliquity = b.obliquity * kDeg;
        d.rotationRate = b.rotationPeriod != 0.0 ? 2.0 * kPi / b.rotationPeriod : 0.0;
        // Far apart, so that no body's vessels come near another body.
        d.gpos = {1e10 * static_cast<double>(run.bodies.size()), 0.0, 0.0};
        if (b.positionGiven) d.gpos = b.gpos;
        const OBJHANDLE h = qxhost::addBody(d);
        if (h == nullptr) {
            *error = sc.source + ":" + std::to_string(b.line) + ": the host refused body '" + b.name + "'";
            return false;
        }
        run.bodies.push_back(h);
    }
    // The host's own terrain holds landed vessels from the start.
    const size_t hostTerrainBody = static_cast<size_t>(sc.vessels[static_cast<size_t>(sc.focus)].body);
    if (!run.hostTerrain.make(sc, hostTerrainBody, run.bodies[hostTerrainBody], error)) return false;
    run.hostTerrain.install();
    if (!addVessels(sc, run.bodies, &run.runs, error)) return false;
    qxhost::setFocus(run.runs[static_cast<size_t>(sc.focus)].handle);
    run.camIndex = sc.cameraTarget >= 0 ? sc.cameraTarget : sc.focus;
    qxhost::setCameraTarget(run.runs[static_cast<size_t>(run.camIndex)].handle, sc.cameraDistance);
    run.focusBody = static_cast<size_t>(sc.vessels[static_cast<size_t>(sc.focus)].body);
    describeRun(run);
    return true;
}

// Run folder: laid out as the host's working directory, with the focus
// body's radius and axes for the provider, and entered.
bool enterRunFolder(Run& run, WorkingDirectory* wd, std::string* error) {
    const RunOptions& opt = run.opt;
    // The provider is told the body's axes in the global frame, rows x, y, z.
    double axes[9];
    const OBJHANDLE fb = run.bodies[run.focusBody];
    const VECTOR3 ax[3] = {direction(qxhost::equToRelative(fb, 0.0, 0.0, 1.0)),
                           direction(qxhost::equToRelative(fb, 0.0, kPi / 2, 1.0)),
                           direction(qxhost::equToRelative(fb, kPi / 2, 0.0, 1.0))};
    for (int i = 0; i < 3; ++i) {
        axes[3 * i] = ax[i].x;
        axes[3 * i + 1] = ax[i].y;
        axes[3 * i + 2] = ax[i].z;
    }
    const double radius = run.sc.bodies[run.focusBody].radius;
    if (!prepareRunTree(opt.stageDir, opt.treeDir, run.sc, opt.terrain, radius, axes, error)) return false;

    std::error_code ec;
    wd->saved = fs::current_path(ec);
    fs::current_path(opt.treeDir, ec);
    if (ec) {
        *error = "cannot enter the run folder " + opt.treeDir + ": " + ec.message();
        return false;
    }
    wd->changed = true;
    return true;
}

// Load: Quarrix-core through the host's plug-in loader, which must report
// nothing at its start.
bool loadCore(const Run& run, std::string* error) {
    qxhost::clearRecordedCalls();
    const int plugin = qxhost::loadPlugin("modules\\plugin\\Quarrix-core.dll");
    if (plugin < 0) {
        *error = "the host could not load modules\\plugin\\Quarrix-core.dll from " + run.opt.treeDir;
        return false;
    }
    for (const qxhost::HostCall& c : qxhost::recordedCalls(qxhost::CallKind::MessageBox)) {
        *error = std::string("Quarrix-core reported at start: ") + c.text;
        qxhost::unloadAllPlugins();
        return false;
    }
    return true;
}

// Bind: the terrain API, bound as any other add-on binds it, from the module
// the plug-in loaded; then contact switched off where the scenario says.
bool bindTerrainApi(Run& run, std::string* error) {
    const Scenario& sc = run.sc;
    if (!qxtBindTerrainApi(&run.api)) {
        *error = "the terrain API is not there: modules\\collision.dll is not loaded or lacks one of its exports";
        return false;
    }
    if (run.opt.terrain && sc.terrainKind == TerrainKind::Dem &&
        !demProviderServes(&run.demModule, &run.demStatus, error))
        return false;
    // The second set where the module has it; the figures it gives are left
    // blank otherwise.
    run.api2 = qxtBindTerrainApi2(&run.second) ? &run.second : nullptr;
    for (size_t i = 0; i < run.runs.size(); ++i) {
        if (!sc.vessels[i].contact) run.api.VSDisableCollisions(run.runs[i].handle);
    }
    qxhost::clearRecordedCalls();
    return true;
}

// Whether the DEM provider has read every tile it was asked for so far;
// else its reason, met `when`.
bool demServedWhole(const Run& run, const std::string& when, std::string* error) {
    if (!run.demStatus) return true;
    const std::string text = demStatusText(run.demStatus);
    if (text.empty()) return true;
    *error = "the DEM provider could not read its terrain " + when + ": " + text;
    return false;
}

// Step: every step of the scenario, its lifts first, a track sample every
// few steps and at the first and last, and the progress line. A pack whose
// tile the DEM provider could not read stops the run with its reason: the
// vessels over it would rest on the plain sphere.
bool stepWorld(Run& run, std::string* error) {
    const Scenario& sc = run.sc;
    std::vector<VesselRun>& runs = run.runs;
    // Long runs keep at most kMaxSamples samples per vessel.
    const int every = std::max(sc.record > 0 ? sc.record : sc.steps / 300, (sc.steps + kMaxSamples - 1) / kMaxSamples);
    const int progressEvery = std::max(1, sc.steps / 100);
    ProgressOut progress;
    progress.file = run.opt.progress;
    progress.terminal = run.opt.progress != nullptr && isTerminal(run.opt.progress);
    const std::string focusName = sc.vessels[static_cast<size_t>(sc.focus)].name;
    const OBJHANDLE focus = runs[static_cast<size_t>(sc.focus)].handle;
    for (int step = 0; step < sc.steps; ++step) {
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::vector<LiftEvent>& lifts = sc.vessels[i].lifts;
            while (runs[i].lift < lifts.size() && lifts[runs[i].lift].step == step) {
                lift(runs[i], lifts[runs[i].lift].height);
                ++runs[i].lift;
            }
        }
        qxhost::runStep(sc.dt);
        if (!demServedWhole(run, "at step " + std::to_string(step + 1), error)) return false;
        readRecord(&runs);
        if ((step + 1) % every == 0 || step == 0 || step + 1 == sc.steps) {
            for (size_t i = 0; i < runs.size(); ++i) {
                run.result.vessels[i].track.push_back(sample(runs[i], run.api, run.api2));
            }
        }
        if ((step + 1) % progressEvery == 0 || step + 1 == sc.steps) {
            showProgress(progress, step + 1, sc.steps, focusName, focus);
        }
    }
    return true;
}

// Sample: each vessel's figures at the end of the run, and the camera's.
// The profiles and point heights ask the provider for places no step did,
// so a tile it cannot read may first show here: no tables from the sphere.
bool sampleEnd(Run& run, std::string* error) {
    for (size_t i = 0; i < run.runs.size(); ++i) {
        finishVessel(&run.result.vessels[i], run.runs[i], run.api, run.api2);
    }
    run.result.cameraEnd = qxhost::camera().distance;
    return demServedWhole(run, "after the last step, for the results", error);
}

}  // namespace

bool runScenario(const Scenario& sc, const RunOptions& opt, RunResult* out, std::string* error) {
    Run run(sc, opt);
    if (!buildWorld(run, error)) return false;
    WorkingDirectory wd;
    if (!enterRunFolder(run, &wd, error)) return false;
    if (!loadCore(run, error)) return false;
    if (!bindTerrainApi(run, error)) {
        qxhost::unloadAllPlugins();
        return false;
    }
    if (!stepWorld(run, error)) {
        qxhost::unloadAllPlugins();
        return false;
    }
    if (!sampleEnd(run, error)) {
        qxhost::unloadAllPlugins();
        return false;
    }
    qxhost::unloadAllPlugins();
    *out = run.result;
    return true;
}
