// The display's numbers as text, the same in every build: fixed and exponent
// forms rounded from the exact binary value, ties to even, two-digit
// exponents; and the small printf of the display's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "quarrix/metres_text.h"
#include "quarrix/number_text.h"

namespace {

std::string fixedText(double v, int digits) {
    char out[512];
    const size_t n = formatFixed(out, sizeof out, v, digits);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

std::string exponentText(double v, int digits) {
    char out[128];
    const size_t n = formatExponent(out, sizeof out, v, digits);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

struct NumberCase {
    double value;
    int digits;
    const char* fixed;
    const char* exponent;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << (c.fixed != nullptr ? c.fixed : "(none)"); }

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// 0.25, 2.25, 0.125 and 1.5 are exact ties (to even); 0.05, 0.35 and 2.675
// lie just below or above their ties as doubles and round the way their
// binary value lies.
const NumberCase kNumberCases[] = {
    {0.25, 1, "0.2", "2.5e-01"},
    {2.25, 1, "2.2", "2.2e+00"},
    {0.75, 1, "0.8", "7.5e-01"},
    {-0.25, 1, "-0.2", "-2.5e-01"},
    {0.125, 2, "0.12", "1.25e-01"},
    {1.5, 0, "2", "2e+00"},
    {2.5, 0, "2", "2e+00"},
    {0.05, 1, "0.1", "5.0e-02"},    // 0.05000000000000000277
    {0.35, 1, "0.3", "3.5e-01"},    // 0.34999999999999997780
    {2.675, 2, "2.67", "2.67e+00"}, // 2.67499999999999982236
    {1.2345e10, 2, "12345000000.00", "1.23e+10"},
    {1.235e10, 2, "12350000000.00", "1.24e+10"},  // exact: a tie, to even
    {1e12, 2, "1000000000000.00", "1.00e+12"},
    {-1e12, 2, "-1000000000000.00", "-1.00e+12"},
    {9.995, 2, "9.99", "9.99e+00"},   // 9.99499999999999921840
    {9.9999, 2, "10.00", "1.00e+01"}, // a round-up to the next power
    {999.96, 1, "1000.0", "1.0e+03"},
    {1e100, 2, "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104.00",
     "1.00e+100"},
    {1.5e-300, 2, "0.00", "1.50e-300"},
    {5e-324, 3, "0.000", "4.941e-324"},
    {1.7976931348623157e308, 3, nullptr, "1.798e+308"},
    {0.0, 1, "0.0", "0.0e+00"},
    {-0.0, 1, "-0.0", "-0.0e+00"},
    {-0.04, 1, "-0.0", "-4.0e-02"},
    {123.456, 0, "123", "1e+02"},
    {kNan, 1, "nan", "nan"},
    {kInf, 2, "inf", "inf"},
    {-kInf, 2, "-inf", "-inf"},
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, FixedAndExponentAsTheCLibraryDefinesThem) {
    const NumberCase& c = GetParam();
    if (c.fixed != nullptr) {
        EXPECT_EQ(c.fixed, fixedText(c.value, c.digits));
    }
    EXPECT_EQ(c.exponent, exponentText(c.value, c.digits));
}

INSTANTIATE_TEST_SUITE_P(Table, NumberText, ::testing::ValuesIn(kNumberCases));

// The largest double in full: 309 digits before the point.
TEST(NumberTextWhole, TheLargestDoubleHasAllItsDigits) {
    const std::string s = fixedText(1.7976931348623157e308, 1);
    ASSERT_EQ(311u, s.size());
    EXPECT_EQ("17976931348623157081452742373170435679", s.substr(0, 38));
    EXPECT_EQ("4858368.0", s.substr(s.size() - 9));
}

// Against a C library that rounds correctly (glibc, MinGW's own printf):
// values of every magnitude, the display's digit counts, and values near
// ties at 0.05 steps.
TEST(NumberTextWhole, AgreesWithACorrectlyRoundingCLibrary) {
    std::mt19937_64 random(20261220);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> power(-320, 308);
    char want[512];
    int cases = 0;
    for (int i = 0; i < 4000; ++i) {
        double v = mantissa(random) * std::pow(10.0, power(random));
        if (i % 4 == 0) v = static_cast<double>(static_cast<int64_t>(random() % 200001) - 100000) * 0.05;
        if (i % 4 == 1) v = static_cast<double>(static_cast<int64_t>(random() % 20001) - 10000) * 0.005;
        if (!std::isfinite(v)) continue;
        for (int digits : {0, 1, 2, 6}) {
            std::snprintf(want, sizeof want, "%.*e", digits, v);
            ASSERT_EQ(want, exponentText(v, digits)) << v;
            if (std::fabs(v) < 1e30) {
                std::snprintf(want, sizeof want, "%.*f", digits, v);
                ASSERT_EQ(want, fixedText(v, digits)) << v;
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, 15000);
}

TEST(NumberTextWhole, ATextThatDoesNotFitIsCutAndTerminated) {
    char out[6];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(9u, formatExponent(out, sizeof out, -1.25e10, 2));  // -1.25e+10
    EXPECT_STREQ("-1.25", out);
    EXPECT_EQ(4u, formatFixed(out, 1, 0.25, 2));
    EXPECT_EQ('\0', out[0]);
    EXPECT_EQ(3u, formatFixed(nullptr, 0, 0.25, 1));
    // More digits asked for than it gives: the most it gives, rounded.
    char big[128];
    formatFixed(big, sizeof big, 0.1, 1000);
    EXPECT_EQ(std::string("0.") + std::string("1000000000000000055511151231257827021182"), big);
}

struct FormatCase {
    const char* why;
    std::string text;
    const char* want;
};

std::string format(const char* f, ...) {
    char out[256];
    va_list args;
    va_start(args, f);
    const size_t n = formatTextV(out, sizeof out, f, args);
    va_end(args);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

TEST(FormatText, TheConversionsOfTheDisplaysLines) {
    const FormatCase cases[] = {
        {"a name cut to its precision", format("%.5s|%s", "Lander-1", "Moon"), "Lande|Moon"},
        {"a count", format("Contact %d of 3 points", 2), "Contact 2 of 3 points"},
        {"the int extremes", format("%d %d", -2147483647 - 1, 2147483647), "-2147483648 2147483647"},
        {"fixed, a tie to even", format("Slope %.1f deg", 0.25), "Slope 0.2 deg"},
        {"an exponent by argument", format("%.*e m", 2, 1.2345e10), "1.23e+10 m"},
        {"a precision by argument", format("%.*s", 3, "abcdef"), "abc"},
        {"no precision: six digits", format("%f %e", 0.5, 0.5), "0.500000 5.000000e-01"},
        {"a percent sign", format("100%%"), "100%"},
        {"a null string", format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {"a conversion not ours, as it stands", format("%x|%", 1), "%x|%"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.want, c.text) << c.why;
}

// The display's metres, now through this code in every build.
TEST(FormatText, MetresAsTheDisplayShowsThem) {
    const MetresText style{1e9, 2, "", "n/a"};
    const struct {
        double v;
        const char* want;
    } cases[] = {{0.25, "0.2"}, {-2.25, "-2.2"}, {0.04, "0.0"}, {-0.04, "0.0"}, {0.05, "0.1"},
                 {1e12, "1.00e+12"}, {-1.2345e10, "-1.23e+10"}, {kNan, "n/a"}, {-kInf, "n/a"}};
    for (const auto& c : cases) {
        char out[24];
        formatMetresText(out, sizeof out, c.v, style);
        EXPECT_STREQ(c.want, out) << c.v;
    }
}

}  // namespace
