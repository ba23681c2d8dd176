// Frame conventions the core module's axes functions rely on: the body frame
// (equatorial direction, then Ry(theta) Rx(obliquity) Ry(rotation)), the
// host's equatorial position and altitude in that frame, and the vessel's
// global/local transforms.
#include "host_fixture.h"

#include "orbiter/orbiter_sdk.h"

using namespace hosttest;

namespace {

// Compares the host's rotations and positions with formulas written out here, then checks that its
// forward and inverse transforms cancel. The body tests give the moon a set of angles and an
// offset in SetUp and run points from kPoints through it; the vessel tests place a probe in each
// orientation. Angles are in radians and lengths in metres. A tolerance multiplied by a radius
// allows for rounding error, which grows with the size of the value.
struct BodyAngles {
    double obliquity, theta, rotation;
};

struct EquPoint {
    double lat, lng, rad;
};

void PrintTo(const BodyAngles& a, std::ostream* os) {
    *os << "obliquity " << a.obliquity << " theta " << a.theta << " rotation " << a.rotation;
}

const BodyAngles kAngles[] = {
    {0.0, 0.0, 0.0},
    {0.4091, 0.0, 0.0},        // tilt alone
    {0.0, 1.2, 0.0},           // theta alone
    {0.0, 0.0, -2.5},          // rotation alone
    {0.0268, 4.0, 1.7},        // all three
    {-0.3, -3.0, 6.0},
};

// Latitudes stay inside plus or minus pi/2 and longitudes inside plus or minus pi, so the round
// trip can compare angles directly. A point outside these ranges could come back as an equal
// direction with different numbers and fail.
const EquPoint kPoints[] = {
    {0.0, 0.0, 1.0},
    {0.7, -2.1, 1737400.0 + 123.4},
    {-1.2, 3.0, 1737400.0 - 50.0},  // below the mean radius
    {1.4, 0.25, 2.0e6},
    {-0.01, -3.1, 1737400.0},
};

// The body-frame transform written out term by term, as the core module
// evaluates it; an independent check of the host's matrix.
VECTOR3 expandedEquToGlobal(const BodyAngles& a, const EquPoint& p) {
    // The pole is on +y: latitude 0 and longitude 0 give (rad, 0, 0), and longitude pi/2 gives (0,
    // 0, rad).
    const double X = std::cos(p.lng) * std::cos(p.lat) * p.rad;
    const double Y = std::sin(p.lat) * p.rad;
    const double Z = std::sin(p.lng) * std::cos(p.lat) * p.rad;
    const double cO = std::cos(a.obliquity), sO = std::sin(a.obliquity);
    const double cT = std::cos(a.theta), sT = std::sin(a.theta);
    const double cR = std::cos(a.rotation), sR = std::sin(a.rotation);
    VECTOR3 out;
    // With all angles zero the sines drop out and the result is (X, Y, Z). With obliquity alone, y
    // becomes cO * Y - sO * Z and z becomes cO * Z + sO * Y, a plain turn about x.
    out.x = ((cT * cR) - cO * (sT * sR)) * X - (sO * sT) * Y - ((sT * cR) * cO + sR * cT) * Z;
    out.y = -(sO * sR) * X + cO * Y - (sO * cR) * Z;
    out.z = ((sR * cT) * cO + sT * cR) * X + (cO * (cT * cR) - sT * sR) * Z + (sO * cT) * Y;
    return out;
}

class BodyFrame : public HostWorld, public ::testing::WithParamInterface<BodyAngles> {
protected:
    void SetUp() override {
        // The base class creates the moon, so it has to run before the descriptor can be read.
        HostWorld::SetUp();
        const BodyAngles a = GetParam();
        qxhost::BodyDesc d;
        // Reading the current descriptor first keeps the name, radius and mass, since setBody is
        // handed a complete one.
        ASSERT_TRUE(qxhost::getBody(moon, &d));
        d.obliquity = a.obliquity;
        d.theta = a.theta;
        d.rotation = a.rotation;
        d.gpos = v3(3.8e8, -1.5e7, 2.2e6);  // off the origin, so gpos + rpos matters
        ASSERT_TRUE(qxhost::setBody(moon, d));
    }
};

TEST_P(BodyFrame, AnglesReadBackThroughTheHostFunctions) {
    const BodyAngles a = GetParam();
    EXPECT_EQ(oapiGetPlanetObliquity(moon), a.obliquity);
    EXPECT_EQ(oapiGetPlanetTheta(moon), a.theta);
    EXPECT_EQ(oapiGetPlanetCurrentRotation(moon), a.rotation);
}

TEST_P(BodyFrame, EquatorialDirectionMatchesTheExpandedTransform) {
    for (const EquPoint& p : kPoints) {
        // A few units of double rounding relative to the radius: about 1.4e-8 m at the moon's
        // surface.
        const double tol = 1e-15 * p.rad * 8;
        EXPECT_VEC_NEAR(qxhost::equToRelative(moon, p.lat, p.lng, p.rad), expandedEquToGlobal(GetParam(), p), tol);
    }
}

TEST_P(BodyFrame, EquPosAndAltitudeRoundTrip) {
    qxhost::BodyDesc body;
    ASSERT_TRUE(qxhost::getBody(moon, &body));
    for (const EquPoint& p : kPoints) {
        SCOPED_TRACE(p.lat);
        // A vessel name can be taken only once, so the world is rebuilt before the next Probe. The
        // saved descriptor carries the angles and offset over, and moon must be assigned again
        // because reset ends the old handle.
        qxhost::reset();
        moon = qxhost::addBody(body);
        OBJHANDLE v = flying("Probe", qxhost::equToRelative(moon, p.lat, p.lng, p.rad));
        ASSERT_NE(v, nullptr);
        // 9 lies outside both angle ranges, so an output that was never written cannot pass.
        double lng = 9, lat = 9, rad = 0, alt = 0;
        ASSERT_EQ(oapiGetEquPos(v, &lng, &lat, &rad), 1);
        EXPECT_NEAR(lat, p.lat, 1e-12);
        EXPECT_NEAR(lng, p.lng, 1e-12);
        EXPECT_NEAR(rad, p.rad, 1e-9 * p.rad);
        ASSERT_EQ(oapiGetAltitude(v, &alt), 1);
        // Altitude is the distance from the centre minus the mean radius and may be negative: the
        // first point gives 1 - 1737400 = -1737399.
        EXPECT_NEAR(alt, p.rad - kMoonRadius, 1e-9 * p.rad);

        VECTOR3 g{};
        oapiGetGlobalPos(v, &g);
        // The tolerance is absolute because the body's offset dominates: doubles near 3.8e8 are
        // about 6e-8 apart, whatever the point's own radius.
        EXPECT_VEC_NEAR(g, qxhost::equToGlobal(moon, p.lat, p.lng, p.rad), 1e-6);
        EXPECT_VEC_NEAR(sub(g, body.gpos), qxhost::equToRelative(moon, p.lat, p.lng, p.rad), 1e-6);
    }
}

TEST_P(BodyFrame, RotationMatrixIsTheBodyFrame) {
    MATRIX3 m{};
    oapiGetRotationMatrix(moon, &m);
    // The short radius keeps the coordinates small, so the tight tolerance tests the matrix
    // entries rather than the rounding of large positions.
    const EquPoint p = {0.3, -0.8, 5.0};
    EXPECT_VEC_NEAR(rotate(m, v3(std::cos(p.lng) * std::cos(p.lat) * p.rad, std::sin(p.lat) * p.rad,
                                 std::sin(p.lng) * std::cos(p.lat) * p.rad)),
                    expandedEquToGlobal(GetParam(), p), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Angles, BodyFrame, ::testing::ValuesIn(kAngles));

TEST_F(HostWorld, EquPosOfSomethingThatIsNoVesselFails) {
    // The distinct start values act as markers: a failed call returns 0 and leaves them in place.
    // The moon is a known object, so its refusal depends on the kind of object and not on an
    // unknown handle.
    double lng = 5, lat = 6, rad = 7, alt = 8;
    EXPECT_EQ(oapiGetEquPos(moon, &lng, &lat, &rad), 0);
    EXPECT_EQ(oapiGetEquPos(nullptr, &lng, &lat, &rad), 0);
    EXPECT_EQ(oapiGetAltitude(nullptr, &alt), 0);
    EXPECT_EQ(lng, 5);
    EXPECT_EQ(alt, 8);
}

// ---------------------------------------------------------------- vessel frame

struct Orientation {
    VECTOR3 arot;
};

void PrintTo(const Orientation& o, std::ostream* os) { *os << "arot " << o.arot.x << " " << o.arot.y << " " << o.arot.z; }

const Orientation kOrientations[] = {
    {{0, 0, 0}}, {{0.5, 0, 0}}, {{0, -1.1, 0}}, {{0, 0, 2.9}}, {{0.3, -0.7, 1.9}}, {{-2.0, 1.5, -0.4}},
    {{0.3, 1.5707963267948966, 0.8}},   // pitched straight up: the angles are not unique
    {{-1.0, -1.5707963267948966, 2.0}},
};

class VesselFrame : public HostWorld, public ::testing::WithParamInterface<Orientation> {};

TEST_P(VesselFrame, Global2LocalInvertsLocal2Global) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Probe", moon);
    // The position is off zero on all three axes, so a translation left out or applied on the
    // wrong side of the rotation would show.
    d.rpos = v3(kMoonRadius + 2000.0, 1500.0, -300.0);
    d.arot = GetParam().arot;
    OBJHANDLE h = qxhost::addVessel(d);
    ASSERT_NE(h, nullptr);
    VESSEL* v = oapiGetVesselInterface(h);
    const VECTOR3 locals[] = {{0, 0, 0}, {1, 0, 0}, {0, -2.04, 5}, {-100.5, 20, 3.25}};
    for (const VECTOR3& loc : locals) {
        VECTOR3 g{}, back{};
        v->Local2Global(loc, g);
        v->Global2Local(g, back);
        // The round trip passes through coordinates near 1.74e6, where doubles are about 2e-10
        // apart, so an exact match cannot be expected.
        EXPECT_VEC_NEAR(back, loc, 1e-8);
    }
    // Global2Local(g) = R^T (g - gpos): the rotation's columns come back as
    // the vessel's own axes.
    VECTOR3 gpos{};
    v->GetGlobalPos(gpos);
    const MATRIX3 r = qxhost::vesselRotation(h);
    // Column k is the direction of the vessel's axis k in the global frame. The point gpos +
    // cols[k] lies one metre along that axis and must come back as a unit vector.
    const VECTOR3 cols[3] = {{r.m11, r.m21, r.m31}, {r.m12, r.m22, r.m32}, {r.m13, r.m23, r.m33}};
    const VECTOR3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        VECTOR3 loc{};
        v->Global2Local(add(gpos, cols[k]), loc);
        EXPECT_VEC_NEAR(loc, axes[k], 1e-8);
    }
}

