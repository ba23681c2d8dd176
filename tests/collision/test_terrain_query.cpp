// The terrain API's later calls over terrain whose answers are known: rays
// against level and tilted planes, batch probes against single ones, the
// ground's velocity on a turning body, bodies found through the host, and
// the version of the records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "collision_exports.h"
#include "fake_bridge.h"
#include "plane_terrain.h"
#include "quarrix/math_constants.h"
#include "qxvar.h"
#include "registry.h"
#include "terrain_query_world.h"

using qxfake::FakeBridge;
using namespace planeterrain;

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

VECTOR3 vec(V a) { return {a.x, a.y, a.z}; }

// Where the ray o + t d meets the plane.
double planecrossing(const Plane& p, V o, V d) { return (p.offset - dot(p.normal, o)) / dot(p.normal, d); }

double nodata(const VECTOR3&, void*) { return kNaN; }

class TerrainQuery : public TerrainQueryWorld {
protected:
    Plane plane{};

    void SetUp() override {
        plane = tiltedplane(0.1, 0.2, 45.6, 0.0, 0.0);
        start(planedistance, &plane);
    }
};

// ---- rays -------------------------------------------------------------------

struct RayCase {
    const char* name;
    double tilt, az;     // the plane's, degrees
    double h;            // its height at the ray's foot
    double elevation;    // the ray's angle below the horizontal, degrees, pointing north
    double start;        // the origin's altitude
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const RayCase kRays[] = {
    {"StraightDownOnLevelGround", 0.0, 0.0, 45.6, 90.0, 1000.0},
    {"StraightDownFromFarUp", 0.0, 0.0, -120.0, 90.0, 200000.0},
    {"SlantOntoA40DegreeSlope", 40.0, 90.0, 10.0, 30.0, 300.0},
    {"GrazingUpASlopeOf60Degrees", 60.0, 180.0, 0.0, 0.0, 20.0},
    {"ShallowOverLevelGround", 0.0, 0.0, 0.0, 3.0, 50.0},
};

class RayCases : public TerrainQuery, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, HitsThePlaneWhereItLiesToTheStatedAccuracy) {
    const RayCase& c = GetParam();
    const double lat = 0.1, lng = 0.2;
    plane = tiltedplane(lat, lng, c.h, c.tilt * kDeg, c.az * kDeg);
    const Frame f = frameat(lat, lng);
    const V o = (kMoon + c.start) * f.up;
    const double e = c.elevation * kDeg;
    const V d = std::cos(e) * f.north + (-std::sin(e)) * f.up;
    const double want = planecrossing(plane, o, d);
    ASSERT_GT(want, 0.0);

    VSRayHit r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(5.0 * d), 2.0 * want + 100.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, want, 0.01) << "to a hundredth of a metre along the ray";
    EXPECT_NEAR(r.x, o.x + want * d.x, 0.02);
    EXPECT_NEAR(r.z, o.z + want * d.z, 0.02);
    EXPECT_NEAR(r.dx, d.x, 1e-15) << "the direction as a unit vector";
    EXPECT_EQ(r.ox, o.x);
    EXPECT_EQ(r.hasnormal, 1);
    EXPECT_NEAR(r.nx, plane.normal.x, 1e-7);
    EXPECT_NEAR(r.ny, plane.normal.y, 1e-7);
    EXPECT_NEAR(r.nz, plane.normal.z, 1e-7);
    // The slope against the up of the hit, which lies a little way off.
    const V up = unit({r.x, r.y, r.z});
    EXPECT_NEAR(r.slope, std::acos(std::fmin(1.0, dot(plane.normal, up))), 1e-6);
    EXPECT_EQ(r.nodata, 0);
    EXPECT_GT(r.samples, 1);
    EXPECT_LE(r.samples, 4096 + 2 + 60) << "the cost bound";
    EXPECT_LE(static_cast<uint64_t>(r.samples) + 5, fb.heightcalls) << "each sample and the normal asked";
}

