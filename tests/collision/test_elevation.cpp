// The terrain elevation query over the fake host and the fake provider:
// when the provider is asked, what it is handed, and how its answer is
// turned into a grid multiple.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <ostream>
#include <limits>

#include "caller_fpu.h"
#include "double_bits.h"
#include "elevation.h"
#include "fake_bridge.h"
#include "extended_precision.h"
#include "maths.h"
#include "quarrix/math_constants.h"
#include "qxvar.h"
#include "registry.h"
#include "state_elevation.h"

namespace {

// Radius given to the fake body. Tests write answers as kMoon plus a height, so the elevation
// expected back is that height rounded to tenths.
constexpr double kMoon = 1737400.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Ignores the position and returns the double behind `user`, so the pointed-to value must outlive
// the registration. Tests that care about the position read it from the bridge's record of the
// last query.
double answerof(const VECTOR3&, void* user) { return *static_cast<double*>(user); }

// Fixture with one body, one vessel and no provider; a test installs one through provide() or
// leaves it out.
class Elevation : public ::testing::Test {
protected:
    // qxvar is global and outlives a single test, so old state is released before new state is
    // built. The body is added before the vessel because the vessel takes the body's handle
    // number, and the index lookup comes after initialisation.
    void SetUp() override {
        releasestate();
        moon = fb.addbody("Moon", kMoon);
        lander = fb.addvessel("Lander", moon);
        fb.focus = lander;
        fb.runinitint();
        registervessel(fb.handle(lander), false);
        body = bodyindex("Moon");
        // The tests write to BodyRegistry[0] directly, so they hold only if the body got index 0.
        // A fatal failure here also makes the framework skip the test body.
        ASSERT_EQ(body, 0);
        // Identity axes make the body frame and the global frame coincide. They are set by hand
        // because no simulation step runs here to fill them; tests about direction overwrite them.
        qxvar.BodyRegistry[0].gaxes = MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    }

    // The provider answers `answer` below `maxalt`.
    void provide(double a, double maxalt = 1e9) {
        // Kept in a member because the provider gets its address, which has to stay valid until
        // the query runs.
        answer = a;
        fb.setprovider(answerof, &answer, maxalt);
    }

