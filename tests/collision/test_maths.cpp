// The vector and frame operations: rounding points, the tolerance, the
// spherical conversions and the matrix convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <limits>

#include "caller_fpu.h"
#include "double_bits.h"
#include "extended_precision.h"
#include "maths.h"
#include "quarrix/math_constants.h"

namespace {

// NaN compares unequal to everything, itself included, so a NaN result has to be checked with
// std::isnan and not with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---- grid snapping ----------------------------------------------------------

struct SnapCase {
    const char* why;
    double in;
    // An ordinary == would accept -0.0 for 0.0 and so miss the sign of a zero step.
    double out;  // compared bit for bit
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's description.
// Without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.why; }

const SnapCase kSnapCases[] = {
    {"rounds up past the half step", 1.26, 1.3},
    {"negative values round away from zero past the half", -1.26, -1.3},
    {"an exact tie goes to the even multiple (2)", 0.25, 0.2},
    {"an exact tie goes to the even multiple (8)", 0.75, 0.8},
    {"the double nearest 0.35 times 10 is carried exactly, just below 3.5", 0.35, 0.3},
    {"touchdown x", 0.123, 0.1},
    {"touchdown y", -1.04, -1.0},
    {"touchdown z", 2.26, 2.3},
    {"a small negative value snaps to plus zero", -0.04, 0.0},
    {"a value on the grid stays", -2.0, -2.0},
    {"a large value that still fits 64 bits once scaled", 9.2e17, 9.2e17},
    {"scaled beyond 64 bits: left unchanged", 9.3e17, 9.3e17},
    {"far beyond 64 bits: left unchanged", -1e300, -1e300},
    {"infinite: left unchanged", kInf, kInf},
};

class Snap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snap, EachComponentSnapsToTheGrid) {
    const SnapCase& c = GetParam();
    // The middle component carries the opposite sign, so each row tests both signs and shows that
    // no component disturbs its neighbours.
    VECTOR3 v{c.in, -c.in, c.in};
    vecquant(v, 0.1);
    EXPECT_EQ(bits(v.x), bits(c.out)) << c.why << ": got " << v.x;
    EXPECT_EQ(bits(v.z), bits(c.out)) << c.why;
    // Symmetric in sign, except that a zero step is always +0.
    EXPECT_EQ(bits(v.y), bits(c.out == 0.0 ? 0.0 : -c.out)) << c.why;
}

#if QX_TEST_HAS_X87
// Repeats the table under host-like floating-point settings in two variants. The snap must give
// the same bits as above, and the control words must be the same afterwards as before.
TEST_P(Snap, SameBitsUnderTheHostsFloatingPointSettings) {
    const SnapCase& c = GetParam();
    for (bool nearest : {true, false}) {
        VECTOR3 v{c.in, c.in, c.in};
        // These are the settings the host would have, worked out before the call. They equal the
        // ones read back only if the scope's destructor undoes what its constructor changed.
        const FpuSettings before = hostlike(readfpu(), nearest);
        const FpuSettings after = underhostfpu(
            [&] {
                // The scope must be open before vecquant runs and stay open until it returns,
                // because the precision of the scaled product decides on which side of a tie a
                // value like 0.35 falls.
                ExtendedPrecisionScope scope;
                vecquant(v, 0.1);
            },
            nearest);
        EXPECT_EQ(bits(v.x), bits(c.out)) << c.why << ": got " << v.x << ", nearest " << nearest;
        EXPECT_EQ(bits(v.z), bits(c.out)) << c.why << ", nearest " << nearest;
        EXPECT_EQ(after.x87, before.x87);
        EXPECT_EQ(after.mxcsr, before.mxcsr);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Grid, Snap, ::testing::ValuesIn(kSnapCases));

// Snapped onto a tilted plane: each point goes to the corner of its grid
// cell nearest the plane, so the plane of points far from the origin stays
// where it was made within a fraction of the grid, however far out; each
// component rounded on its own leaves it up to 0.087 m off (half a step
// along each axis).
// Numbers in [0, 1) from a fixed seed, the same on every platform.
struct Uniform {
    uint64_t state;
    double operator()() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// A unit normal tilted by tilt from +y toward the azimuth az.
VECTOR3 tiltednormal(double tilt, double az) {
    return {std::sin(tilt) * std::cos(az), std::cos(tilt), std::sin(tilt) * std::sin(az)};
}

TEST(SnapOnPlane, StaysOnThePlaneWhereEachComponentRoundedOnItsOwnLeavesIt) {
    const ExtendedPrecisionScope fpu;
    Uniform next{12345};
    double worstplain = 0.0, worstnear = 0.0;
    for (int i = 0; i < 2000; ++i) {
        // A plane tilted up to 60 degrees, points up to 5 km out on it.
        const double tilt = 1.047 * next(), az = 6.283 * next();
        const VECTOR3 n = tiltednormal(tilt, az);
        const double d = -5000.0 * next();
        const VECTOR3 a{1.0 - n.x * n.x, -n.x * n.y, -n.x * n.z};
        const double al = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        const double u = 5000.0 * (2.0 * next() - 1.0);
        const VECTOR3 p{n.x * d + a.x / al * u, n.y * d + a.y / al * u, n.z * d + a.z / al * u};
        VECTOR3 plain = p, onplane = p;
        vecquant(plain, 0.1);
        vecquantonplane(onplane, 0.1, n, d);
        for (double c : {onplane.x, onplane.y, onplane.z}) {
            EXPECT_EQ(std::nearbyint(c * 10.0) / 10.0, c) << "on the grid";
        }
        EXPECT_LE(std::fabs(onplane.x - p.x), 0.1 + 1e-9);
        EXPECT_LE(std::fabs(onplane.y - p.y), 0.1 + 1e-9);
        EXPECT_LE(std::fabs(onplane.z - p.z), 0.1 + 1e-9);
        const double offplain = std::fabs(n.x * plain.x + n.y * plain.y + n.z * plain.z - d);
        const double offnear = std::fabs(n.x * onplane.x + n.y * onplane.y + n.z * onplane.z - d);
        EXPECT_LE(offnear, offplain + 1e-9);
        worstplain = std::fmax(worstplain, offplain);
        worstnear = std::fmax(worstnear, offnear);
    }
    EXPECT_GT(worstplain, 0.06);
    EXPECT_LT(worstnear, 0.05);
}

// Searched over a few grid steps across the plane, a snapped point finds a
// grid point far nearer its plane than the corners of its own cell give:
// what keeps the plane of three snapped points kilometres out on it.
// Planes tilted 10 to 60 degrees, 20 km out; on nearly level ones the grid
// points' offsets from the plane hardly change across a few steps.
TEST(SnapOnPlane, ASearchAcrossThePlaneFindsAGridPointNearerItThanTheCellsCorners) {
    const ExtendedPrecisionScope fpu;
    Uniform next{777};
    double worstcorner = 0.0, worstsearched = 0.0;
    int within = 0;
    const int n0 = 500;
    for (int i = 0; i < n0; ++i) {
        const double tilt = 0.175 + 0.872 * next(), az = 6.283 * next();
        const VECTOR3 n = tiltednormal(tilt, az);
        const double d = -20000.0 * next();
        const VECTOR3 p{n.x * d + 3.0 * next(), n.y * d, n.z * d - 3.0 * next()};
        const double pd = n.x * p.x + n.y * p.y + n.z * p.z;
        VECTOR3 corner = p, searched = p;
        vecquantonplane(corner, 0.1, n, pd);
        vecgridonplane(searched, 0.1, n, pd, 16, 1e-4);
        for (double c : {searched.x, searched.y, searched.z}) {
            EXPECT_EQ(std::nearbyint(c * 10.0) / 10.0, c) << "on the grid";
        }
        const VECTOR3 w{searched.x - p.x, searched.y - p.y, searched.z - p.z};
        EXPECT_LE(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 4.0) << "a few grid steps away, " << i;
        const double off = std::fabs(n.x * searched.x + n.y * searched.y + n.z * searched.z - pd);
        const double offcorner = std::fabs(n.x * corner.x + n.y * corner.y + n.z * corner.z - pd);
        EXPECT_LE(off, offcorner + 1e-12) << i;
        if (off <= 1e-4) ++within;
        worstsearched = std::fmax(worstsearched, off);
        worstcorner = std::fmax(worstcorner, offcorner);
    }
    EXPECT_GT(worstcorner, 0.01) << "the cell's corners alone leave points centimetres off";
    EXPECT_GE(within, n0 * 9 / 10) << "within a tenth of a millimetre nearly always";
    EXPECT_LT(worstsearched, 0.003);
}

TEST(SnapOnPlane, ASearchLeavesAPointOnItsPlaneWhereItIs) {
    // A grid point on a plane through it stays: nothing nearer the plane.
    VECTOR3 v{779.5, -2183.9, 11.0};
    const VECTOR3 n{0.6, 0.8, 0.0};
    vecgridonplane(v, 0.1, n, 0.6 * 779.5 + 0.8 * -2183.9, 16, 1e-4);
    EXPECT_EQ(bits(v.x), bits(779.5));
    EXPECT_EQ(bits(v.y), bits(-2183.9));
    EXPECT_EQ(bits(v.z), bits(11.0));
}

TEST(Snap, NotANumberStaysNotANumber) {
    VECTOR3 v{kNaN, 1.26, kNaN};
    vecquant(v, 0.1);
    EXPECT_TRUE(std::isnan(v.x));
    EXPECT_EQ(bits(v.y), bits(1.3));
    EXPECT_TRUE(std::isnan(v.z));
}

#if QX_TEST_HAS_X87
// Shows what the scope is for: at 53-bit precision the product 0.35 * 10
// rounds up to the tie 3.5, and the snap comes out a step too high.
TEST(Snap, WithoutTheScopeTheHostsPrecisionGivesTheWrongStep) {
    // The false tie at 3.5 goes to the even number 4, so the result is 0.4 where the table expects
    // 0.3. If this test fails, the difference that the scope guards against no longer shows on
    // this build.
    VECTOR3 v{0.35, 0, 0};
    underhostfpu([&] { vecquant(v, 0.1); }, /*nearest=*/true);
    EXPECT_EQ(bits(v.x), bits(0.4));
}
#endif

// ---- lengths, normalising, comparing ----------------------------------------

TEST(Length, SumsSquaresInExtendedRange) {
    // 9 + 16 + 144 = 169 has the exact root 13, so no tolerance is needed here.
    EXPECT_EQ(veclen({3, 4, 12}), 13.0);
    // Squares of 1e200 overflow a double; the extended range holds them.
    EXPECT_DOUBLE_EQ(veclen({1e200, 1e200, 0}), std::sqrt(2.0) * 1e200);
    EXPECT_EQ(veclen({0, 0, 0}), 0.0);
}

struct NormCase {
    const char* why;
    VECTOR3 in;
    VECTOR3 out;
};

void PrintTo(const NormCase& c, std::ostream* os) { *os << c.why; }

// The limit is a length of 1e-5, and only vectors strictly shorter than it are returned as they
// are. That also keeps the zero vector away from a division by zero. For {3, 0, 4} the length is
// 5, giving 3/5 and 4/5. The 1e200 row passes only if its square, 1e400, is held in a range wider
// than double.
const NormCase kNormCases[] = {
    {"the zero vector stays zero", {0, 0, 0}, {0, 0, 0}},
    {"below the tolerance: unchanged", {5e-6, 0, 0}, {5e-6, 0, 0}},
    {"just below the tolerance: unchanged", {0, 9.999999e-6, 0}, {0, 9.999999e-6, 0}},
    {"at exactly the tolerance: divided", {0, 0, 1e-5}, {0, 0, 1}},
    {"3-4-5", {3, 0, 4}, {0.6, 0, 0.8}},
    {"huge components do not overflow", {1e200, 0, 0}, {1, 0, 0}},
    {"negative", {0, -7, 0}, {0, -1, 0}},
};

class Norm : public ::testing::TestWithParam<NormCase> {};

TEST_P(Norm, DividesByTheLengthOrLeavesShortVectors) {
    const NormCase& c = GetParam();
    // The comparison by bits also requires that components of zero come back as +0, even when
    // another component is negative.
    const VECTOR3 r = vecnorm(c.in);
    EXPECT_EQ(bits(r.x), bits(c.out.x)) << c.why;
    EXPECT_EQ(bits(r.y), bits(c.out.y)) << c.why;
    EXPECT_EQ(bits(r.z), bits(c.out.z)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Vectors, Norm, ::testing::ValuesIn(kNormCases));

// The length of this vector is NaN too. Dividing by it would turn y into NaN, so y still being 1
// shows that no division took place.
TEST(Norm, NotANumberIsReturnedUnchanged) {
    const VECTOR3 r = vecnorm({kNaN, 1, 0});
    EXPECT_TRUE(std::isnan(r.x));
    EXPECT_EQ(r.y, 1.0);
}

struct EqualCase {
    const char* why;
    VECTOR3 a, b;
    bool equal;
};

void PrintTo(const EqualCase& c, std::ostream* os) { *os << c.why; }

// The tolerance is exclusive: a difference of 1e-05 already counts as unequal, and one component
// outside it is enough. NaN minus NaN is NaN, which is not below any tolerance, so even the same
// NaN vector on both sides is unequal.
const EqualCase kEqualCases[] = {
    {"x differs by exactly the tolerance", {1e-05, 0, 0}, {0, 0, 0}, false},
    {"y differs by exactly the tolerance", {0, 0, 0}, {0, 1e-05, 0}, false},
    {"z differs by exactly the tolerance", {2, 2, 2 + 1e-05}, {2, 2, 2}, false},
    {"all within half the tolerance", {5e-06, -5e-06, 5e-06}, {0, 0, 0}, true},
    {"identical", {1.5, -2.5, 3}, {1.5, -2.5, 3}, true},
    {"a large difference in z only", {0, 0, 0}, {0, 0, 1}, false},
    {"not a number never equals", {kNaN, 0, 0}, {kNaN, 0, 0}, false},
};

class Equal : public ::testing::TestWithParam<EqualCase> {};

TEST_P(Equal, ComparesEachComponentWithinTheTolerance) {
    const EqualCase& c = GetParam();
    EXPECT_EQ(vecequal(c.a, c.b), c.equal) << c.why;
    // Swapping the arguments flips the sign of each difference. A comparison that forgot the
    // magnitude would take 0 - 1 = -1 as below the tolerance and pass in one direction only.
    EXPECT_EQ(vecequal(c.b, c.a), c.equal) << c.why << " (swapped)";
}

INSTANTIATE_TEST_SUITE_P(Vectors, Equal, ::testing::ValuesIn(kEqualCases));

TEST(Arithmetic, ComponentWise) {
    const VECTOR3 s = vecscale({1, -2, 0.5}, 4);
    EXPECT_EQ(s.x, 4.0);
    EXPECT_EQ(s.y, -8.0);
    EXPECT_EQ(s.z, 2.0);
    const VECTOR3 a = vecadd({1, 2, 3}, {10, 20, 30});
    EXPECT_EQ(a.x, 11.0);
    EXPECT_EQ(a.y, 22.0);
    EXPECT_EQ(a.z, 33.0);
    // The second argument is taken from the first: 1 - 10 = -9. The other order would give 9.
    const VECTOR3 d = vecsub({1, 2, 3}, {10, 20, 30});
    EXPECT_EQ(d.x, -9.0);
    EXPECT_EQ(d.y, -18.0);
    EXPECT_EQ(d.z, -27.0);
}

struct Max3Case {
    double a, b, c, out;
};

void PrintTo(const Max3Case& c, std::ostream* os) { *os << c.a << "," << c.b << "," << c.c; }

// For {NaN, 1, 2}, 2 > 1 selects 2, then NaN > 2 is false and 2 stays. For {1, 2, NaN}, NaN > 2 is
// false so 2 stays, and 1 > 2 is false as well.
const Max3Case kMax3Cases[] = {
    {1, 3, 2, 3},
    {3, 1, 2, 3},
    {1, 2, 3, 3},
    {-1, -1, -1, -1},
    {-5, -2, -9, -2},
    // The order of comparison shows with a value that compares false:
    // c against b first, then a against the larger of those.
    {kNaN, 1, 2, 2},
    {1, 2, kNaN, 2},
};

class Max3 : public ::testing::TestWithParam<Max3Case> {};

TEST_P(Max3, TakesTheLargest) {
    const Max3Case& c = GetParam();
    // EXPECT_EQ can serve here because no row expects NaN. The case that yields NaN has its own
    // test below.
    EXPECT_EQ(max3(c.a, c.b, c.c), c.out) << c.a << ", " << c.b << ", " << c.c;
}

INSTANTIATE_TEST_SUITE_P(Values, Max3, ::testing::ValuesIn(kMax3Cases));

TEST(Max3, NotANumberInTheMiddleLosesToTheLast) {
    // c > b is false for b = NaN, so t = b; then a > NaN is false too.
    EXPECT_TRUE(std::isnan(max3(5, kNaN, 1)));
}

// ---- spherical conversions ----------------------------------------------------

struct SphCase {
    const char* why;
    VECTOR3 in;
    // The reference radius is subtracted from the vector's length to give the third result.
    double r0;
    double lat, lng, rad;
};

void PrintTo(const SphCase& c, std::ostream* os) { *os << c.why; }

// Longitude is signed and depends on the signs of both x and y: {-1, -1, 0} gives -3/4 pi and not
// 5/4 pi. At the poles, where x and y are both zero, it is 0. The radius term is the length minus
// r0, so {0, 0.5, 0} with r0 = 1 gives -0.5.
const SphCase kSphCases[] = {
    {"on the y axis", {0, 1, 0}, 1, 0, kPi / 2, 0},
    {"on the x axis", {2, 0, 0}, 1, 0, 0, 1},
    {"second quadrant", {-1, 1, 0}, 1, 0, 3 * kPi / 4, std::sqrt(2.0) - 1},
    {"third quadrant", {-1, -1, 0}, 1, 0, -3 * kPi / 4, std::sqrt(2.0) - 1},
    {"fourth quadrant", {1, -1, 0}, 1, 0, -kPi / 4, std::sqrt(2.0) - 1},
    {"45 degrees north on the meridian", {1, 0, 1}, 1, kPi / 4, 0, std::sqrt(2.0) - 1},
    {"north pole", {0, 0, 3}, 1, kPi / 2, 0, 2},
    {"south pole", {0, 0, -3}, 0, -kPi / 2, 0, 3},
    {"below the reference radius", {0, 0.5, 0}, 1, 0, kPi / 2, -0.5},
};

class Cart2Sph : public ::testing::TestWithParam<SphCase> {};

TEST_P(Cart2Sph, GivesLatitudeLongitudeAndRadiusTerm) {
    const SphCase& c = GetParam();
    // cart2sph overwrites its argument with latitude, longitude and radius term, so it needs a
    // copy of the constant row.
    VECTOR3 v = c.in;
    cart2sph(v, c.r0);
    EXPECT_DOUBLE_EQ(v.x, c.lat) << c.why;
    EXPECT_DOUBLE_EQ(v.y, c.lng) << c.why;
    // The radius term is a difference of two close numbers, such as sqrt(2) - 1, which loses
    // relative accuracy. Hence an absolute tolerance.
    EXPECT_NEAR(v.z, c.rad, 1e-15) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Frames, Cart2Sph, ::testing::ValuesIn(kSphCases));

TEST(Sph2Cart, PlacesPointsInTheBodyFrame) {
    // The third argument is the full distance from the centre, not a height above a reference
    // radius as in the result of cart2sph.
    const VECTOR3 meridian = sph2cart(0, 0, 6371000);
    EXPECT_EQ(meridian.x, 6371000.0);
    EXPECT_EQ(meridian.y, 0.0);
    EXPECT_EQ(meridian.z, 0.0);

    const VECTOR3 east = sph2cart(0, kPi / 2, 5);
    // kPi / 2 is a rounded value, so its cosine is a tiny residue and not exactly 0.
    EXPECT_NEAR(east.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(east.y, 5.0);

    const double r = 1737400.0;
    for (double lng : {0.0, 1.0, -2.5}) {
        const VECTOR3 pole = sph2cart(kPi / 2, lng, r);
        // The same residue is multiplied here by a radius of about 1.7 million, so the tolerance
        // has to be wider than for radius 5. Longitude must not matter at the pole.
        EXPECT_NEAR(pole.x, 0.0, 1e-9) << lng;
        EXPECT_NEAR(pole.y, 0.0, 1e-9) << lng;
        EXPECT_DOUBLE_EQ(pole.z, r) << lng;
        EXPECT_DOUBLE_EQ(veclen(pole), r) << lng;
    }
}

TEST(Sph2Cart, RoundTripsThroughCart2Sph) {
    const double lat = 0.3, lng = -2.0, r = 1000.0;
    VECTOR3 v = sph2cart(lat, lng, r);
    // Passing the same r as reference radius makes the third result 0. The longitude -2.0 lies in
    // the third quadrant, so the round trip also depends on the choice of quadrant.
    cart2sph(v, r);
    EXPECT_DOUBLE_EQ(v.x, lat);
    EXPECT_DOUBLE_EQ(v.y, lng);
    EXPECT_NEAR(v.z, 0.0, 1e-12);
}

// ---- matrices ------------------------------------------------------------------

const MATRIX3 kRows{1, 2, 3,
                    4, 5, 6,
                    7, 8, 9};

TEST(Matvec, CombinesTheRowsWeightedByTheComponents) {
    // x * row 0 + y * row 1 + z * row 2, not the product with the columns.
    const VECTOR3 r = matvec({1, 2, 3}, kRows);
    // 1*1 + 2*4 + 3*7 = 30. The product with the columns would give 1*1 + 2*2 + 3*3 = 14, so this
    // value tells the two conventions apart.
    EXPECT_EQ(r.x, 30.0);
    EXPECT_EQ(r.y, 36.0);
    EXPECT_EQ(r.z, 42.0);

    const MATRIX3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const VECTOR3 same = matvec({0.1, -7, 1e10}, identity);
    EXPECT_EQ(same.x, 0.1);
    EXPECT_EQ(same.y, -7.0);
    EXPECT_EQ(same.z, 1e10);
}

TEST(Matvec, WithTheTransposeProjectsOntoTheRows) {
    // Transposing first turns the weighted sum of rows into one dot product per row of kRows,
    // which is how to get the other convention from matvec.
    const VECTOR3 r = matvec({1, 2, 3}, mattrans(kRows));
    EXPECT_EQ(r.x, 14.0);  // row 0 . v
    // 4*1 + 5*2 + 6*3 = 32, and for the last row 7*1 + 8*2 + 9*3 = 50.
    EXPECT_EQ(r.y, 32.0);
    EXPECT_EQ(r.z, 50.0);
}

TEST(Mattrans, SwapsRowsAndColumnsAndUndoesItself) {
    const MATRIX3 t = mattrans(kRows);
    const MATRIX3 expected{1, 4, 7, 2, 5, 8, 3, 6, 9};
    EXPECT_EQ(std::memcmp(&t, &expected, sizeof t), 0);
    MATRIX3 m = kRows;
    // The result goes back into its own argument, and two transpositions must restore the matrix
    // to the bit.
    m = mattrans(m);
    m = mattrans(m);
    EXPECT_EQ(std::memcmp(&m, &kRows, sizeof m), 0);
}

}  // namespace
