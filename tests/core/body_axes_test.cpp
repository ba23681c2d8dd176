// Axes of a body and of the global frame, as the collision module gets them
// through slots 63, 64 and 113.
#include <cmath>

#include "../collision/caller_fpu.h"
#include "body_axes.h"
#include "core_world.h"

// The host's vector as a place in a test's name: its three coordinates.
static void PrintTo(const VECTOR3& v, std::ostream* os) { *os << v.x << ", " << v.y << ", " << v.z; }

namespace {

// cos of the short pi/2 the module works with (1.570796326794895):
// 1.6155445744325868e-15, small but not zero; this is the double nearest
// it, on every target.
const double kC = 0x1.d1a62633145cp-50;

struct Mat {
    long double m[3][3];
};

Mat mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

Mat ry(long double a) {
    return Mat{{{cosl(a), 0, -sinl(a)}, {0, 1, 0}, {sinl(a), 0, cosl(a)}}};
}

Mat rx(long double e) {
    return Mat{{{1, 0, 0}, {0, cosl(e), -sinl(e)}, {0, sinl(e), cosl(e)}}};
}

// The body's orientation built from its three angles, independently of the
// module: Ry(theta) Rx(obliquity) Ry(rotation).
VECTOR3 rotate(double obliquity, double theta, double rotation, const VECTOR3& v) {
    const Mat m = mul(mul(ry(theta), rx(obliquity)), ry(rotation));
    const long double in[3] = {v.x, v.y, v.z};
    long double out[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) out[i] += m.m[i][k] * in[k];
    return vec(static_cast<double>(out[0]), static_cast<double>(out[1]), static_cast<double>(out[2]));
}

VECTOR3 add(const VECTOR3& a, const VECTOR3& b) {
    return vec(a.x + b.x, a.y + b.y, a.z + b.z);
}

using BodyAxes = CoreWorld;

TEST_F(BodyAxes, UnturnedBodyGivesTheShortPiTermsExactly) {
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.0, 0.0, 0.0));
    VECTOR3 a, b, c;
    bodyGetAxes(body, &a, &b, &c);
    ASSERT_NE(kC, 0.0);
    EXPECT_VEC_EQ(vec(1.0, 0.0, 0.0), a);
    EXPECT_VEC_EQ(vec(kC, 0.0, 1.0), b);
    EXPECT_VEC_EQ(vec(kC, 1.0, 0.0), c);
}

struct Angles {
    double obliquity, theta, rotation;
};

void PrintTo(const Angles& a, std::ostream* os) {
    *os << "obliquity " << a.obliquity << ", theta " << a.theta << ", rotation " << a.rotation;
}

class TurnedBody : public CoreWorld, public ::testing::WithParamInterface<Angles> {};

TEST_P(TurnedBody, AxesFollowTheBodyRotation) {
    const Angles p = GetParam();
    ASSERT_TRUE(qxhost::setBodyAngles(body, p.obliquity, p.theta, p.rotation));
    VECTOR3 a, b, c;
    bodyGetAxes(body, &a, &b, &c);
    EXPECT_VEC_NEAR(rotate(p.obliquity, p.theta, p.rotation, vec(1.0, 0.0, 0.0)), a, 2e-15);
    EXPECT_VEC_NEAR(rotate(p.obliquity, p.theta, p.rotation, vec(kC, 0.0, 1.0)), b, 2e-15);
    EXPECT_VEC_NEAR(rotate(p.obliquity, p.theta, p.rotation, vec(kC, 1.0, 0.0)), c, 2e-15);
}