INSTANTIATE_TEST_SUITE_P(Cases, RayCases, ::testing::ValuesIn(kRays),
                         [](const ::testing::TestParamInfo<RayCase>& i) { return std::string(i.param.name); });

TEST_F(TerrainQuery, ARayThatMissesEndsAtItsLength) {
    const Frame f = frameat(0.1, 0.2);
    const V o = (kMoon + 1000.0) * f.up;
    VSRayHit r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(f.up), 5000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.distance, 5000.0);
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), kMoon + 6000.0, 1e-6);
    EXPECT_EQ(r.hasnormal, 0);
    EXPECT_EQ(r.height, 0.0);
    // Short of the ground.
    r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(-1.0 * f.up), 900.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 0);
    // From under the ground: a hit where it starts.
    r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(kMoon * f.up), vec(f.north), 10.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_EQ(r.distance, 0.0);
}

TEST_F(TerrainQuery, ALongGrazingRayStaysWithinItsCostBound) {
    // 1 m over a level plane for 100 km: every step is the shortest.
    const Frame f = frameat(0.1, 0.2);
    const V o = (kMoon + 46.6) * f.up;
    VSRayHit r = blank<VSRayHit>();
    fb.clearcalls();
    ASSERT_EQ(VSCastTerrainRay("Moon", vec(o), vec(f.east), 100000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 0) << "along the plane, 1 m above it";
    EXPECT_GE(r.samples, 4000) << "every step the shortest, the length over 4096";
    EXPECT_LE(r.samples, 4096 + 2 + 60);
    EXPECT_LE(fb.heightcalls, 4096u + 2 + 60 + 5);
    EXPECT_EQ(fb.maxaltcalls, 1u) << "the limit asked once";
}

TEST_F(TerrainQuery, ARayFromAVesselStartsAtItsCentreOfGravityAlongItsOwnAxes) {
    // The fake's vessels are upright: their -y points to the body's centre.
    VSRayHit r = blank<VSRayHit>();
    const VECTOR3 down{0.0, -1.0, 0.0};
    ASSERT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), down, 5000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 1000.0 - 45.6, 0.01);
    EXPECT_NEAR(r.height, 45.6, 1e-6);
    EXPECT_NEAR(r.lat, 0.1, 1e-9);
    EXPECT_NEAR(r.lng, 0.2, 1e-9);
    const Frame f = frameat(0.1, 0.2);
    EXPECT_NEAR(r.dx, -f.up.x, 1e-12);
    EXPECT_NEAR(r.dz, -f.up.z, 1e-12);
    // Its +x is east: a ray east along the ground finds nothing within 1 km.
    r = blank<VSRayHit>();
    ASSERT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), VECTOR3{1.0, 0.0, 0.0}, 1000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 0);
    EXPECT_NEAR(r.dx, f.east.x, 1e-12);
    // A vessel the host does not have.
    r = blank<VSRayHit>();
    EXPECT_EQ(VSCastTerrainRayFromVessel(nullptr, down, 10.0, &r), VS_UNKNOWN_VESSEL);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.samples, 0);
}

// A table without one of the host functions the ray from a vessel needs:
// the vessel cannot be placed, and nothing is called through the gap.
struct MissingSlot {
    const char* name;
    std::size_t offset;
};

