// Numbers in scenario and settings files: plain decimals only, so a typo is
// an error instead of a silent zero, infinity or NaN.
#include <gtest/gtest.h>

#include <cstdint>

#include "case_names.h"
#include "strict_number.h"

namespace {

// Puts texts through the strict number readers and checks the verdict, the value and what happens
// to the output. Each row of the table is one parameterised test, which gives the same text to
// parseStrictDouble and readStrictDouble, so the two are held to one verdict. The integer test
// below stands alone and adds the limits of a caller's range.
struct DoubleCase {
    const char* text;
    bool ok;
    double value;
    StrictNumber why = StrictNumber::NotANumber;  // of a refused text
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DoubleCase.
void PrintTo(const DoubleCase& c, std::ostream* os) { *os << (c.text != nullptr ? c.text : "(none)"); }

// Rows that leave out the last field are refused as NotANumber through the member's default; only
// the overflow rows name OutOfRange.
const DoubleCase kDoubles[] = {
    {"12", true, 12.0},
    {"-3.5", true, -3.5},
    {"+0.25", true, 0.25},
    {".5", true, 0.5},
    {"5.", true, 5.0},
    {"1e3", true, 1000.0},
    {"2.5E-2", true, 0.025},
    {"1e-400", true, 0.0},      // underflow is harmless
    {"", false, 0},
    {"-", false, 0},
    {".", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"nan", false, 0},
    {"NaN", false, 0},
    {"inf", false, 0},
    {"-infinity", false, 0},
    {"0x10", false, 0},         // strtod would take hex
    {"1e999", false, 0, StrictNumber::OutOfRange},   // overflows to infinity
    {"-1e400", false, 0, StrictNumber::OutOfRange},
    {"1.8e308", false, 0, StrictNumber::OutOfRange}, // just above the largest double
    {"12abc", false, 0},
    {"1,5", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"--1", false, 0},
    {"1.2.3", false, 0},
};

class StrictDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(StrictDouble, AcceptsOnlyPlainFiniteDecimals) {
    const DoubleCase& c = GetParam();
    // No row has this value, so an output left alone differs from one set to zero.
    double v = -777.0;
    EXPECT_EQ(parseStrictDouble(c.text, &v), c.ok) << "'" << c.text << "'";
    if (c.ok) {
        EXPECT_DOUBLE_EQ(v, c.value);
    } else {
        EXPECT_EQ(v, -777.0) << "a rejected number must leave the output alone";
    }
    double w = -777.0;
    EXPECT_EQ(readStrictDouble(c.text, &w), c.ok ? StrictNumber::Read : c.why) << "'" << c.text << "'";
    // Exact, where the check of v allows a few units in the last place: both functions must yield
    // the same double.
    EXPECT_EQ(w, c.ok ? v : -777.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrictDouble, ::testing::ValuesIn(kDoubles), [](const ::testing::TestParamInfo<DoubleCase>& info) {
    return casenames::fromWords(info.param.text, info.index);
});

TEST(StrictInt, KeepsToItsRangeAndDigits) {
    int64_t v = 0;
    EXPECT_TRUE(parseStrictInt("400", 1, 1000000, &v));
    EXPECT_EQ(v, 400);
    // The magnitude here is one more than INT64_MAX, so reading the digits as a positive int64_t
    // and negating afterwards would overflow.
    EXPECT_TRUE(parseStrictInt("-9223372036854775808", INT64_MIN, 0, &v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(parseStrictInt("9223372036854775808", 0, INT64_MAX, &v)) << "one past the largest";
    EXPECT_FALSE(parseStrictInt("99999999999999999999", 0, INT64_MAX, &v));
    EXPECT_FALSE(parseStrictInt("1000001", 1, 1000000, &v));
    EXPECT_FALSE(parseStrictInt("0", 1, 10, &v));
    EXPECT_FALSE(parseStrictInt("2.0", 1, 10, &v));
    // As a double this would be 1000 and within the range, so it is refused for its form, not its
    // size.
    EXPECT_FALSE(parseStrictInt("1e3", 1, 10000, &v));
    EXPECT_FALSE(parseStrictInt("+", 1, 10, &v));
    EXPECT_FALSE(parseStrictInt("", 1, 10, &v));
    EXPECT_FALSE(parseStrictInt("7 ", 1, 10, &v));
}

}  // namespace