TEST_P(TurnedBody, EquatorialDirectionOfAnyLengthFollowsTheRotation) {
    const Angles p = GetParam();
    ASSERT_TRUE(qxhost::setBodyAngles(body, p.obliquity, p.theta, p.rotation));
    const struct {
        double lat, lng, rad;
    } points[] = {{0.5, -2.0, 1.0}, {-1.2, 0.7, 1737400.0}, {0.0, 3.0, 2.5}};
    for (const auto& q : points) {
        VECTOR3 out;
        bodyEquToGlobal(body, q.lat, q.lng, q.rad, &out);
        const VECTOR3 inBody = vec(std::cos(q.lng) * std::cos(q.lat) * q.rad, std::sin(q.lat) * q.rad,
                                   std::sin(q.lng) * std::cos(q.lat) * q.rad);
        EXPECT_VEC_NEAR(rotate(p.obliquity, p.theta, p.rotation, inBody), out, 2e-15 * q.rad);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnedBody,
                         ::testing::Values(Angles{0.41, 0.0, 0.0}, Angles{0.0, 1.3, 0.0}, Angles{0.0, 0.0, -2.2},
                                           Angles{0.026, 0.42, 4.7}, Angles{-1.0, 3.0, 0.5}));

// The transform's three lines evaluated as they are written, pinned to
// their bits. These inputs were picked by trying regroupings: each of these
// changes the last bit of at least one component in one of the rows:
// Lng.c * (Lat.c * rad) for X, and likewise for Z; (cO * sT) * sR in the
// first term of out.x, sT * (cR * cO) in its last, and its last two terms
// subtracted as one sum; the terms of out.y in another order; sR * (cT * cO)
// and (cO * cT) * cR in out.z, and its terms in the order X, Y, Z.
struct ExactCase {
    double obliquity, theta, rotation, lat, lng, rad;
    VECTOR3 expected;
};

void PrintTo(const ExactCase& c, std::ostream* os) {
    *os << "obliquity " << c.obliquity << ", theta " << c.theta << ", rotation " << c.rotation << " at " << c.lat
        << ", " << c.lng << ", " << c.rad;
}

const ExactCase kExactCases[] = {
    {-0.393, -1.765, 2.43, -0.988, -1.21, 1611717.0,
     {0x1.256c3bcfac23bp+20, -0x1.c334a78b8b514p+19, -0x1.0b1cee2fc8471p+19}},
    {-0.327, -2.846, -0.696, 1.21, 0.624, 1.0,
     {-0x1.b9bcc4bed2ae8p-2, 0x1.c17997d1dcd2p-1, 0x1.a9d4d3699fdeap-3}},
};

class ExactBits : public CoreWorld, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactBits, EachLineEvaluatedAsWritten) {
    const ExactCase& c = GetParam();
    ASSERT_TRUE(qxhost::setBodyAngles(body, c.obliquity, c.theta, c.rotation));
    VECTOR3 out;
    bodyEquToGlobal(body, c.lat, c.lng, c.rad, &out);
    EXPECT_VEC_EQ(c.expected, out);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactBits, ::testing::ValuesIn(kExactCases));

#if QX_TEST_HAS_X87
// A host that calls with the x87 unit at 53-bit precision (rounding toward
// zero, or to nearest) gets the same bits, and its settings back.
TEST_F(BodyAxes, SameBitsUnderAHostsPrecision) {
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.41, -2.2, 4.7));
    VECTOR3 a, b, c;
    bodyGetAxes(body, &a, &b, &c);
    for (bool nearest : {false, true}) {
        VECTOR3 ha, hb, hc;
        const FpuSettings before = readfpu();
        const FpuSettings after = underhostfpu([&] { bodyGetAxes(body, &ha, &hb, &hc); }, nearest);
        EXPECT_EQ(after.x87, hostlike(before, nearest).x87);
        EXPECT_EQ(after.mxcsr, hostlike(before, nearest).mxcsr);
        EXPECT_VEC_EQ(a, ha);
        EXPECT_VEC_EQ(b, hb);
        EXPECT_VEC_EQ(c, hc);
    }
}
#endif

TEST_F(BodyAxes, AnglesAreAskedAnewAtEveryCall) {
    VECTOR3 a1, b1, c1, a2, b2, c2;
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.1, 0.2, 0.3));
    bodyGetAxes(body, &a1, &b1, &c1);
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.1, 0.2, 1.3));
    bodyGetAxes(body, &a2, &b2, &c2);
    EXPECT_VEC_NEAR(rotate(0.1, 0.2, 1.3, vec(1.0, 0.0, 0.0)), a2, 2e-15);
    EXPECT_GT(std::fabs(a1.x - a2.x) + std::fabs(a1.z - a2.z), 0.1);
}

using VesselAxes = CoreWorld;