void PrintTo(const MissingSlot& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const MissingSlot kRayVesselSlots[] = {
    {"VesselInterface", offsetof(BridgeTable, oapiGetVesselInterface)},
    {"SurfaceRef", offsetof(BridgeTable, vesselGetSurfaceRef)},
    {"ObjectName", offsetof(BridgeTable, oapiGetObjectName)},
    {"EquPos", offsetof(BridgeTable, oapiGetEquPos)},
    {"BodyAxes", offsetof(BridgeTable, vesselGetBodyAxes)},
};

class RayVesselSlots : public TerrainQuery, public ::testing::WithParamInterface<MissingSlot> {};

TEST_P(RayVesselSlots, WithoutTheSlotTheVesselIsUnknown) {
    void** slot = reinterpret_cast<void**>(reinterpret_cast<unsigned char*>(&qxvar.oapi) + GetParam().offset);
    void* kept = *slot;
    *slot = nullptr;
    VSRayHit r = blank<VSRayHit>();
    fb.clearcalls();
    EXPECT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), VECTOR3{0.0, -1.0, 0.0}, 5000.0, &r), VS_UNKNOWN_VESSEL);
    *slot = kept;
    EXPECT_EQ(fb.totalslotcalls(), 0u) << fb.callsummary();
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.samples, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RayVesselSlots, ::testing::ValuesIn(kRayVesselSlots),
                         [](const ::testing::TestParamInfo<MissingSlot>& i) { return std::string(i.param.name); });

struct RayRefusal {
    const char* name;
    const char* body;
    VECTOR3 dir;
    double length;
    int32_t result;
};

