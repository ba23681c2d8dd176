// Our own sine, cosine and arctangent: the same bits on both targets (a
// table of inputs and the nearest long double to each true value, checked
// on every target), the C library's special cases, and, natively, agreement
// with the C library's own long double functions over many arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "caller_fpu.h"
#include "double_bits.h"
#include "extended_precision.h"
#include "maths.h"
#include "quarrix/exact_trig.h"

namespace {

typedef long double ld;

// The 80 bits of an x87 value (the rest of the object is padding).
bool samebits(ld a, ld b) { return std::memcmp(&a, &b, 10) == 0; }

// Printed from the bits: the runtime's printf cannot be trusted with long
// double on every target.
std::string hex(ld v) {
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, &v, 8);
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s0x%016llXp%d", (se & 0x8000) ? "-" : "", static_cast<unsigned long long>(m),
                  static_cast<int>(se & 0x7FFF) - 16383 - 63);
    return buf;
}

const ld kPiLd = 0xC90FDAA22168C235p-62L;
const ld kPio2Ld = 0xC90FDAA22168C235p-63L;
const ld kPio4Ld = 0xC90FDAA22168C235p-64L;
const ld k3Pio4Ld = 0x96CBE3F9990E91A8p-62L;
const ld kInf = std::numeric_limits<ld>::infinity();
const ld kNaN = std::numeric_limits<ld>::quiet_NaN();

// ---- the same bits on every target --------------------------------------------------

struct SinCosCase {
    const char* x_text;
    ld x;
    ld sin, cos;  // the long doubles nearest the true values
};

void PrintTo(const SinCosCase& c, std::ostream* os) { *os << c.x_text; }

const SinCosCase kSinCos[] = {
    // The short pi/2 the modules form, 3.14159265358979 * 0.5, and the short pi.
    {"0x1.921fb54442d11p+0", 0x1.921fb54442d11p+0L, 0x8000000000000000p-63L, 0xE8D313198A2E0370p-113L},
    {"0x1.921fb54442d0ep+1", 0x1.921fb54442d0ep+1L, 0xA469898CC51701B8p-111L, -0x8000000000000000p-63L},
    // The long double nearest pi/2: its cosine is what that rounding left out.
    {"0xC90FDAA22168C235p-63L", 0xC90FDAA22168C235p-63L, 0x8000000000000000p-63L, -0xECE675D1FC8F8CBBp-129L},
    // Beyond the short reduction: 1e22, 2^15999, and a double close to a
    // multiple of pi/2 (6381956970095103 * 2^797).
    {"0x1.0f0cf064dd592p+73", 0x1.0f0cf064dd592p+73L, -0xDA29D5BB5F9CB87Dp-64L, 0x85F167780E479C9Ap-64L},
    {"0x8000000000000000p15937L", 0x8000000000000000p15937L, 0xB301C733F168E24Ep-64L, 0xB7027515188F5E06p-64L},
    {"0x1.6ac5b262ca1ffp+849", 0x1.6ac5b262ca1ffp+849L, 0x8000000000000000p-63L, -0x8A5739735D1177A3p-124L},
    // Body angles of the tests and of the host's bodies.
    {"0x1.2cccccccccccdp+2", 0x1.2cccccccccccdp+2L, -0xFFFAF879BF6293F7p-64L, -0xCAF9D21A83519C27p-70L},
    {"-0x1.199999999999ap+1", -0x1.199999999999ap+1L, -0xCEF99ECD56B83F13p-64L, -0x96A8025C456B8274p-64L},
    {"0x1.a3d70a3d70a3dp-2", 0x1.a3d70a3d70a3dp-2L, 0xCC16859725B35551p-65L, 0xEAC86E247A5997B9p-64L},
    {"0x1.a9fbe76c8b439p-6", 0x1.a9fbe76c8b439p-6L, 0xD4F7CF175F428C58p-69L, 0xFFE9D99ED4C63D53p-64L},
    {"0x1.9p+6", 0x1.9p+6L, -0x81A12DBC626DC038p-64L, 0xDCC0EDFB32FEFB20p-64L},
    {"0x1.e848p+19", 0x1.e848p+19L, -0xB332592B46C33A4Dp-65L, 0xEFCEFCC836996357p-64L},
    {"0x1.cp+2", 0x1.cp+2L, 0xA83046136850421Ep-64L, 0xC0FFBCF6C900BAB0p-64L},
    // -4 pi as a double, one rounding away from the multiple.
    {"-0x1.921fb54442d18p+3", -0x1.921fb54442d18p+3L, 0x8D313198A2E03707p-114L, 0x8000000000000000p-63L},
    // Small: sin x is x to the last bit at 1e-10, but not at 1/12 of 2^-2.
    {"0x1.b7cdfd9d7bdbbp-34", 0x1.b7cdfd9d7bdbbp-34L, 0xDBE6FECEBDEDD800p-97L, 0x8000000000000000p-63L},
    {"0xAAAAAAAAAAAAAAAAp-69L", 0xAAAAAAAAAAAAAAAAp-69L, 0xAAA7819909C02246p-69L, 0xFFF1C73E27E876DEp-64L},
    {"-0xFFFFFFFFFFFFFFFFp-64L", -0xFFFFFFFFFFFFFFFFp-64L, -0xD76AA47848677020p-64L, 0x8A51407DA8345C93p-64L},
    // Either side of where the short reduction hands over to the long one.
    {"0x1.fffffep+21", 0x1.fffffep+21L, 0xE3D5D02223B61574p-64L, 0xE97872946BBFCB14p-65L},
    {"0x1p+22", 0x1p+22L, 0xF9A2147CA495109Cp-64L, 0xE2F4A2612EEFE2CEp-66L},
};

