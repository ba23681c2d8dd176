// The text the sample plug-in leaves in the host's debug line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "probe_line.h"

namespace {

constexpr size_t kLine = 256;  // the host's debug line, terminator included

// One row per call: the inputs and the whole line they must give, compared character for
// character; why labels the row in a failure message.
struct LineCase {
    const char* why;
    double atl, terrain;
    const char* vessel;
    const char* text;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values are rounded to tenths, so -3.26 gives -3.3, and one that rounds to zero loses its sign:
// -1e-9 shows as 0.0, not -0.0. NaN and infinities become n/a without a unit. 999999999999.9 still
// prints in fixed point, while 2.5e15 switches to an exponent, which keeps even -1e300 short. A
// null name leaves the parentheses empty.
const LineCase kLines[] = {
    {"tenths of a metre", 12.34, 45.6, "GL-01", "Quarrix: ATL 12.3 m, terrain 45.6 m (GL-01)"},
    {"below the mean radius", -3.26, -50.0, "Lander", "Quarrix: ATL -3.3 m, terrain -50.0 m (Lander)"},
    {"zero", 0.0, 0.0, "A", "Quarrix: ATL 0.0 m, terrain 0.0 m (A)"},
    {"just below zero shows no sign", -1e-9, -0.0, "A", "Quarrix: ATL 0.0 m, terrain 0.0 m (A)"},
    {"smallest negative tenth", -0.05, 0.05, "A", "Quarrix: ATL -0.1 m, terrain 0.1 m (A)"},
    {"not finite", kNaN, -kInf, "A", "Quarrix: ATL n/a, terrain n/a (A)"},
    {"too large for fixed point", 2.5e15, -1e300, "A", "Quarrix: ATL 2.500e+15 m, terrain -1.000e+300 m (A)"},
    {"largest fixed-point value", 999999999999.9, 1.0, "A", "Quarrix: ATL 999999999999.9 m, terrain 1.0 m (A)"},
    {"no name", 1.0, 2.0, nullptr, "Quarrix: ATL 1.0 m, terrain 2.0 m ()"},
};

TEST(ProbeLine, ShowsBothValuesAndTheVessel) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.why);
        char out[kLine];
        formatProbeLine(out, sizeof out, c.atl, c.terrain, c.vessel);
        EXPECT_STREQ(out, c.text);
    }
}

// The text before the name takes 35 characters, so a 400-character name cannot fit in 255. The
// line must fill the buffer up to its terminator, with both values intact because they come before
// the name.
TEST(ProbeLine, LongNameIsCutAndTheValuesStay) {
    std::string name(400, 'v');
    char out[kLine];
    formatProbeLine(out, sizeof out, 7.0, 8.0, name.c_str());
    std::string text(out);
    EXPECT_EQ(text.size(), kLine - 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Quarrix: ATL 7.0 m, terrain 8.0 m (vvv", 0), 0u);
}

TEST(ProbeLine, NoRoomWritesNothingOutside) {
    // The filler makes a write past the stated size visible: size 1 has room for the terminator
    // alone, and size 0 for nothing.
    char out[4] = {'x', 'x', 'x', 'x'};
    formatProbeLine(out, 1, 1.0, 2.0, "A");
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 'x');
    formatProbeLine(out, 0, 1.0, 2.0, "A");
    formatProbeLine(nullptr, 10, 1.0, 2.0, "A");
    EXPECT_EQ(out[1], 'x');
}

// The slope goes in as radians and comes out as degrees: 0.0558505 rad is shown as 3.2 deg. The
// other two values are metres.
struct SlopeLineCase {
    const char* why;
    double clearance, slope, terrain;
    const char* text;
};

// A clearance of -0.02 rounds to zero and shows no sign. The slope is held to 999.9 deg, so 1e300
// cannot lengthen the line.
const SlopeLineCase kSlopeLines[] = {
    {"in flight on a gentle slope", 57.64, 0.0558505, 46.9,
     "Quarrix: clearance 57.6 m, slope 3.2 deg, terrain 46.9 m (GL-01)"},
    {"resting, just under the terrain", -0.02, 0.0, -57.9,
     "Quarrix: clearance 0.0 m, slope 0.0 deg, terrain -57.9 m (GL-01)"},
    {"no slope where there is no data", 12.0, kNaN, 0.0, "Quarrix: clearance 12.0 m, slope n/a, terrain 0.0 m (GL-01)"},
    {"a tiny negative slope shows no sign", 1.0, -1e-9, 1.0,
     "Quarrix: clearance 1.0 m, slope 0.0 deg, terrain 1.0 m (GL-01)"},
    {"a wild slope stays short", 1.0, 1e300, 1.0, "Quarrix: clearance 1.0 m, slope 999.9 deg, terrain 1.0 m (GL-01)"},
    {"steep", 1.0, 1.5707963, 1.0, "Quarrix: clearance 1.0 m, slope 90.0 deg, terrain 1.0 m (GL-01)"},
    {"no clearance computed", kNaN, 0.0, 45.6, "Quarrix: clearance n/a, slope 0.0 deg, terrain 45.6 m (GL-01)"},
};

TEST(ProbeLine, WithTheSecondSetShowsClearanceAndSlope) {
    for (const SlopeLineCase& c : kSlopeLines) {
        SCOPED_TRACE(c.why);
        char out[kLine];
        formatProbeSlopeLine(out, sizeof out, c.clearance, c.slope, c.terrain, "GL-01");
        EXPECT_STREQ(out, c.text);
    }
    char off[kLine];
    // The same values as the last row of the table, which reads "clearance n/a"; the final
    // argument alone turns that into "contact off".
    formatProbeSlopeLine(off, sizeof off, kNaN, 0.0, 45.6, "GL-01", true);
    EXPECT_STREQ(off, "Quarrix: contact off, slope 0.0 deg, terrain 45.6 m (GL-01)");
    char small[4] = {'x', 'x', 'x', 'x'};
    formatProbeSlopeLine(small, 1, 1.0, 0.1, 2.0, "A");
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[1], 'x');
}