void PrintTo(const RayRefusal& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const RayRefusal kRayRefusals[] = {
    {"ZeroDirection", "Moon", {0, 0, 0}, 10.0, VS_BAD_ARGUMENT},
    {"DirectionNaN", "Moon", {kNaN, 0, 1}, 10.0, VS_BAD_ARGUMENT},
    {"LengthZero", "Moon", {0, 0, 1}, 0.0, VS_BAD_ARGUMENT},
    {"LengthNegative", "Moon", {0, 0, 1}, -5.0, VS_BAD_ARGUMENT},
    {"LengthHuge", "Moon", {0, 0, 1}, 1e300, VS_BAD_ARGUMENT},
    {"LengthInfinite", "Moon", {0, 0, 1}, std::numeric_limits<double>::infinity(), VS_BAD_ARGUMENT},
    {"UnknownBody", "Venus", {0, 0, 1}, 10.0, VS_UNKNOWN_BODY},
    {"LetterCase", "moon", {0, 0, 1}, 10.0, VS_UNKNOWN_BODY},
    {"NullBody", nullptr, {0, 0, 1}, 10.0, VS_UNKNOWN_BODY},
};

class RayRefusals : public TerrainQuery, public ::testing::WithParamInterface<RayRefusal> {};

TEST_P(RayRefusals, RefusedWithTheFallbackRecord) {
    const RayRefusal& c = GetParam();
    VSRayHit r = blank<VSRayHit>();
    fb.clearcalls();
    EXPECT_EQ(VSCastTerrainRay(c.body, VECTOR3{kMoon, 0, 0}, c.dir, c.length, &r), c.result);
    EXPECT_EQ(r.size, sizeof r);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.samples, 0);
    EXPECT_EQ(r.distance, 0.0);
    EXPECT_EQ(fb.heightcalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RayRefusals, ::testing::ValuesIn(kRayRefusals),
                         [](const ::testing::TestParamInfo<RayRefusal>& i) { return std::string(i.param.name); });

TEST_F(TerrainQuery, RaysWithoutTerrainDataOrBeforeTheStart) {
    const Frame f = frameat(0.1, 0.2);
    VSRayHit r = blank<VSRayHit>();
    fb.setprovider(nodata, nullptr);
    // The ground is the mean radius there, as the contact solver takes it.
    EXPECT_EQ(VSCastTerrainRay("Moon", vec((kMoon + 100.0) * f.up), vec(-1.0 * f.up), 200.0, &r), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 100.0, 0.01);
    EXPECT_EQ(r.height, 0.0);
    EXPECT_EQ(r.hasnormal, 0);
    EXPECT_EQ(r.nodata, r.samples);
    fb.clearprovider();
    const uint64_t asked = fb.heightcalls;
    r = blank<VSRayHit>();
    EXPECT_EQ(VSCastTerrainRay("Moon", vec((kMoon + 100.0) * f.up), vec(-1.0 * f.up), 200.0, &r), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 100.0, 0.01);
    EXPECT_EQ(r.nodata, r.samples);
    EXPECT_EQ(fb.heightcalls, asked) << "no provider to ask";
    EXPECT_EQ(VSCastTerrainRay("Moon", vec(f.up), vec(f.up), 1.0, nullptr), VS_NULL_POINTER);
    r.size = sizeof r - 1;
    EXPECT_EQ(VSCastTerrainRay("Moon", vec(f.up), vec(f.up), 1.0, &r), VS_BAD_SIZE);
    qxvar.readymark.clear();
    r.size = sizeof r;
    EXPECT_EQ(VSCastTerrainRay("Moon", vec(f.up), vec(f.up), 1.0, &r), VS_NOT_STARTED);
    EXPECT_EQ(VSCastTerrainRayFromVessel(fb.handle(lander), vec(f.up), 1.0, &r), VS_NOT_STARTED);
    qxvar.readymark = kReadyMark;
}

// ---- batches ----------------------------------------------------------------

TEST_F(TerrainQuery, ABatchGivesWhatSingleProbesGiveForFewerQuestions) {
    plane = tiltedplane(0.1, 0.2, 45.6, 12.0 * kDeg, 30.0 * kDeg);
    std::vector<double> latlng;
    for (int k = 0; k < 16; ++k) {
        latlng.push_back(0.1 + (k % 4) * 1e-5);
        latlng.push_back(0.2 + (k / 4) * 1e-5);
    }
    std::vector<VSTerrainProbe> out(16, blank<VSTerrainProbe>());
    fb.clearcalls();
    ASSERT_EQ(VSProbeTerrainBatch("Moon", latlng.data(), 16, 0, out.data()), VS_OK);
    const uint64_t batchcalls = fb.heightcalls + fb.maxaltcalls;
    fb.clearcalls();
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        VSTerrainProbe one = blank<VSTerrainProbe>();
        ASSERT_EQ(VSProbeTerrain("Moon", latlng[2 * k], latlng[2 * k + 1], &one), VS_OK);
        EXPECT_EQ(out[k].size, sizeof(VSTerrainProbe)) << "each record takes the first one's size";
        EXPECT_EQ(out[k].hasdata, 1);
        EXPECT_EQ(out[k].hasslope, 1);
        EXPECT_EQ(out[k].height, one.height);
        EXPECT_EQ(out[k].gridheight, one.gridheight);
        EXPECT_EQ(out[k].slope, one.slope);
        EXPECT_EQ(out[k].north, one.north);
        EXPECT_EQ(out[k].nx, one.nx);
        EXPECT_EQ(out[k].downhill, one.downhill);
        EXPECT_EQ(out[k].maxalt, one.maxalt);
        EXPECT_EQ(out[k].spacing, 1.0);
    }
    const uint64_t singlecalls = fb.heightcalls + fb.maxaltcalls;
    EXPECT_EQ(batchcalls, 16u * 5 + 1);
    EXPECT_LT(batchcalls * 3, singlecalls * 2) << "at most two thirds of the single probes' provider questions";

    // Heights only: one question a point.
    std::vector<VSTerrainProbe> heights(16, blank<VSTerrainProbe>());
    fb.clearcalls();
    ASSERT_EQ(VSProbeTerrainBatch("Moon", latlng.data(), 16, kBatchHeightsOnly, heights.data()), VS_OK);
    EXPECT_EQ(fb.heightcalls, 16u);
    EXPECT_EQ(heights[5].height, out[5].height);
    EXPECT_EQ(heights[5].hasslope, 0);
    EXPECT_EQ(heights[5].up, 1.0);
}