    qxfake::FakeBridge fb;
    int moon = -1, lander = -1;
    int32_t body = -1;
    double answer = 0.0;
};

// ---- rounding of the answer to the grid --------------------------------------

struct RoundCase {
    const char* why;
    double radius;
    double answer;
    double expected;  // compared bit for bit
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.why; }

// Worked case: 123.456 times 10 is 1234.56, which rounds to 1235 tenths, or 123.5. The 0.05 row
// uses radius 0 so that subtracting the radius costs no bits: the double 0.05 is exactly half the
// double 0.1, and this tie must go down to 0. The last row lies one above the no-data value
// -2147483647, so it has to survive as a height.
const RoundCase kRoundCases[] = {
    {"rounds to the nearest tenth", kMoon, kMoon + 123.456, 123.5},
    {"below the mean radius", kMoon, kMoon - 50.04, -50.0},
    {"less than half a tenth", kMoon, kMoon + 0.04, 0.0},
    // k = 1/0.1 kept extended lies just below 10: 0.75 * k lies just below
    // 7.5, and 7 / k is the double just above 0.7. Rounding k to double
    // first would give the tie 7.5 and 0.8.
    {"0.75 gives 7 tenths", kMoon, kMoon + 0.75, std::nextafter(0.7, 1.0)},
    // 12 tenths: 12 times the double 0.1 lies halfway between two doubles;
    // dividing by the extended k lands on the upper one.
    {"1.25 gives 12 tenths", kMoon, kMoon + 1.25, std::nextafter(1.2, 2.0)},
    {"the double 0.05 gives 0", 0.0, 0.05, 0.0},
    {"just above the no-data value is data", kMoon, kMoon - 2147483646.0, -2147483646.0},
};

class Rounding : public Elevation, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(Rounding, AnswerLessRadiusRoundsToTenths) {
    const RoundCase& c = GetParam();
    // Overwrites the registry entry after setup, so the test also fixes that the radius subtracted
    // is the entry's own at the time of the query.
    qxvar.BodyRegistry[0].radius = c.radius;
    provide(c.answer);
    const double e = stateelevation(body, false, 0.1, 0.2, 0.0);
    // Bits are compared because several expected values differ from their neighbours by one unit
    // in the last place, which a tolerance would hide; it also tells 0.0 from -0.0.
    EXPECT_EQ(bits(e), bits(c.expected)) << c.why << ": got " << e;
    EXPECT_EQ(fb.heightcalls, 1u);
}

#if QX_TEST_HAS_X87
TEST_P(Rounding, SameBitsUnderTheHostsFloatingPointSettings) {
    const RoundCase& c = GetParam();
    qxvar.BodyRegistry[0].radius = c.radius;
    provide(c.answer);
    for (bool nearest : {true, false}) {
        double e = 0.0;
        // The settings expected both on entry and on return, worked out from the current ones
        // before the call so the comparison below can show that nothing leaked.
        const FpuSettings before = hostlike(readfpu(), nearest);
        const FpuSettings after = underhostfpu(
            [&] {
                // Opened inside the lambda so that it starts from the host's settings and ends
                // before control returns. The extended quotient the rounding cases depend on needs
                // this precision while the query runs.
                ExtendedPrecisionScope scope;
                e = stateelevation(body, false, 0.1, 0.2, 0.0);
            },
            nearest);
        EXPECT_EQ(bits(e), bits(c.expected)) << c.why << ": got " << e << ", nearest " << nearest;
        EXPECT_EQ(after.x87, before.x87);
        EXPECT_EQ(after.mxcsr, before.mxcsr);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Grid, Rounding, ::testing::ValuesIn(kRoundCases));

// ---- answers that count as no data ---------------------------------------------

struct NoDataCase {
    const char* why;
    double answer;
};

void PrintTo(const NoDataCase& c, std::ostream* os) { *os << c.why; }

// The no-data test applies to the height after the radius is subtracted, hence the kMoon terms. In
// the 64-bit row, 9.3e17 m is 9.3e18 tenths, above the signed limit of about 9.22e18, so the count
// would overflow.
const NoDataCase kNoDataCases[] = {
    {"far below the no-data value", kMoon - 3000000000.0},
    {"exactly the no-data value", kMoon - 2147483647.0},
    {"not a number", kNaN},
    {"minus infinity", -kInf},
    {"plus infinity", kInf},
    {"too large to count in tenths with 64 bits", kMoon + 9.3e17},
    {"far too large", 1e300},
};

class NoData : public Elevation, public ::testing::WithParamInterface<NoDataCase> {};

TEST_P(NoData, GivesZero) {
    provide(GetParam().answer);
    const double e = stateelevation(body, false, 0.5, -1.0, 10.0);
    EXPECT_EQ(bits(e), bits(0.0)) << GetParam().why << ": got " << e;
    // One call shows that the zero comes from judging the answer, not from skipping the provider.
    EXPECT_EQ(fb.heightcalls, 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, NoData, ::testing::ValuesIn(kNoDataCases));

// The counterpart to the overflow case: 9.2e17 m is 9.2e18 tenths, just under the signed 64-bit
// limit. Doubles of this size are 128 apart, so adding kMoon is itself rounded and the comparison
// allows a few units in the last place.
TEST_F(Elevation, LargeAnswersThatStillCountInTenthsAreKept) {
    provide(kMoon + 9.2e17);
    EXPECT_DOUBLE_EQ(stateelevation(body, false, 0, 0, 0), 9.2e17);
}

// ---- whether the provider is asked ---------------------------------------------

TEST_F(Elevation, NoProviderGivesZeroEverywhere) {
    fb.clearprovider();  // a call through the null binding would crash
    // Columns are longitude, latitude, altitude, while the query takes latitude first; hence w[1]
    // before w[0] below.
    const double where[][3] = {{0, 0, 0}, {1.2, -0.7, 5000}, {-3, 1.5, -100}, {0, 0, 1e12}};
    for (const auto& w : where) {
        for (bool mode : {false, true}) {
            EXPECT_EQ(bits(stateelevation(body, mode, w[1], w[0], w[2])), bits(0.0));
        }
    }
}

struct LimitCase {
    const char* why;
    double maxalt;
    double alt;
    // Whether the height function is expected to be called; if not, the elevation must be 0.
    bool asked;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.why; }

// The comparison is strict and has to be phrased as "altitude below maximum". With NaN on either
// side that is false, so the provider is not asked; a test for "at or above" would also be false
// and would let NaN through.
const LimitCase kLimitCases[] = {
    {"at exactly the maximum", 500.0, 500.0, false},
    {"above the maximum", 500.0, 501.0, false},
    {"just below the maximum", 500.0, 499.99, true},
    {"a maximum that is not a number", kNaN, 0.0, false},
    {"an altitude that is not a number", 500.0, kNaN, false},
};

class Limit : public Elevation, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limit, AsksOnlyStrictlyBelowTheProvidersMaximum) {
    const LimitCase& c = GetParam();
    provide(kMoon + 12.3, c.maxalt);
    const double e = stateelevation(body, false, 0.3, 0.3, c.alt);
    // The maximum is fetched once even when the query is then refused, while the height call
    // depends on the result.
    EXPECT_EQ(fb.maxaltcalls, 1u) << c.why;
    EXPECT_EQ(fb.heightcalls, c.asked ? 1u : 0u) << c.why;
    EXPECT_DOUBLE_EQ(e, c.asked ? 12.3 : 0.0) << c.why;
}

INSTANTIATE_TEST_SUITE_P(MaxAlt, Limit, ::testing::ValuesIn(kLimitCases));

// ---- the vector handed to the provider -------------------------------------------

struct QueryCase {
    const char* why;
    bool mode;
    double alt;
    double lat, lng;
    // Expected distance of the query point from the body's centre.
    double length;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.why; }

// The first mode puts the point 1000 above the given altitude, the second a whole radius above it.
// At altitude 250 that is 1737400 + 1250 = 1738650 against 2 * 1737400 + 250 = 3475050.
const QueryCase kQueryCases[] = {
    {"vessel mode: radius + altitude + 1000", false, 0.0, 0.4, -1.1, kMoon + 1000.0},
    {"vessel mode at altitude", false, 250.0, -0.9, 2.9, kMoon + 1250.0},
    {"maximum mode: twice the radius", true, 0.0, 0.4, -1.1, 2 * kMoon},
    {"maximum mode at altitude", true, 250.0, 1.3, 0.2, 2 * kMoon + 250.0},
};

class Query : public Elevation, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Query, LengthAndDirectionFollowTheBodyAxes) {
    const QueryCase& c = GetParam();
    // Body axes turned against the global frame: lng 0 toward global y,
    // lng 90 deg toward global -x, the pole tilted away from global z.
    const double t = 0.3;
    // The rows are orthonormal, so the turn keeps the length, and the matrix is not symmetric, so
    // using its transpose by mistake would change the result.
    qxvar.BodyRegistry[0].gaxes = MATRIX3{0, 1, 0,
                                    -std::cos(t), 0, std::sin(t),
                                    std::sin(t), 0, std::cos(t)};
    provide(kMoon);
    stateelevation(body, c.mode, c.lat, c.lng, c.alt);
    // Fatal, because the recorded query means nothing if the provider was not called.
    ASSERT_EQ(fb.heightcalls, 1u);
    const VECTOR3 q = fb.lastquery;
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), c.length, 1e-6) << c.why;

    // Unit direction in the body frame: longitude 0 on the equator is the first axis, the pole the
    // third. Weighting the rows of gaxes by these three numbers gives the global vector checked
    // below.
    const double d0 = std::cos(c.lat) * std::cos(c.lng), d1 = std::cos(c.lat) * std::sin(c.lng),
                 d2 = std::sin(c.lat);
    const MATRIX3& g = qxvar.BodyRegistry[0].gaxes;
    EXPECT_NEAR(q.x, c.length * (d0 * g.m11 + d1 * g.m21 + d2 * g.m31), 1e-6) << c.why;
    EXPECT_NEAR(q.y, c.length * (d0 * g.m12 + d1 * g.m22 + d2 * g.m32), 1e-6) << c.why;
    EXPECT_NEAR(q.z, c.length * (d0 * g.m13 + d1 * g.m23 + d2 * g.m33), 1e-6) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Modes, Query, ::testing::ValuesIn(kQueryCases));