class SinCosBits : public ::testing::TestWithParam<SinCosCase> {};

TEST_P(SinCosBits, AreTheNearestLongDoubles) {
    const SinCosCase& c = GetParam();
    EXPECT_TRUE(samebits(qxsin(c.x), c.sin)) << hex(qxsin(c.x)) << " want " << hex(c.sin);
    EXPECT_TRUE(samebits(qxcos(c.x), c.cos)) << hex(qxcos(c.x)) << " want " << hex(c.cos);
    ld s, co;
    qxsincos(c.x, s, co);
    EXPECT_TRUE(samebits(s, c.sin)) << hex(s);
    EXPECT_TRUE(samebits(co, c.cos)) << hex(co);
}

INSTANTIATE_TEST_SUITE_P(Trig, SinCosBits, ::testing::ValuesIn(kSinCos));

TEST(SinCosBits, CosineOfTheShortHalfPiIsTheNearestDouble) {
    // 1.6155445744325868e-15; the 32-bit Windows runtime's cos gives only
    // its first 16 bits right.
    const double halfPi = 3.14159265358979 * 0.5;
    EXPECT_EQ(bits(static_cast<double>(qxcos(halfPi))), bits(0x1.d1a62633145cp-50));
    EXPECT_EQ(bits(static_cast<double>(qxsin(halfPi))), bits(1.0));
}

struct Atan2Case {
    ld y, x;
    ld angle;  // the long double nearest the true value
};

void PrintTo(const Atan2Case& c, std::ostream* os) { *os << "atan2(" << hex(c.y) << ", " << hex(c.x) << ")"; }

