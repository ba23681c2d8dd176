// A plug-in for the realhost test stage, built against the real host's SDK:
// it writes what the host did to every vessel, before and after each step,
// to realhost-log.csv in the host's working folder, for the stage's checker.
//
// Each line (header in the file): phase (pre: the state the step starts
// from, every reader consistent; post: after the host's update, where the
// global position and rotation still give the state before the step), step,
// simt, vessel, body, altitude (oapiGetAltitude), flight status, ground
// contact, longitude and latitude (degrees), the distance from the body's
// centre, the position in the body's frame, the terrain height under the
// vessel from the terrain provider (empty without one), the lowest and the
// highest of the vessel's own touchdown vertices over the ground (the ones
// it had when first seen, before Quarrix moved any; over the terrain, or
// over the mean radius without a provider), each of those vertices over the
// ground in their order (one field, ';' between), the vessel's size, and its
// touchdown vertices as they are now: count, then for each its position in
// the vessel frame, its height over the body's mean radius and the terrain
// height under it.
//
// Optional orders, one a line, in realhost-logger.cfg beside the host:
//   terrain STEP HEIGHT    before step STEP, the test provider's terrain is
//                          set to HEIGHT metres over the focus body's radius
//   drop VESSEL HEIGHT STEP [EAST NORTH]  before step STEP, VESSEL is put
//                          HEIGHT metres higher, in free flight with the
//                          velocity it had plus EAST and NORTH m/s of drift
//   drive VESSEL SPEED FROM TO  from step FROM to step TO, VESSEL's main
//                          thrusters hold SPEED m/s over the ground along
//                          its heading, as a pilot taxiing would; cut at TO
// Orders are applied before the step, where the host applies a state as set.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Orbitersdk.h"