// At latitude 90 degrees the cosine is about 6e-17, so the first two rows contribute far less than
// the tolerance and longitude drops out. The third row has unit length (0.01 + 0.04 + 0.95) but is
// not square to the others, which does not matter here.
TEST_F(Elevation, AtThePoleTheVectorIsTheThirdAxisRow) {
    const double t = 0.7;
    qxvar.BodyRegistry[0].gaxes = MATRIX3{std::cos(t), std::sin(t), 0,
                                    -std::sin(t), std::cos(t), 0,
                                    0.1, -0.2, std::sqrt(1 - 0.05)};
    const MATRIX3& g = qxvar.BodyRegistry[0].gaxes;
    provide(kMoon);
    for (double lng : {0.0, 1.0, -2.0, 3.0}) {
        stateelevation(body, false, kPi / 2, lng, 0.0);
        const double r = kMoon + 1000.0;
        EXPECT_NEAR(fb.lastquery.x, r * g.m31, 1e-6) << lng;
        EXPECT_NEAR(fb.lastquery.y, r * g.m32, 1e-6) << lng;
        EXPECT_NEAR(fb.lastquery.z, r * g.m33, 1e-6) << lng;
    }
}

// All-zero axes are not treated as an error: the provider is still asked, with a zero vector, and
// its answer is rounded as usual.
TEST_F(Elevation, AxesNoStepHasFilledHandTheProviderTheZeroVector) {
    qxvar.BodyRegistry[0].gaxes = MATRIX3{};
    provide(kMoon + 3.0);
    const double e = stateelevation(body, false, 0.5, 0.5, 0.0);
    EXPECT_EQ(fb.lastquery.x, 0.0);
    EXPECT_EQ(fb.lastquery.y, 0.0);
    EXPECT_EQ(fb.lastquery.z, 0.0);
    EXPECT_DOUBLE_EQ(e, 3.0);
}