const Atan2Case kAtan2[] = {
    {1.0L, 1.0L, 0xC90FDAA22168C235p-64L},
    {1.0L, -1.0L, 0x96CBE3F9990E91A8p-62L},
    {-1.0L, -1.0L, -0x96CBE3F9990E91A8p-62L},
    {-1.0L, 1.0L, -0xC90FDAA22168C235p-64L},
    {0.5, 0.6, 0xB1DA5E1F8B54553Bp-64L},
    {3.0L, 4.0L, 0xA4BC7D1934F70924p-64L},
    {-4.0L, 3.0L, -0xED63382B0DDA7B45p-64L},
    {0.1, 0.7, 0x914D7623B1C6E90Fp-66L},
    {1.0L, 0.25L, 0xA9B464A8F4E7E4D2p-63L},
    {0x1p-300L, -1.0L, 0xC90FDAA22168C235p-62L},
    {2e-20, 1.0L, 0xBCE5086492111800p-129L},
    {1737400.0L, 1000.0L, 0xC8FCFE61510D76CDp-63L},
    {-0.3, -0.35, -0x9BB5B8A0296D03DFp-62L},
    {0.15, 0.8, 0xBDCBDA5E72D80C60p-66L},
    // Far outside the double range, on both sides.
    {0x1.5p-16000L, 0x1.3p-16010L, 0xC8F2E6D362DBAC4Bp-63L},
    {0x1.8p16000L, -0x1.1p16001L, 0xA1B9375AFD061B8Bp-62L},
};

class Atan2Bits : public ::testing::TestWithParam<Atan2Case> {};

TEST_P(Atan2Bits, AreTheNearestLongDoubles) {
    const Atan2Case& c = GetParam();
    EXPECT_TRUE(samebits(qxatan2(c.y, c.x), c.angle)) << hex(qxatan2(c.y, c.x)) << " want " << hex(c.angle);
}

INSTANTIATE_TEST_SUITE_P(Trig, Atan2Bits, ::testing::ValuesIn(kAtan2));

// The collision module's conversions on top: each component's rounding to
// double as the module does it, from the nearest long doubles above.
struct Sph2CartCase {
    double lat, lng, r;
    VECTOR3 out;
};

const Sph2CartCase kSph2Cart[] = {
    {0.3, -2.0, 1000.0, {-0x1.8d8f6d0deb642p+8, -0x1.b257ae7364c95p+9, 0x1.27852c43859d6p+8}},
    {0x1.921fb54442d11p+0, 1.0, 1737400.0, {0x1.a0dd6fb654ddcp-30, 0x1.449d47a673ac3p-29, 0x1.a82b8p+20}},
    {-0.7, 3.1, 6371000.5, {-0x1.2927ced645ba9p+22, 0x1.8bbb553dd0f48p+17, -0x1.f503b9a8f5d9dp+21}},
    {0.0, 0x1.921fb54442d11p+0, 1.0, {0x1.d1a62633145cp-50, 1.0, 0.0}},
};

TEST(ModuleConversions, Sph2CartGivesTheSameBitsEverywhere) {
    for (const Sph2CartCase& c : kSph2Cart) {
        const VECTOR3 v = sph2cart(c.lat, c.lng, c.r);
        EXPECT_EQ(bits(v.x), bits(c.out.x)) << c.lat << " " << c.lng << ": " << v.x;
        EXPECT_EQ(bits(v.y), bits(c.out.y)) << c.lat << " " << c.lng << ": " << v.y;
        EXPECT_EQ(bits(v.z), bits(c.out.z)) << c.lat << " " << c.lng << ": " << v.z;
    }
}

struct Cart2SphCase {
    VECTOR3 in;
    double r0;
    VECTOR3 out;  // latitude, longitude, radius term
};

const Cart2SphCase kCart2Sph[] = {
    {{1.0, 2.0, 3.0}, 1.0, {0x1.dc4ce025e3a1fp-1, 0x1.1b6e192ebbe44p+0, 0x1.5eeea11683f49p+1}},
    {{-1737400.5, 2.25, -300000.0}, 1737400.0, {-0x1.5e2dc2c25c042p-3, 0x1.921faa67300b4p+1, 0x1.91bc1cc60efefp+14}},
    {{0.001, -6371000.0, 12.5}, 6371000.0, {0x1.075655d014cb2p-19, -0x1.921fb543963cep+0, 0x1.9b76e6p-17}},
};