TEST_F(TerrainQuery, ABatchOfLargerRecordsKeepsTheirTails) {
    struct Bigger {
        VSTerrainProbe p;
        double tail;
    };
    Bigger b[3];
    std::memset(b, 0x5a, sizeof b);
    b[0].p.size = sizeof(Bigger);
    const double latlng[6] = {0.1, 0.2, 0.1001, 0.2, 0.1, 0.2001};
    ASSERT_EQ(VSProbeTerrainBatch("Moon", latlng, 3, 0, &b[0].p), VS_OK);
    for (const Bigger& x : b) {
        EXPECT_EQ(x.p.size, sizeof(Bigger));
        EXPECT_EQ(x.p.hasdata, 1);
        uint64_t bits = 0;
        std::memcpy(&bits, &x.tail, sizeof bits);
        EXPECT_EQ(bits, 0x5a5a5a5a5a5a5a5aull) << "past the record: untouched";
    }
}

TEST_F(TerrainQuery, BatchRefusalsAndMissingData) {
    const double good[4] = {0.1, 0.2, 0.1, 0.2};
    const double bad[4] = {0.1, 0.2, 1.7, 0.2};
    VSTerrainProbe out[2];
    auto reset = [&out] {
        std::memset(out, 0x5a, sizeof out);
        out[0].size = sizeof out[0];
    };
    reset();
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 0, 0, nullptr), VS_OK) << "nothing to do";
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, -1, 0, out), VS_BAD_ARGUMENT);
    EXPECT_EQ(VSProbeTerrainBatch("Moon", nullptr, 2, 0, out), VS_NULL_POINTER);
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, nullptr), VS_NULL_POINTER);
    EXPECT_EQ(out[0].hasdata, 0x5a5a5a5a);
    out[0].size = offsetof(VSTerrainProbe, nx) - 1;
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, out), VS_BAD_SIZE);
    EXPECT_EQ(out[1].hasdata, 0x5a5a5a5a) << "nothing written";
    out[0].size = sizeof out[0] + 4;
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, out), VS_BAD_SIZE) << "records a part of a double apart";
    out[0].size = 2048;
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, out), VS_BAD_SIZE) << "past the largest record";
    EXPECT_EQ(out[1].hasdata, 0x5a5a5a5a) << "nothing written";
    for (auto c : {std::make_pair(bad, static_cast<const char*>("Moon")), std::make_pair(good, "Venus")}) {
        reset();
        EXPECT_NE(VSProbeTerrainBatch(c.second, c.first, 2, 0, out), VS_OK);
        EXPECT_EQ(out[1].hasdata, 0) << "fallbacks in every record";
        EXPECT_EQ(out[1].up, 1.0);
    }
    reset();
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 4, out), VS_BAD_ARGUMENT) << "an unknown flag";
    reset();
    fb.setprovider(nodata, nullptr);
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, out), VS_NO_TERRAIN_DATA);
    EXPECT_EQ(out[1].hasdata, 0);
    qxvar.readymark.clear();
    EXPECT_EQ(VSProbeTerrainBatch("Moon", good, 2, 0, out), VS_NOT_STARTED);
    qxvar.readymark = kReadyMark;
}

// ---- the probe's second version ---------------------------------------------

struct DownhillCase {
    double tilt, az;  // degrees
};