// The registry holds one body, so index 1 is the first past the end and -1 lies before the start.
// All must be refused before the provider is reached.
TEST_F(Elevation, AnIndexOfNoBodyEntryHasNoTerrain) {
    provide(kMoon + 12.3);
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_EQ(bodyat(index), nullptr) << index;
        EXPECT_EQ(bits(stateelevation(index, false, 0, 0, 0)), bits(0.0)) << index;
    }
    EXPECT_EQ(fb.heightcalls, 0u);
}

// Plants recognisable values first, then queries in both modes and checks that they are still
// there. A query that cached anything in these fields would fail.
TEST_F(Elevation, WritesNoState) {
    qxvar.stepvalid = 7;
    qxvar.VesselRegistry[0].valid = true;
    qxvar.VesselRegistry[0].atl = 42.0;
    // A copy, not a reference; otherwise the entry would be compared with itself.
    pstyp bodybefore = qxvar.BodyRegistry[0];
    provide(kMoon + 12.3);
    stateelevation(body, false, 0.1, 0.1, 0.0);
    stateelevation(body, true, 0.1, 0.1, 0.0);
    EXPECT_EQ(qxvar.stepvalid, 7);
    EXPECT_EQ(qxvar.BodyCount, 1);
    EXPECT_EQ(qxvar.VesselCount, 1);
    EXPECT_EQ(qxvar.BodyRegistry[0].radius, bodybefore.radius);
    EXPECT_EQ(std::memcmp(&qxvar.BodyRegistry[0].gaxes, &bodybefore.gaxes, sizeof(MATRIX3)), 0);
    EXPECT_EQ(std::memcmp(&qxvar.BodyRegistry[0].vaxes, &bodybefore.vaxes, sizeof(MATRIX3)), 0);
    EXPECT_TRUE(qxvar.VesselRegistry[0].valid);
    EXPECT_EQ(qxvar.VesselRegistry[0].atl, 42.0);
}