struct FullLineCase {
    const char* why;
    ProbeFigures f;
    const char* text;
};

// The figures stand in the order the line prints them, then an optional contact-off flag. For the
// radar, positive infinity means nothing in range and reads "none", while NaN and negative
// infinity read "n/a". A ground speed of 1e300 is held to 1000000.0 m/s.
const FullLineCase kFullLines[] = {
    {"flying over terrain", {952.44, 0.0, 45.6, 954.4, 4.62, 0.0},
     "Quarrix: clearance 952.4 m, slope 0.0 deg, terrain 45.6 m, radar 954.4 m, ground 4.6 m/s, relief 0.0 m (GL-01)"},
    {"the radar meets nothing in range", {9000.0, 0.1, 12.0, kInf, -463.8, 3.26},
     "Quarrix: clearance 9000.0 m, slope 5.7 deg, terrain 12.0 m, radar none, ground -463.8 m/s, relief 3.3 m (GL-01)"},
    {"no terrain data", {998.0, kNaN, kNaN, kNaN, 0.01, kNaN},
     "Quarrix: clearance 998.0 m, slope n/a, terrain n/a, radar n/a, ground 0.0 m/s, relief n/a (GL-01)"},
    {"a speed that is not finite, one far too large", {1.0, 0.0, 1.0, -kInf, 1e300, 1.0},
     "Quarrix: clearance 1.0 m, slope 0.0 deg, terrain 1.0 m, radar n/a, ground 1000000.0 m/s, relief 1.0 m (GL-01)"},
    {"contact off: no clearance, the terrain still there", {kNaN, 0.0, 45.6, 954.4, 4.62, 0.0, true},
     "Quarrix: contact off, slope 0.0 deg, terrain 45.6 m, radar 954.4 m, ground 4.6 m/s, relief 0.0 m (GL-01)"},
    {"the latest step did not compute the clearance", {kNaN, kNaN, kNaN, kNaN, 0.0, kNaN},
     "Quarrix: clearance n/a, slope n/a, terrain n/a, radar n/a, ground 0.0 m/s, relief n/a (GL-01)"},
};

TEST(ProbeLine, WithTheThirdSetShowsRadarGroundSpeedAndRelief) {
    for (const FullLineCase& c : kFullLines) {
        SCOPED_TRACE(c.why);
        char out[kLine];
        formatProbeFullLine(out, sizeof out, c.f, "GL-01");
        EXPECT_STREQ(out, c.text);
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    formatProbeFullLine(small, 1, kFullLines[0].f, "A");
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[1], 'x');
    // A null buffer with a nonzero size must simply return; the test passes by not crashing.
    formatProbeFullLine(nullptr, 10, kFullLines[0].f, "A");
}

}  // namespace