TEST_P(VesselFrame, EulerAnglesRoundTripThroughTheStateRecord) {
    qxhost::VesselDesc d = qxhost::makeVesselDesc("Probe", moon);
    d.arot = GetParam().arot;
    OBJHANDLE h = qxhost::addVessel(d);
    const VESSELSTATUS2 s = statusEx(oapiGetVesselInterface(h));
    // Matrices are compared instead of angles. With the middle angle at plus or minus pi/2 the
    // other two turn about the same line, so different angles can describe one orientation.
    const MATRIX3 a = qxhost::rotationFromEuler(s.arot), b = qxhost::vesselRotation(h);
    const double ma[9] = {a.m11, a.m12, a.m13, a.m21, a.m22, a.m23, a.m31, a.m32, a.m33};
    const double mb[9] = {b.m11, b.m12, b.m13, b.m21, b.m22, b.m23, b.m31, b.m32, b.m33};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(ma[i], mb[i], 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(Orientations, VesselFrame, ::testing::ValuesIn(kOrientations));

TEST_F(HostWorld, EulerAnglesAreTheHosts) {
    // The host's matrix for angles (a, b, g) is Rz(g) Ry(b) Rx(a) transposed
    // (measured in it): its third column, where the vessel's +z lands, is
    // the third row of Rz Ry Rx, (-sin b, sin a cos b, cos a cos b).
    const double a = 0.4, b = -0.9;
    const MATRIX3 r = qxhost::rotationFromEuler(v3(a, b, 1.3));
    EXPECT_VEC_NEAR(v3(r.m13, r.m23, r.m33), v3(-std::sin(b), std::sin(a) * std::cos(b), std::cos(a) * std::cos(b)), 1e-15);
}

// One of the host's own records, read there from a landed Carina: its global
// attitude angles and its rotation matrix (GetGlobalOrientation,
// GetRotationMatrix), to nine digits.
TEST_F(HostWorld, EulerAnglesGiveTheHostsOwnMatrix) {
    const MATRIX3 r = qxhost::rotationFromEuler(v3(0.663975891, 0.009612722, 0.017932781));
    const double host[9] = {0.999793018, 0.017930992, -0.009612574, -0.008199350, 0.787527904,
                            0.616224449, 0.018619685,  -0.616018084, 0.787511922};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(host[i], r.data[i], 2e-9) << i;
}

}  // namespace