// ---- a body-aware provider ----------------------------------------------------------
//
// Asked by the body entry's name about the point in the body's own frame,
// never through the classic pair, and its answers taken exactly as the
// classic ones: the same tables of cases hold for it.

double bodyanswerof(const char*, const VECTOR3&, void* user) { return *static_cast<double*>(user); }

// Adds a provider of the second kind to the same fixture, so the shared case tables can run
// against it unchanged.
class BodyAware : public Elevation {
protected:
    void providebody(double a, double maxalt = 1e9) {
        answer = a;
        fb.setbodyprovider(bodyanswerof, &answer, maxalt);
    }
};

class BodyRounding : public BodyAware, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(BodyRounding, AnswerLessRadiusRoundsAsForAClassicProvider) {
    const RoundCase& c = GetParam();
    qxvar.BodyRegistry[0].radius = c.radius;
    providebody(c.answer);
    const double e = stateelevation(body, false, 0.1, 0.2, 0.0);
    EXPECT_EQ(bits(e), bits(c.expected)) << c.why << ": got " << e;
    EXPECT_EQ(fb.bodycalls, 1u);
    EXPECT_EQ(fb.heightcalls, 0u);
    // The classic maximum must stay unasked too, not just the classic height function.
    EXPECT_EQ(fb.maxaltcalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(Grid, BodyRounding, ::testing::ValuesIn(kRoundCases));

class BodyNoData : public BodyAware, public ::testing::WithParamInterface<NoDataCase> {};

TEST_P(BodyNoData, GivesZero) {
    providebody(GetParam().answer);
    const double e = stateelevation(body, false, 0.5, -1.0, 10.0);
    EXPECT_EQ(bits(e), bits(0.0)) << GetParam().why << ": got " << e;
    EXPECT_EQ(fb.bodycalls, 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, BodyNoData, ::testing::ValuesIn(kNoDataCases));

class BodyLimit : public BodyAware, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BodyLimit, AsksOnlyStrictlyBelowTheBodysMaximum) {
    const LimitCase& c = GetParam();
    providebody(kMoon + 12.3, c.maxalt);
    const double e = stateelevation(body, false, 0.3, 0.3, c.alt);
    EXPECT_EQ(fb.bodymaxaltcalls, 1u) << c.why;
    // The maximum is looked up per body, so the name has to be passed to this call as well as to
    // the height call.
    EXPECT_STREQ(fb.lastmaxaltbody, "Moon") << c.why;
    EXPECT_EQ(fb.bodycalls, c.asked ? 1u : 0u) << c.why;
    EXPECT_DOUBLE_EQ(e, c.asked ? 12.3 : 0.0) << c.why;
    EXPECT_EQ(fb.maxaltcalls + fb.heightcalls, 0u) << c.why;
}

INSTANTIATE_TEST_SUITE_P(MaxAlt, BodyLimit, ::testing::ValuesIn(kLimitCases));

class BodyQuery : public BodyAware, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(BodyQuery, ThePointIsInTheBodyFrameWhateverTheAxes) {
    const QueryCase& c = GetParam();
    // Axes turned as in the classic case: they must not reach the point.
    const double t = 0.3;
    qxvar.BodyRegistry[0].gaxes = MATRIX3{0, 1, 0,
                                    -std::cos(t), 0, std::sin(t),
                                    std::sin(t), 0, std::cos(t)};
    providebody(kMoon);
    stateelevation(body, c.mode, c.lat, c.lng, c.alt);
    ASSERT_EQ(fb.bodycalls, 1u);
    EXPECT_STREQ(fb.lastbody, "Moon");
    const VECTOR3 q = fb.lastbodypoint;
    // The same direction as in the classic case but without the gaxes product. If the turned axes
    // leaked in, these components would no longer match.
    EXPECT_NEAR(q.x, c.length * std::cos(c.lat) * std::cos(c.lng), 1e-6) << c.why;
    EXPECT_NEAR(q.y, c.length * std::cos(c.lat) * std::sin(c.lng), 1e-6) << c.why;
    EXPECT_NEAR(q.z, c.length * std::sin(c.lat), 1e-6) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Modes, BodyQuery, ::testing::ValuesIn(kQueryCases));

TEST_F(BodyAware, SameAnswerAsAClassicProviderOverTheSameTerrain) {
    // One terrain, a function of the direction in the body frame, served
    // once through each kind of entry over axes turned about the pole: the
    // classic provider turns the global vector back into the body frame.
    const double t = 1.1;
    const MATRIX3 g{std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1};
    qxvar.BodyRegistry[0].gaxes = g;
    struct Terrain {
        static double at(double x, double y, double z) {
            // Dividing by the length makes the terrain depend on direction alone, so the distance
            // at which the query places its point has no effect.
            const double len = std::sqrt(x * x + y * y + z * z);
            return kMoon + 700.0 * x / len - 321.0 * y / len + 45.0 * z / len;
        }
    };
    // Without captures the lambda converts to a plain function pointer, so the axes have to travel
    // through `user`. Dotting with the rows undoes the query's turn because g is a rotation.
    auto classic = [](const VECTOR3& v, void* user) {
        const MATRIX3& m = *static_cast<const MATRIX3*>(user);
        // Body frame = rows of gaxes dotted with the global vector.
        return Terrain::at(v.x * m.m11 + v.y * m.m12 + v.z * m.m13, v.x * m.m21 + v.y * m.m22 + v.z * m.m23,
                           v.x * m.m31 + v.y * m.m32 + v.z * m.m33);
    };
    auto bodyaware = [](const char*, const VECTOR3& p, void*) { return Terrain::at(p.x, p.y, p.z); };
    // Longitude first, then latitude. For the last pair the terrain is 700 * 0.0707 + 45 * 0.9975,
    // about 94.403, which becomes 94.4.
    const double where[][2] = {{0.1, 0.2}, {-1.3, 0.9}, {2.8, -1.2}, {0.0, 1.5}};
    for (const auto& w : where) {
        fb.setprovider(classic, &qxvar.BodyRegistry[0].gaxes);
        const double c = stateelevation(body, false, w[1], w[0], 0.0);
        fb.setbodyprovider(bodyaware, nullptr);
        const double b = stateelevation(body, false, w[1], w[0], 0.0);
        // Turning the vector there and back leaves tiny rounding differences; snapping to tenths
        // removes them as long as no height lies next to a half-tenth, so the bits can be equal.
        EXPECT_EQ(bits(c), bits(b)) << w[0] << "," << w[1] << ": " << c << " against " << b;
        // Rules out a hollow match in which both queries returned 0 as no data.
        EXPECT_NE(bits(c), bits(0.0));
    }
}

TEST_F(BodyAware, TheNameIsTheBodyEntrysWholeName) {
    // 300 characters, so a copy cut to a 256-byte buffer would show up in the comparisons.
    const std::string longname(300, 'q');
    qxvar.BodyRegistry[0].name = longname;
    providebody(kMoon + 5.0);
    EXPECT_DOUBLE_EQ(stateelevation(body, false, 0.1, 0.1, 0.0), 5.0);
    EXPECT_EQ(std::string(fb.lastbody), longname);
    EXPECT_EQ(std::string(fb.lastmaxaltbody), longname);
}

TEST_F(BodyAware, WithoutAProviderNeitherPairIsAsked) {
    providebody(kMoon + 5.0);
    // Only the flag is cleared; the functions stay installed. The flag alone must stop the query,
    // before either maximum is fetched.
    qxvar.provider.hasprovider = false;
    EXPECT_EQ(bits(stateelevation(body, false, 0.1, 0.1, 0.0)), bits(0.0));
    EXPECT_EQ(fb.bodycalls + fb.bodymaxaltcalls + fb.heightcalls + fb.maxaltcalls, 0u);
}

}  // namespace