// The vessel's body axes are the body's global axes taken through the
// vessel's position: (Global2Local(g + L d) - Global2Local(g)) / L, L the
// power of two at or above the position's largest component (2^21 for a
// vessel ~1.7e6 m from the origin), so that the sum's rounding stays as
// small beside L d as a double's.
TEST_F(VesselAxes, BodyAxesGoThroughTheVesselPosition) {
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.2, -0.5, 1.7));
    VECTOR3 a, b, c;
    bodyGetAxes(body, &a, &b, &c);
    const VECTOR3 g = qxhost::vesselGlobalPos(vessel);
    ASSERT_LT(std::fmax(std::fabs(g.x), std::fmax(std::fabs(g.y), std::fabs(g.z))), 2097152.0);
    ASSERT_GE(std::fmax(std::fabs(g.x), std::fmax(std::fabs(g.y), std::fabs(g.z))), 1048576.0);
    const double l = 2097152.0;
    const VECTOR3 o = qxhost::vesselGlobal2Local(vessel, g);
    auto through = [&](const VECTOR3& d) {
        const VECTOR3 f = qxhost::vesselGlobal2Local(vessel, add(vec(d.x * l, d.y * l, d.z * l), g));
        return vec((f.x - o.x) / l, (f.y - o.y) / l, (f.z - o.z) / l);
    };
    VECTOR3 va, vb, vc;
    vesselGetBodyAxes(iface, &va, &vb, &vc);
    EXPECT_VEC_EQ(through(a), va);
    EXPECT_VEC_EQ(through(b), vb);
    EXPECT_VEC_EQ(through(c), vc);
}

// The rotated axes to a double's rounding, at the origin and as far out as
// the host has planets: a unit direction added to a position 1.5e11 m out
// would come back off by up to 1.5e-5 in each component. The host's planets
// lie in its x-z plane, so one place has z larger than x and y by far more
// than a power of two.
class VesselAxesAnywhere : public CoreWorld, public ::testing::WithParamInterface<VECTOR3> {};

TEST_P(VesselAxesAnywhere, BodyAxesAreTheRotatedAxesToTheLastBits) {
    qxhost::BodyDesc bd;
    ASSERT_TRUE(qxhost::getBody(body, &bd));
    bd.gpos = GetParam();
    ASSERT_TRUE(qxhost::setBody(body, bd));
    ASSERT_TRUE(qxhost::setBodyAngles(body, 0.2, -0.5, 1.7));
    VECTOR3 axes[3];
    bodyGetAxes(body, &axes[0], &axes[1], &axes[2]);
    VECTOR3 got[3];
    vesselGetBodyAxes(iface, &got[0], &got[1], &got[2]);
    const MATRIX3 r = qxhost::vesselRotation(vessel);
    for (int k = 0; k < 3; ++k) {
        const VECTOR3& a = axes[k];
        const VECTOR3 expected = vec(r.m11 * a.x + r.m21 * a.y + r.m31 * a.z, r.m12 * a.x + r.m22 * a.y + r.m32 * a.z,
                                     r.m13 * a.x + r.m23 * a.y + r.m33 * a.z);
        SCOPED_TRACE(k);
        EXPECT_VEC_NEAR(expected, got[k], 1e-14);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, VesselAxesAnywhere,
                         ::testing::Values(vec(0.0, 0.0, 0.0), vec(1e9, 1e11, 1.1e11), vec(-1.5e11, 2e10, -3e9),
                                           vec(4.5e12, -1e12, 2e11), vec(2.5e7, -4e6, 1.5e11)));

TEST_F(VesselAxes, GlobalAxesGoThroughTheVesselPosition) {
    const VECTOR3 g = qxhost::vesselGlobalPos(vessel);
    VECTOR3 x, y, z;
    vesselGetGlobalAxes(iface, &x, &y, &z);
    EXPECT_VEC_EQ(qxhost::vesselGlobal2Local(vessel, vec(g.x + 1.0, g.y, g.z)), x);
    EXPECT_VEC_EQ(qxhost::vesselGlobal2Local(vessel, vec(g.x, g.y + 1.0, g.z)), y);
    EXPECT_VEC_EQ(qxhost::vesselGlobal2Local(vessel, vec(g.x, g.y, g.z + 1.0)), z);
}

TEST_F(VesselAxes, UnturnedVesselSeesUnitGlobalAxes) {
    qxhost::VesselDesc v;
    ASSERT_TRUE(qxhost::getVessel(vessel, &v));
    v.arot = vec(0.0, 0.0, 0.0);
    ASSERT_TRUE(qxhost::setVessel(vessel, v));
    VECTOR3 x, y, z;
    vesselGetGlobalAxes(iface, &x, &y, &z);
    EXPECT_VEC_NEAR(vec(1.0, 0.0, 0.0), x, 1e-9);
    EXPECT_VEC_NEAR(vec(0.0, 1.0, 0.0), y, 1e-9);
    EXPECT_VEC_NEAR(vec(0.0, 0.0, 1.0), z, 1e-9);
}

}  // namespace
