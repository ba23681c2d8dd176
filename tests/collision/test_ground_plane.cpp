// The geometry of resting a vessel on sloped ground, as plain numbers: the
// plane through the ground under the points, how far two planes lie apart,
// the turn the host makes to the points, and the points that rest the
// vessel's own points on the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ground_plane.h"
#include "quarrix/math_constants.h"

namespace {

constexpr double kRadius = 1737400.0;

VECTOR3 v3(double x, double y, double z) { return {x, y, z}; }
double dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void expectvec(const VECTOR3& got, const VECTOR3& want, double tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Ground points on the body's +z axis side, a slope of alpha rising along
// +x: the height above the mean radius is h0 + x tan(alpha).
struct Ground {
    VECTOR3 g[3];
};

Ground slopeground(double alpha, double h0) {
    Ground out;
    const double xs[3] = {0.0, -3.0, 3.0}, ys[3] = {5.0, -3.0, -3.0};
    for (int k = 0; k < 3; ++k) out.g[k] = v3(xs[k], ys[k], kRadius + h0 + xs[k] * std::tan(alpha));
    return out;
}

// ---- the plane through the ground points ------------------------------------

struct PlaneCase {
    const char* name;
    double alpha;  // slope, rising along +x
    bool reversed; // the points in the other order
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const PlaneCase kPlaneCases[] = {
    {"Level", 0.0, false},
    {"LevelPointsReversed", 0.0, true},
    {"ThirtyDegrees", kPi / 6, false},
    {"SixtyDegreesReversed", kPi / 3, true},
};

class PlaneThrough : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneThrough, IsTheGroundsPlaneOnTheSideAwayFromTheCentre) {
    const PlaneCase& c = GetParam();
    Ground gr = slopeground(c.alpha, 12.0);
    if (c.reversed) std::swap(gr.g[1], gr.g[2]);
    GroundPlane p{};
    ASSERT_TRUE(planethrough(gr.g, v3(0, 0, 1), p));
    // Points 1.7e6 m out, a few metres apart: the normal to 1e-10.
    expectvec(p.n, v3(-std::sin(c.alpha), 0, std::cos(c.alpha)), 1e-9, "normal");
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dot(p.n, gr.g[k]), p.d, 1e-6) << "point " << k << " on the plane";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneThrough, ::testing::ValuesIn(kPlaneCases),
                         [](const ::testing::TestParamInfo<PlaneCase>& i) { return std::string(i.param.name); });

TEST(PlaneThrough, PointsInALineOrNotFiniteGiveNoPlane) {
    GroundPlane p{};
    const VECTOR3 line[3] = {v3(0, 0, kRadius), v3(1, 0, kRadius), v3(2, 0, kRadius)};
    EXPECT_FALSE(planethrough(line, v3(0, 0, 1), p));
    const VECTOR3 same[3] = {v3(0, 0, kRadius), v3(0, 0, kRadius), v3(1, 1, kRadius)};
    EXPECT_FALSE(planethrough(same, v3(0, 0, 1), p));
    const VECTOR3 nan[3] = {v3(0, 0, kRadius), v3(NAN, 0, kRadius), v3(1, 1, kRadius)};
    EXPECT_FALSE(planethrough(nan, v3(0, 0, 1), p));
}

TEST(LevelPlane, StandsOnTheHighestPointSquareToTheRadial) {
    const Ground gr = slopeground(kPi / 3, 12.0);
    const double h[3] = {12.0, 12.0 - 3.0 * std::sqrt(3.0), 12.0 + 3.0 * std::sqrt(3.0)};
    const GroundPlane p = levelplane(gr.g, h, v3(0, 0, 1));
    expectvec(p.n, v3(0, 0, 1), 0.0, "square to the radial");
    EXPECT_NEAR(p.d, gr.g[2].z, 1e-9) << "through the highest point";
}

// ---- how far apart two planes lie ---------------------------------------------

struct SeparationCase {
    const char* name;
    double alpha, h0;  // the second plane; the first is level at 12 m
    double want;       // the largest difference of heights at the points
};

void PrintTo(const SeparationCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const SeparationCase kSeparationCases[] = {
    {"TheSamePlane", 0.0, 12.0, 0.0},
    {"RaisedByAGridStep", 0.0, 12.1, 0.1},
    {"LoweredByTwoSteps", 0.0, 11.8, 0.2},
    // Tilted about the front point's line: the rear points move by 3 tan a.
    {"TiltedOneDegree", kPi / 180, 12.0, 3.0 * std::tan(kPi / 180)},
    {"TiltedAndRaised", kPi / 180, 12.5, 0.5 + 3.0 * std::tan(kPi / 180)},
};

class Separation : public ::testing::TestWithParam<SeparationCase> {};

TEST_P(Separation, IsTheLargestDifferenceOfHeightsUnderThePoints) {
    const SeparationCase& c = GetParam();
    const Ground level = slopeground(0.0, 12.0), other = slopeground(c.alpha, c.h0);
    GroundPlane a{}, b{};
    ASSERT_TRUE(planethrough(level.g, v3(0, 0, 1), a));
    ASSERT_TRUE(planethrough(other.g, v3(0, 0, 1), b));
    // Radially through the points, which stand 3 m off the axis: the
    // difference along the radial is the height difference to 1e-5.
    EXPECT_NEAR(planeseparation(a, b, level.g), c.want, 1e-5);
    EXPECT_NEAR(planeseparation(b, a, level.g), c.want, 1e-5) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(Cases, Separation, ::testing::ValuesIn(kSeparationCases),
                         [](const ::testing::TestParamInfo<SeparationCase>& i) { return std::string(i.param.name); });

TEST(Separation, APlaneSquareToTheRadialIsFarApart) {
    const Ground level = slopeground(0.0, 12.0);
    GroundPlane a{};
    ASSERT_TRUE(planethrough(level.g, v3(0, 0, 1), a));
    const GroundPlane edge{v3(1, 0, 0), 0.0};
    EXPECT_FALSE(planeseparation(a, edge, level.g) <= 1e6);
}

// ---- the vessel's own plane ----------------------------------------------------

TEST(OwnNormal, IsOnTheVesselsUpSideWhateverTheOrder) {
    const VECTOR3 a[3] = {v3(0, -2, 5), v3(-3, -2, -3), v3(3, -2, -3)};
    const VECTOR3 b[3] = {v3(0, -2, 5), v3(3, -2, -3), v3(-3, -2, -3)};
    VECTOR3 n{};
    ASSERT_TRUE(ownnormal(a, n));
    expectvec(n, v3(0, 1, 0), 1e-15, "in order");
    ASSERT_TRUE(ownnormal(b, n));
    expectvec(n, v3(0, 1, 0), 1e-15, "reversed");
    const VECTOR3 line[3] = {v3(0, -2, 5), v3(0, -2, 0), v3(0, -2, -3)};
    EXPECT_FALSE(ownnormal(line, n));
}

// ---- the turn the host makes ---------------------------------------------------

struct TurnCase {
    const char* name;
    VECTOR3 ground;  // the ground's normal, vessel frame, the vessel upright
    VECTOR3 want;    // up once turned to the ground, heading kept
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << (c.name != nullptr ? c.name : "(none)"); }

const double kS = std::sin(kPi / 6), kC = std::cos(kPi / 6);
const TurnCase kTurnCases[] = {
    {"Level", {0, 1, 0}, {0, 1, 0}},
    // Rising ahead: the nose goes up, and up leans forward in its frame.
    {"RisingAhead", {0, kC, -kS}, {0, kC, kS}},
    {"FallingAhead", {0, kC, kS}, {0, kC, -kS}},
    // Rising to the right: it banks, the heading stays.
    {"RisingToTheRight", {-kS, kC, 0}, {kS, kC, 0}},
    {"SixtyDegreesToTheLeft", {std::sin(kPi / 3), std::cos(kPi / 3), 0}, {-std::sin(kPi / 3), std::cos(kPi / 3), 0}},
};

class RestingUp : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RestingUp, TiltsTheOwnPlaneOntoTheGroundAndKeepsTheHeading) {
    const TurnCase& c = GetParam();
    VECTOR3 rest{};
    ASSERT_TRUE(restingup(v3(0, 1, 0), c.ground, v3(0, 1, 0), rest));
    expectvec(rest, c.want, 1e-12, "up once turned");
    EXPECT_NEAR(dot(rest, rest), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestingUp, ::testing::ValuesIn(kTurnCases),
                         [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

// v turned by the smallest rotation that takes a to b (Rodrigues).
VECTOR3 turnedby(const VECTOR3& a, const VECTOR3& b, const VECTOR3& v) {
    const VECTOR3 k{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double s = std::sqrt(dot(k, k)), c = dot(a, b);
    if (s < 1e-15) return v;
    const VECTOR3 u{k.x / s, k.y / s, k.z / s};
    const VECTOR3 uv{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double along = dot(u, v) * (1.0 - c);
    return v3(v.x * c + uv.x * s + u.x * along, v.y * c + uv.y * s + u.y * along, v.z * c + uv.z * s + u.z * along);
}

TEST(RestingUp, AnObliqueSlopeAsTheHostTurnsTheVesselDown) {
    // Ground rising ahead and to the right, a vessel whose own plane leans
    // too; upright on its heading, the smallest rotation that takes the rest
    // normal to up must take its own plane onto the ground.
    const double a = 0.4, b = 0.3;
    VECTOR3 g{-std::sin(b), std::cos(a) * std::cos(b), -std::sin(a) * std::cos(b)};
    const double gl = std::sqrt(dot(g, g));
    g = {g.x / gl, g.y / gl, g.z / gl};
    for (const VECTOR3& own : {v3(0, 1, 0), v3(0.1, 0.99, -0.05)}) {
        const double ol = std::sqrt(dot(own, own));
        const VECTOR3 o = v3(own.x / ol, own.y / ol, own.z / ol);
        VECTOR3 rest{};
        ASSERT_TRUE(restingup(o, g, v3(0, 1, 0), rest));
        EXPECT_NEAR(dot(rest, rest), 1.0, 1e-12);
        expectvec(turnedby(rest, v3(0, 1, 0), o), g, 1e-12, "own up onto the ground's normal");
    }
}

TEST(RestingUp, NoTurnWhereTheHeadingIsUndefined) {
    VECTOR3 rest{};
    EXPECT_FALSE(restingup(v3(0, 1, 0), v3(0, 0, 1), v3(0, 0, 1), rest)) << "+z straight up";
    EXPECT_FALSE(restingup(v3(0, 1, 0), v3(0, 1, 0), v3(NAN, 1, 0), rest));
}

// ---- where the vessel rests -----------------------------------------------------

TEST(RestAltitude, IsTheGroundUnderTheVesselPlusItsOwnHeightAlongTheSlope) {
    for (double alpha : {0.0, kPi / 6, kPi / 3}) {
        const Ground gr = slopeground(alpha, 12.0);
        GroundPlane p{};
        ASSERT_TRUE(planethrough(gr.g, v3(0, 0, 1), p));
        // The vessel's radial is the +z axis: the ground is 12 m up there.
        EXPECT_NEAR(restaltitude(p, v3(0, 0, 1), kRadius, 2.0), 12.0 + 2.0 / std::cos(alpha), 1e-6) << alpha;
    }
    const GroundPlane edge{v3(1, 0, 0), 0.0};
    EXPECT_TRUE(std::isnan(restaltitude(edge, v3(0, 0, 1), kRadius, 2.0))) << "the plane never crosses the radial";
}

TEST(RestPoints, LieInThePlaneStraightBelowTheOwnPoints) {
    const VECTOR3 base[3] = {v3(0, -2, 5), v3(-3, -2, -3), v3(3, -2, -3)};
    const VECTOR3 rest = v3(kS, kC, 0);
    VECTOR3 p[3];
    restpoints(base, rest, 14.0, p);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dot(rest, p[k]), -14.0, 1e-12) << "the host rests the origin 14 m up";
        const VECTOR3 d{base[k].x - p[k].x, base[k].y - p[k].y, base[k].z - p[k].z};
        const double along = dot(d, rest);
        expectvec(d, v3(rest.x * along, rest.y * along, rest.z * along), 1e-12, "straight below");
    }
}

TEST(GlidePoints, SlideWithinThePlaneToTheirDepthOfTheMoment) {
    const VECTOR3 base[3] = {v3(0, -2, 5), v3(-3, -2, -3), v3(3, -2, -3)};
    const double h[3] = {12.0, 12.0 - 3.0 * kS / kC, 12.0 + 3.0 * kS / kC};
    const VECTOR3 rest = v3(kS, kC, 0), now = v3(0, -1, 0);
    VECTOR3 p[3];
    restpoints(base, rest, 14.0, p);
    glidepoints(base, h, rest, now, 1000.0, p);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dot(rest, p[k]), -14.0, 1e-9) << "still in the plane, point " << k;
        EXPECT_NEAR(dot(now, p[k]), dot(now, base[k]) + h[k], 1e-9) << "as deep as its height, point " << k;
    }
    // A point that would have to go further than the reach stays.
    VECTOR3 q[3];
    restpoints(base, rest, 14.0, q);
    const VECTOR3 before = q[2];
    glidepoints(base, h, rest, now, 0.01, q);
    expectvec(q[2], before, 0.0, "beyond the reach");
}

}  // namespace