TEST(ModuleConversions, Cart2SphGivesTheSameBitsEverywhere) {
    for (const Cart2SphCase& c : kCart2Sph) {
        VECTOR3 v = c.in;
        cart2sph(v, c.r0);
        EXPECT_EQ(bits(v.x), bits(c.out.x)) << c.in.x << ": " << v.x;
        EXPECT_EQ(bits(v.y), bits(c.out.y)) << c.in.x << ": " << v.y;
        EXPECT_EQ(bits(v.z), bits(c.out.z)) << c.in.x << ": " << v.z;
    }
}

#if QX_TEST_HAS_X87
// A host at 53-bit precision and rounding toward zero: inside the scope the
// results are the same bits.
TEST(ModuleConversions, SameBitsUnderAHostsPrecisionWithTheScopeHeld) {
    bool same = true;
    underhostfpu([&] {
        const ExtendedPrecisionScope fpu;
        for (const SinCosCase& c : kSinCos) same = same && samebits(qxsin(c.x), c.sin) && samebits(qxcos(c.x), c.cos);
        for (const Atan2Case& c : kAtan2) same = same && samebits(qxatan2(c.y, c.x), c.angle);
    });
    EXPECT_TRUE(same);
}
#endif

// ---- symmetry ---------------------------------------------------------------------

// Arguments of every size the reductions handle, from a fixed sequence.
struct Arguments {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    }
    // Uniform in [-1, 1) with 64 random bits.
    ld unit() {
        const uint64_t a = next(), b = next();
        return (static_cast<ld>(a) + static_cast<ld>(b >> 32) * 0x1p-32L) * 0x1p-63L - 1.0L;
    }
    ld scaled(int lowexp, int highexp) {
        const int e = lowexp + static_cast<int>(next() >> 40) % (highexp - lowexp + 1);
        return std::ldexp(unit(), e);
    }
};