TEST_F(TerrainQuery, TheProbeGivesTheNormalInTheBodyFrameAndTheDownhillAzimuth) {
    const DownhillCase cases[] = {{10.0, 0.0}, {25.0, 90.0}, {40.0, 200.0}, {5.0, 359.0}};
    for (const DownhillCase& c : cases) {
        SCOPED_TRACE(c.az);
        plane = tiltedplane(0.1, 0.2, 45.6, c.tilt * kDeg, c.az * kDeg);
        VSTerrainProbe p = blank<VSTerrainProbe>();
        ASSERT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_OK);
        EXPECT_NEAR(p.nx, plane.normal.x, 1e-8);
        EXPECT_NEAR(p.ny, plane.normal.y, 1e-8);
        EXPECT_NEAR(p.nz, plane.normal.z, 1e-8);
        const double off = std::remainder(p.downhill - c.az * kDeg, 2.0 * kPi);
        EXPECT_NEAR(off, 0.0, 1e-6) << "the plane falls away toward its azimuth";
        EXPECT_GE(p.downhill, 0.0);
        EXPECT_LT(p.downhill, 2.0 * kPi);
    }
    plane = tiltedplane(0.1, 0.2, 45.6, 0.0, 0.0);
    VSTerrainProbe p = blank<VSTerrainProbe>();
    ASSERT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_OK);
    EXPECT_EQ(p.downhill, 0.0) << "level";
    // A caller of the first version gets none of it.
    p = blank<VSTerrainProbe>();
    p.size = offsetof(VSTerrainProbe, nx);
    ASSERT_EQ(VSProbeTerrain("Moon", 0.1, 0.2, &p), VS_OK);
    uint64_t bits = 0;
    std::memcpy(&bits, &p.nx, sizeof bits);
    EXPECT_EQ(bits, 0x5a5a5a5a5a5a5a5aull);
    EXPECT_EQ(p.hasslope, 1);
}

// ---- the ground's velocity --------------------------------------------------

// Turns the fake body about its pole to angle a.
void turn(FakeBridge& fb, int body, double a) {
    qxfake::FakeObject& b = fb.obj(body);
    b.axes[0] = {std::cos(a), std::sin(a), 0.0};
    b.axes[1] = {-std::sin(a), std::cos(a), 0.0};
    b.axes[2] = {0.0, 0.0, 1.0};
}

TEST_F(TerrainQuery, TheGroundMovesEastAsTheBodyTurns) {
    const double rate = 2.6617e-6;  // the Moon's, rad/s
    VSSurfaceVelocity v = blank<VSSurfaceVelocity>();
    // Asked between steps before any rate is measured: not yet.
    EXPECT_EQ(VSGetSurfaceVelocity("Mars", 0.3, 1.0, &v), VS_NOT_CURRENT);
    EXPECT_EQ(v.east, 0.0);
    EXPECT_EQ(v.rate, 0.0);
    ASSERT_EQ(VSGetSurfaceVelocity("Moon", 0.3, 1.0, &v), VS_NOT_CURRENT);
    double t = 0.0;
    for (int k = 1; k <= 3; ++k) {
        t += 0.1;
        turn(fb, moon, rate * t);
        turn(fb, mars, -2.0 * rate * t);
        maincall(t, 0.1, 60000.0);
    }
    const double lat = 0.3;
    v = blank<VSSurfaceVelocity>();
    ASSERT_EQ(VSGetSurfaceVelocity("Moon", lat, 1.0, &v), VS_OK);
    EXPECT_NEAR(v.rate, rate, rate * 1e-6);
    EXPECT_EQ(v.hasdata, 1);
    const double r = kMoon + v.height;
    EXPECT_NEAR(v.east, rate * r * std::cos(lat), 1e-6);
    EXPECT_NEAR(v.north, 0.0, 1e-9);
    EXPECT_NEAR(v.up, 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(v.vx, v.vy), v.east, 1e-9);
    EXPECT_EQ(v.vz, 0.0);
    // A body turning the other way, with no terrain data there.
    fb.setprovider(nodata, nullptr);
    v = blank<VSSurfaceVelocity>();
    ASSERT_EQ(VSGetSurfaceVelocity("Mars", -lat, 0.0, &v), VS_NO_TERRAIN_DATA);
    EXPECT_NEAR(v.east, -2.0 * rate * 3389500.0 * std::cos(lat), 1e-5);
    EXPECT_EQ(v.hasdata, 0);
    EXPECT_EQ(v.height, 0.0);

    EXPECT_EQ(VSGetSurfaceVelocity("Moon", kNaN, 0.0, &v), VS_BAD_ARGUMENT);
    EXPECT_EQ(VSGetSurfaceVelocity("Venus", 0.0, 0.0, &v), VS_UNKNOWN_BODY);
    EXPECT_EQ(VSGetSurfaceVelocity("Moon", 0.0, 0.0, nullptr), VS_NULL_POINTER);
}