namespace {

typedef double(__cdecl* BodyAlt)(const char*, double, double, double);
typedef double(__cdecl* AltByVec)(VECTOR3);
typedef void(__cdecl* SetAnswer)(double, double, double, double);

struct TerrainOrder {
    long step;
    double height;
};

struct DropOrder {
    std::string vessel;
    double height;
    long step;
    double east = 0, north = 0;
};

struct DriveOrder {
    std::string vessel;
    double speed;
    long from, to;
    double resistance = 0;   // m/s^2 the thrust must make up (friction), learnt as it goes
    double lastSpeed = NAN;  // along the heading, at the previous step
    double lastThrust = 0;   // m/s^2 asked at the previous step
};

struct Logger {
    FILE* out = nullptr;
    long step = 0;
    HMODULE provider = nullptr;
    bool providerLooked = false;
    std::vector<TerrainOrder> terrain;
    std::vector<DropOrder> drops;
    std::vector<DriveOrder> drives;
    std::map<std::string, std::vector<VECTOR3>> ownPoints;  // by vessel name
};

Logger logger;

template <class F>
F entry(HMODULE m, const char* name) {
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

const double kDeg = 180.0 / 3.14159265358979323846;

void readOrders() {
    FILE* f = std::fopen("realhost-logger.cfg", "r");
    if (!f) return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char name[128];
        TerrainOrder t;
        DropOrder d;
        DriveOrder r;
        if (std::sscanf(line, "terrain %ld %lf", &t.step, &t.height) == 2) {
            logger.terrain.push_back(t);
        } else if (std::sscanf(line, "drop %127s %lf %ld %lf %lf", name, &d.height, &d.step, &d.east, &d.north) >= 3) {
            d.vessel = name;
            logger.drops.push_back(d);
        } else if (std::sscanf(line, "drive %127s %lf %ld %ld", name, &r.speed, &r.from, &r.to) == 4) {
            r.vessel = name;
            logger.drives.push_back(r);
        }
    }
    std::fclose(f);
}

// The provider the collision module loaded, or the one in Modules when it has
// not (a run without Quarrix still logs the terrain it would have had);
// looked for once, as a failed load costs a search of the disk.
HMODULE provider() {
    if (!logger.providerLooked) {
        logger.provider = GetModuleHandleA("relivex.dll");
        if (!logger.provider) logger.provider = LoadLibraryA("Modules\\relivex.dll");
        logger.providerLooked = true;
    }
    return logger.provider;
}

// Terrain height over the body's mean radius under a point given in the
// body's frame; not a number without a provider.
double terrainUnder(OBJHANDLE body, const VECTOR3& pb) {
    HMODULE p = provider();
    if (!p) return NAN;
    char name[64];
    oapiGetObjectName(body, name, sizeof name);
    const double radius = oapiGetSize(body);
    // The body-aware entry takes the axes toward longitude 0, longitude 90
    // and the pole; the host's body frame has the pole along y.
    if (BodyAlt bodyalt = entry<BodyAlt>(p, "rlvbodyalt"))
        return bodyalt(name, pb.x, pb.z, pb.y) - radius;
    if (AltByVec altbyvec = entry<AltByVec>(p, "rlvgetaltbyvec")) {
        MATRIX3 rb;
        oapiGetRotationMatrix(body, &rb);
        return altbyvec(mul(rb, pb)) - radius;
    }
    return NAN;
}

void printNumber(double v) {
    if (std::isnan(v)) std::fputs(",", logger.out);
    else std::fprintf(logger.out, ",%.6f", v);
}

void logVessel(const char* phase, double simt, OBJHANDLE h) {
    VESSEL* v = oapiGetVesselInterface(h);
    OBJHANDLE body = v->GetSurfaceRef();
    if (!body) return;
    char bodyName[64];
    oapiGetObjectName(body, bodyName, sizeof bodyName);
    double alt = NAN;
    oapiGetAltitude(h, &alt);
    double lng = 0, lat = 0, rad = 0;
    v->GetEquPos(lng, lat, rad);
    MATRIX3 rb, rv;
    oapiGetRotationMatrix(body, &rb);
    v->GetRotationMatrix(rv);
    VECTOR3 rel;
    v->GetRelativePos(body, rel);
    const VECTOR3 pb = tmul(rb, rel);
    const double radius = oapiGetSize(body);
    std::fprintf(logger.out, "%s,%ld,%.6f,%s,%s,%.6f,%lu,%d,%.9f,%.9f,%.6f,%.6f,%.6f,%.6f", phase, logger.step,
                 simt, v->GetName(), bodyName, alt, static_cast<unsigned long>(v->GetFlightStatus()),
                 v->GroundContact() ? 1 : 0, lng * kDeg, lat * kDeg, rad, pb.x, pb.y, pb.z);
    printNumber(terrainUnder(body, pb));
    const DWORD n = v->GetTouchdownPointCount();
    std::vector<VECTOR3>& own = logger.ownPoints[v->GetName()];
    if (own.empty()) {
        for (DWORD i = 0; i < n; ++i) {
            TOUCHDOWNVTX t;
            if (v->GetTouchdownPoint(t, i)) own.push_back(t.pos);
        }
    }
    double low = NAN, high = NAN;
    std::vector<double> clears;
    for (const VECTOR3& p : own) {
        const VECTOR3 at = tmul(rb, rel + mul(rv, p));
        const double ground = terrainUnder(body, at);
        const double clear = length(at) - radius - (std::isnan(ground) ? 0.0 : ground);
        clears.push_back(clear);
        if (!(clear >= low)) low = clear;
        if (!(clear <= high)) high = clear;
    }
    printNumber(low);
    printNumber(high);
    std::fputc(',', logger.out);
    for (size_t i = 0; i < clears.size(); ++i) std::fprintf(logger.out, "%s%.6f", i ? ";" : "", clears[i]);
    std::fprintf(logger.out, ",%.6f,%lu", v->GetSize(), static_cast<unsigned long>(n));
    for (DWORD i = 0; i < n; ++i) {
        TOUCHDOWNVTX t;
        if (!v->GetTouchdownPoint(t, i)) {
            std::fputs(",,,,,", logger.out);
            continue;
        }
        const VECTOR3 at = tmul(rb, rel + mul(rv, t.pos));
        std::fprintf(logger.out, ",%.6f,%.6f,%.6f,%.6f", t.pos.x, t.pos.y, t.pos.z, length(at) - radius);
        printNumber(terrainUnder(body, at));
    }
    std::fputc('\n', logger.out);
}

void logAll(const char* phase, double simt) {
    if (!logger.out) return;
    const DWORD n = oapiGetVesselCount();
    for (DWORD i = 0; i < n; ++i) logVessel(phase, simt, oapiGetVesselByIndex(static_cast<int>(i)));
    std::fflush(logger.out);
}

void setTerrain(double height) {
    HMODULE p = provider();
    SetAnswer set = entry<SetAnswer>(p, "rlvtestsetanswer");
    OBJHANDLE focus = oapiGetFocusObject();
    OBJHANDLE body = focus ? oapiGetVesselInterface(focus)->GetSurfaceRef() : nullptr;
    if (set && body) set(oapiGetSize(body) + height, 0, 0, 0);
}

// Raised along the body's radial into free flight, moving as it did.
void drop(const DropOrder& d) {
    OBJHANDLE h = oapiGetVesselByName(const_cast<char*>(d.vessel.c_str()));
    if (!h) return;
    VESSEL* v = oapiGetVesselInterface(h);
    OBJHANDLE body = v->GetSurfaceRef();
    VESSELSTATUS2 vs;
    std::memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.rbody = body;
    vs.status = 0;
    v->GetRelativePos(body, vs.rpos);
    v->GetRelativeVel(body, vs.rvel);
    v->GetGlobalOrientation(vs.arot);
    vs.rpos = vs.rpos + unit(vs.rpos) * d.height;
    // The drift, from the horizon frame (x east, y up, z north) to the global one.
    VECTOR3 local, global;
    v->HorizonInvRot(_V(d.east, 0, d.north), local);
    v->GlobalRot(local, global);
    vs.rvel = vs.rvel + global;
    v->DefSetStateEx(&vs);
}

// The speed over the ground along the vessel's heading, m/s.
double speedAlongHeading(VESSEL* v) {
    VECTOR3 ground, nose;
    if (!v->GetGroundspeedVector(FRAME_HORIZON, ground)) return 0;
    v->HorizonRot(_V(0, 0, 1), nose);
    nose.y = 0;
    const double n = length(nose);
    return n > 0 ? (ground.x * nose.x + ground.z * nose.z) / n : 0;
}

// One step of a taxiing pilot: the main thrusters' level that brings the
// speed to the order's within a few seconds, with what friction takes
// learnt from how the last step's thrust changed the speed.
void driveStep(DriveOrder& d, double dt) {
    OBJHANDLE h = oapiGetVesselByName(const_cast<char*>(d.vessel.c_str()));
    if (!h) return;
    VESSEL* v = oapiGetVesselInterface(h);
    THGROUP_HANDLE main = v->GetThrusterGroupHandle(THGROUP_MAIN);
    if (!main) return;
    if (logger.step >= d.to) {
        v->SetThrusterGroupLevel(main, 0);
        return;
    }
    const double speed = speedAlongHeading(v);
    if (!std::isnan(d.lastSpeed) && dt > 0) {
        const double lost = d.lastThrust - (speed - d.lastSpeed) / dt;
        d.resistance += (lost - d.resistance) * std::min(1.0, dt / 0.5);
        d.resistance = std::max(0.0, d.resistance);
    }
    double most = 0;
    for (DWORD i = 0; i < v->GetGroupThrusterCount(main); ++i) most += v->GetThrusterMax(v->GetGroupThruster(main, i));
    const double wanted = (d.speed - speed) / std::max(2.0, 4 * dt) + d.resistance;
    const double level = most > 0 ? std::min(1.0, std::max(0.0, wanted * v->GetMass() / most)) : 0;
    v->SetThrusterGroupLevel(main, level);
    d.lastSpeed = speed;
    d.lastThrust = level * most / v->GetMass();
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE) {
    logger = Logger{};
    readOrders();
    logger.out = std::fopen("realhost-log.csv", "w");
    if (logger.out)
        std::fputs("phase,step,simt,vessel,body,alt,status,contact,lng,lat,rad,bx,by,bz,terrain,own_low,own_high,own(;),size,nvtx,"
                   "vertices(x;y;z;height;terrain)...\n",
                   logger.out);
}

DLLCLBK void ExitModule(HINSTANCE) {
    if (logger.out) std::fclose(logger.out);
    logger.out = nullptr;
}

DLLCLBK void opcPreStep(double simt, double simdt, double) {
    ++logger.step;
    for (const TerrainOrder& t : logger.terrain)
        if (t.step == logger.step) setTerrain(t.height);
    for (const DropOrder& d : logger.drops)
        if (d.step == logger.step) drop(d);
    for (DriveOrder& d : logger.drives)
        if (logger.step >= d.from && logger.step <= d.to) driveStep(d, simdt);
    logAll("pre", simt);
}

DLLCLBK void opcPostStep(double simt, double, double) { logAll("post", simt); }