TEST(Symmetry, SineIsOddCosineEvenAndTheirPairTheSame) {
    Arguments gen;
    int bad = 0;
    for (int i = 0; i < 3000; ++i) {
        const ld x = i % 3 == 0 ? gen.scaled(-40, 4) : i % 3 == 1 ? gen.scaled(4, 30) : gen.scaled(30, 16000);
        const ld s = qxsin(x), c = qxcos(x);
        ld ps, pc;
        qxsincos(x, ps, pc);
        if (!samebits(qxsin(-x), -s) || !samebits(qxcos(-x), c) || !samebits(ps, s) || !samebits(pc, c)) {
            if (++bad <= 5) ADD_FAILURE() << "at " << hex(x);
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST(Symmetry, Atan2MirrorsWithTheSigns) {
    Arguments gen;
    int bad = 0;
    for (int i = 0; i < 3000; ++i) {
        const ld y = gen.scaled(-30, 30), x = gen.scaled(-30, 30);
        const ld a = qxatan2(y, x);
        // Mirroring y negates; mirroring x turns a into pi - a, to within
        // the rounding of that difference.
        if (!samebits(qxatan2(-y, x), -a)) {
            if (++bad <= 5) ADD_FAILURE() << "atan2(" << hex(y) << ", " << hex(x) << ")";
        }
        const ld m = qxatan2(y, -x), want = (y < 0 ? -kPiLd : kPiLd) - a;
        if (!(std::fabs(m - want) <= 0x1p-62L)) {
            if (++bad <= 5) ADD_FAILURE() << "mirror of atan2(" << hex(y) << ", " << hex(x) << ")";
        }
    }
    EXPECT_EQ(bad, 0);
}

// ---- many results, one digest ------------------------------------------------------

// FNV-1a over the 80 bits of each result.
struct Digest {
    uint64_t h = 0xCBF29CE484222325ull;
    void add(ld v) {
        unsigned char b[10];
        std::memcpy(b, &v, 10);
        for (unsigned char c : b) h = (h ^ c) * 0x100000001B3ull;
    }
};

// Every bit of 9000 results, the same on both targets (the value was
// taken from the native build and is checked by the 32-bit Windows one).
TEST(SameBitsEverywhere, DigestOfManyResults) {
    Arguments gen;
    Digest d;
    for (int i = 0; i < 3000; ++i) {
        const ld x = i % 3 == 0 ? gen.scaled(-40, 3) : i % 3 == 1 ? gen.scaled(3, 30) : gen.scaled(30, 16000);
        d.add(qxsin(x));
        d.add(qxcos(x));
        const ld y = gen.scaled(-20, 20);
        d.add(qxatan2(y, gen.scaled(-20, 20)));
    }
    EXPECT_EQ(d.h, 0xB4D3C884E500096Aull);
}

// ---- special values -----------------------------------------------------------------

struct Special {
    const char* why;
    ld (*fn)(ld, ld);
    ld a, b;
    ld want;  // compared bit for bit; NaN: any NaN
};

void PrintTo(const Special& c, std::ostream* os) { *os << c.why; }

ld sinof(ld x, ld) { return qxsin(x); }
ld cosof(ld x, ld) { return qxcos(x); }
ld atan2of(ld y, ld x) { return qxatan2(y, x); }

const Special kSpecials[] = {
    {"sin(+0) = +0", sinof, 0.0L, 0, 0.0L},
    {"sin(-0) = -0", sinof, -0.0L, 0, -0.0L},
    {"sin of a subnormal is itself", sinof, -0x1p-16440L, 0, -0x1p-16440L},
    {"cos(-0) = 1", cosof, -0.0L, 0, 1.0L},
    {"sin(inf) is NaN", sinof, kInf, 0, kNaN},
    {"cos(-inf) is NaN", cosof, -kInf, 0, kNaN},
    {"sin(NaN) is NaN", sinof, kNaN, 0, kNaN},
    {"cos(NaN) is NaN", cosof, kNaN, 0, kNaN},
    {"atan2(+0, +0) = +0", atan2of, 0.0L, 0.0L, 0.0L},
    {"atan2(-0, +0) = -0", atan2of, -0.0L, 0.0L, -0.0L},
    {"atan2(+0, -0) = pi", atan2of, 0.0L, -0.0L, kPiLd},
    {"atan2(-0, -0) = -pi", atan2of, -0.0L, -0.0L, -kPiLd},
    {"atan2(+0, -1) = pi", atan2of, 0.0L, -1.0L, kPiLd},
    {"atan2(-0, -1) = -pi", atan2of, -0.0L, -1.0L, -kPiLd},
    {"atan2(-0, 1) = -0", atan2of, -0.0L, 1.0L, -0.0L},
    {"atan2(1, +0) = pi/2", atan2of, 1.0L, 0.0L, kPio2Ld},
    {"atan2(1, -0) = pi/2", atan2of, 1.0L, -0.0L, kPio2Ld},
    {"atan2(-1, -0) = -pi/2", atan2of, -1.0L, -0.0L, -kPio2Ld},
    {"atan2(inf, inf) = pi/4", atan2of, kInf, kInf, kPio4Ld},
    {"atan2(inf, -inf) = 3pi/4", atan2of, kInf, -kInf, k3Pio4Ld},
    {"atan2(-inf, inf) = -pi/4", atan2of, -kInf, kInf, -kPio4Ld},
    {"atan2(-inf, -inf) = -3pi/4", atan2of, -kInf, -kInf, -k3Pio4Ld},
    {"atan2(-inf, 5) = -pi/2", atan2of, -kInf, 5.0L, -kPio2Ld},
    {"atan2(1, inf) = +0", atan2of, 1.0L, kInf, 0.0L},
    {"atan2(-1, inf) = -0", atan2of, -1.0L, kInf, -0.0L},
    {"atan2(1, -inf) = pi", atan2of, 1.0L, -kInf, kPiLd},
    {"atan2(-1, -inf) = -pi", atan2of, -1.0L, -kInf, -kPiLd},
    {"atan2(tiny, -huge) = pi", atan2of, 0x1p-16000L, -0x1p16000L, kPiLd},
    {"atan2(NaN, 1) is NaN", atan2of, kNaN, 1.0L, kNaN},
    {"atan2(inf, NaN) is NaN", atan2of, kInf, kNaN, kNaN},
};

class SpecialValues : public ::testing::TestWithParam<Special> {};

TEST_P(SpecialValues, AsTheCLibraryGivesThem) {
    const Special& c = GetParam();
    const ld got = c.fn(c.a, c.b);
    if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << c.why << ": " << hex(got);
    else EXPECT_TRUE(samebits(got, c.want)) << c.why << ": " << hex(got);
}

INSTANTIATE_TEST_SUITE_P(Trig, SpecialValues, ::testing::ValuesIn(kSpecials));

// ---- accuracy, against the C library where it is accurate ------------------------------

#if defined(__GLIBC__)
// glibc's long double functions are within an ulp of the true value, so
// within 2 ulps of them means within about an ulp of the truth.
ld ulps(ld got, ld ref) {
    if (got == ref) return 0.0L;
    int e;
    std::frexp(ref, &e);
    return std::fabs(got - ref) / std::ldexp(1.0L, e - 64);
}

TEST(Accuracy, SineAndCosineWithinTwoUlpsOfTheCLibrary) {
    Arguments gen;
    ld worst = 0;
    ld worstat = 0;
    auto check = [&](ld x) {
        const ld e = std::fmax(ulps(qxsin(x), sinl(x)), ulps(qxcos(x), cosl(x)));
        if (e > worst) {
            worst = e;
            worstat = x;
        }
    };
    for (int i = 0; i < 4000; ++i) check(gen.unit() * 4 * kPiLd);
    // Near multiples of pi/2, where the reduction cancels most bits.
    for (int k = -8; k <= 8; ++k)
        for (int j = 1; j <= 62; ++j) {
            check(k * kPio2Ld + std::ldexp(1.0L, -j));
            check(k * kPio2Ld - std::ldexp(1.0L, -j));
            check(static_cast<double>(k * kPio2Ld) + std::ldexp(1.0L, -j));
        }
    for (int i = 0; i < 2000; ++i) check(gen.scaled(-70, 1));
    for (int i = 0; i < 2000; ++i) check(gen.scaled(3, 1000));
    // What the modules pass.
    for (ld x : {static_cast<ld>(3.14159265358979 * 0.5), 0.0L, static_cast<ld>(kPio4Ld), 0.785398163397448L,
                 static_cast<ld>(0.41), static_cast<ld>(-2.2), static_cast<ld>(4.7)})
        check(x);
    EXPECT_LE(worst, 2.0L) << "at " << hex(worstat);
}

TEST(Accuracy, Atan2WithinTwoUlpsOfTheCLibrary) {
    Arguments gen;
    ld worst = 0;
    ld wy = 0, wx = 0;
    auto check = [&](ld y, ld x) {
        const ld e = ulps(qxatan2(y, x), atan2l(y, x));
        if (e > worst) {
            worst = e;
            wy = y;
            wx = x;
        }
    };
    for (int i = 0; i < 4000; ++i) check(gen.unit(), gen.unit());
    for (int i = 0; i < 2000; ++i) check(gen.scaled(-40, 40), gen.scaled(-40, 40));
    // Each boundary between the centres of the reduction, from both sides.
    for (ld q : {3.0L / 16, 7.0L / 16, 11.0L / 16, 1.0L, 0x1p-40L})
        for (int j = -3; j <= 3; ++j) {
            const ld y = q + j * 0x1p-64L;
            check(y, 1.0L);
            check(-1.0L, -y);
        }
    EXPECT_LE(worst, 2.0L) << "at atan2(" << hex(wy) << ", " << hex(wx) << ")";
}
#endif

}  // namespace