// ---- bodies through the host, and the version ---------------------------------

TEST_F(TerrainQuery, AnyBodyTheHostHasIsFoundByNameTheFirstSetKeepsItsOwn) {
    // Mars was never the focus body: the second set finds it through the
    // host, registers it with its radius and axes, and the first set does
    // not know it.
    fb.obj(mars).axes[0] = {0.0, 1.0, 0.0};
    fb.obj(mars).axes[1] = {-1.0, 0.0, 0.0};
    VSTerrainProbe p = blank<VSTerrainProbe>();
    const int32_t bodies = qxvar.BodyCount;
    fb.clearcalls();
    EXPECT_EQ(VSProbeTerrain("Mars", 0.0, 0.0, &p), VS_OK);
    EXPECT_EQ(fb.called(kSlotOapiGetGbodyByName), 1u);
    EXPECT_EQ(qxvar.BodyCount, bodies + 1);
    const int32_t j = bodyindex("Mars");
    ASSERT_GE(j, 0);
    EXPECT_EQ(qxvar.BodyRegistry[static_cast<std::size_t>(j)].radius, 3389500.0);
    EXPECT_EQ(qxvar.BodyRegistry[static_cast<std::size_t>(j)].gaxes.m12, 1.0) << "its axes from the host";
    EXPECT_EQ(VSGetAbsElvLoc("Mars", 0.0, 0.0, 0.0), 0.0) << "the first set knows the solver's bodies";
    EXPECT_EQ(VSProbeTerrain("Mars", 0.0, 0.0, &p), VS_OK);
    EXPECT_EQ(qxvar.BodyCount, bodies + 1) << "registered once";
    // Letter case counts, and a name longer than the host's can never match.
    EXPECT_EQ(VSProbeTerrain("MARS", 0.0, 0.0, &p), VS_UNKNOWN_BODY);
    const std::string longname(300, 'M');
    EXPECT_EQ(VSProbeTerrain(longname.c_str(), 0.0, 0.0, &p), VS_UNKNOWN_BODY);
    VSLandingSite s = blank<VSLandingSite>();
    EXPECT_EQ(VSCheckLandingSite("Mars", 0.0, 0.0, 100.0, 10.0, 0.3, &s), VS_OK);
    // The focus body answers before the first step.
    FakeBridge fresh;
    const int luna = fresh.addbody("Luna", kMoon);
    fresh.focus = fresh.addvessel("Early", luna);
    fresh.runinitint();
    fresh.setprovider(planedistance, &plane);
    p = blank<VSTerrainProbe>();
    EXPECT_EQ(VSProbeTerrain("Luna", 0.1, 0.2, &p), VS_OK);
    EXPECT_NEAR(p.height, 45.6, 1e-6);
}

// The classic provider is handed a direction in the global frame; like the
// real one it turns it into the body's frame by the body's axes as the host
// has them now. Axes the module holds that are zero or old give another place.
struct TurnedPlane {
    FakeBridge* fb;
    int body;
    const Plane* plane;
};

double turnedplanedistance(const VECTOR3& g, void* user) {
    const TurnedPlane& t = *static_cast<const TurnedPlane*>(user);
    const qxfake::FakeObject& b = t.fb->obj(t.body);
    const VECTOR3 p{g.x * b.axes[0].x + g.y * b.axes[0].y + g.z * b.axes[0].z,
                    g.x * b.axes[1].x + g.y * b.axes[1].y + g.z * b.axes[1].z,
                    g.x * b.axes[2].x + g.y * b.axes[2].y + g.z * b.axes[2].z};
    return planedistance(p, const_cast<Plane*>(t.plane));
}

// The height at (0.1, 0.2) by the probe, one batch point, a ray straight
// down and the landing-site check: each must find the plane 45.6 m up.
void expectplaneheight(const char* body) {
    // The first set knows the solver's bodies only, but of those the same
    // terrain as the other sets; asked first, before another set's call has
    // asked the host for the axes.
    EXPECT_NEAR(VSGetAbsElvLoc(body, 0.1, 0.2, 100.0), 45.6, 1e-6);
    VSTerrainProbe p;
    std::memset(&p, 0x5a, sizeof p);
    p.size = sizeof p;
    ASSERT_EQ(VSProbeTerrain(body, 0.1, 0.2, &p), VS_OK);
    EXPECT_EQ(p.hasdata, 1);
    EXPECT_NEAR(p.height, 45.6, 1e-6);
    VSTerrainProbe q;
    std::memset(&q, 0x5a, sizeof q);
    q.size = sizeof q;
    const double latlng[2] = {0.1, 0.2};
    ASSERT_EQ(VSProbeTerrainBatch(body, latlng, 1, 0, &q), VS_OK);
    EXPECT_NEAR(q.height, 45.6, 1e-6);
    const Frame f = frameat(0.1, 0.2);
    VSRayHit r;
    std::memset(&r, 0x5a, sizeof r);
    r.size = sizeof r;
    ASSERT_EQ(VSCastTerrainRay(body, vec((kMoon + 500.0) * f.up), vec(-1.0 * f.up), 1000.0, &r), VS_OK);
    EXPECT_EQ(r.hit, 1);
    EXPECT_NEAR(r.distance, 500.0 - 45.6, 0.01);
    VSLandingSite s;
    std::memset(&s, 0x5a, sizeof s);
    s.size = sizeof s;
    ASSERT_EQ(VSCheckLandingSite(body, 0.1, 0.2, 20.0, 10.0, 0.3, &s), VS_OK);
    EXPECT_NEAR(s.highest, 45.6, 0.01);
    EXPECT_NEAR(s.lowest, 45.6, 0.01);
}

TEST_F(TerrainQuery, AFocusBodyWhoseVesselsHaveContactOffHasTheHostsAxes) {
    FakeBridge fresh;
    const int luna = fresh.addbody("Luna", kMoon);
    turn(fresh, luna, 0.7);
    const int early = fresh.addvessel("Early", luna);
    fresh.place(early, 0.1, 0.2, 1000.0);
    fresh.focus = early;
    fresh.runinitint();
    const TurnedPlane terrain{&fresh, luna, &plane};
    fresh.setprovider(turnedplanedistance, const_cast<TurnedPlane*>(&terrain));
    VSDisableCollisions(fresh.handle(early));
    maincall(0.0, 0.1, 60000.0);
    maincall(0.1, 0.1, 60000.0);
    // The solver met the body but stepped no vessel on it: no axes of its own.
    expectplaneheight("Luna");
}

TEST_F(TerrainQuery, ABodyNoLongerSteppedIsAskedWhereItHasTurnedTo) {
    const TurnedPlane terrain{&fb, moon, &plane};
    fb.setprovider(turnedplanedistance, const_cast<TurnedPlane*>(&terrain));
    // While the solver steps a vessel on it, its axes of the step serve.
    fb.clearcalls();
    expectplaneheight("Moon");
    EXPECT_EQ(fb.called(kSlotBodyGetAxes), 0u) << "the step's axes, no question";
    // The focus goes to Mars; the Moon turns on with no step that sees it.
    const int rover = fb.addvessel("Rover", mars);
    fb.focus = rover;
    double t = 0.0;
    for (int k = 1; k <= 3; ++k) {
        turn(fb, moon, 0.1 * k);
        maincall(t += 0.1, 0.1, 60000.0);
    }
    expectplaneheight("Moon");
}

TEST_F(TerrainQuery, TheModuleGivesItsVersion) { EXPECT_EQ(VSGetTerrainApiVersion(), 3); }

}  // namespace
