// relivex.cfg of the DEM provider: what each setting sets, and a file with
// an error set aside as a whole with the line that is wrong.
#include <gtest/gtest.h>

#include <ostream>

#include "dem_settings.h"

namespace {

TEST(DemSettings, EverySettingIsRead) {
    // The text opens with the three bytes of a UTF-8 byte order mark, which must be skipped or the
    // first line would not start with '#' and would be refused as an unknown setting.
    const std::string text =
        "\xEF\xBB\xBF# a comment\n"
        "body Moon 1737400 moon.qxtp   # trailing comment\n"
        "body Mars 3396190.5 packs/Mars terrain.qxtp\n"
        "cache 48\n"
        "maxalt 25000\n"
        "classic mars\n"
        "classic_axes 0 1 0  1 0 0  0 0 -1\n";
    DemSettings s;
    std::string error;
    ASSERT_TRUE(parseDemSettings(text, "relivex.cfg", &s, &error)) << error;
    ASSERT_EQ(s.bodies.size(), 2u);
    EXPECT_EQ(s.bodies[0].name, "Moon");
    EXPECT_EQ(s.bodies[0].radius, 1737400.0);
    EXPECT_EQ(s.bodies[0].pack, "moon.qxtp");
    // A pack path may hold blanks: it runs from after the radius to the end of the line, less a
    // trailing comment and the blanks before it, as the Moon line shows.
    EXPECT_EQ(s.bodies[1].pack, "packs/Mars terrain.qxtp");
    EXPECT_EQ(s.bodies[1].radius, 3396190.5);
    EXPECT_EQ(s.bodies[1].line, 3);
    EXPECT_EQ(s.cacheMiB, 48u);
    EXPECT_EQ(s.maxalt, 25000.0);
    // The name keeps the spelling of the classic line, while the body line says "Mars". The parse
    // still succeeds, so the two are matched without regard to case.
    EXPECT_EQ(s.classicBody, "mars");
    const double axes[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.classicAxes[i], axes[i]) << i;
}

TEST(DemSettings, AnEmptyFileServesNoBodyWithTheDefaults) {
    DemSettings s;
    std::string error;
    ASSERT_TRUE(parseDemSettings("\n# nothing\n", "relivex.cfg", &s, &error));
    EXPECT_TRUE(s.bodies.empty());
    EXPECT_EQ(s.cacheMiB, 32u);
    EXPECT_EQ(s.maxalt, 100000.0);
    EXPECT_EQ(s.classicBody, "");
}

// The error is a part of the expected message, not the whole of it, so a case can pin just the
// words that matter to it.
struct BadSettings {
    const char* name;
    const char* text;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadSettings; without it a failure would print the raw bytes of the struct.
void PrintTo(const BadSettings& b, std::ostream* os) { *os << b.name; }

// The test puts one good line in front of each text, so a reported line is one more than its place
// here: 'radius 5' is second here and reported as 3. The seventeenth body line is reported as 18,
// and its 'MOON' is counted together with the sixteen 'Moon' lines. The classic case has no line
// number, since a missing body can only be known once the whole file is read.
const BadSettings kBad[] = {
    {"unknown_key", "body Moon 1 m.qxtp\nradius 5\n", "relivex.cfg:3: unknown setting 'radius'"},
    {"body_without_pack", "body Moon 1737400\n", ":2: expected a body name, a radius and a pack"},
    {"radius_not_a_number", "body Moon 17x m.qxtp\n", ":2: '17x' is not a radius"},
    {"radius_zero", "body Moon 0 m.qxtp\n", "is not a radius in metres above 0"},
    {"radius_negative", "body Moon -5 m.qxtp\n", "is not a radius in metres above 0"},
    {"too_many_packs_for_a_body", "body Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody Moon 1 a.qxtp\nbody MOON 2 b.qxtp\n", ":18: more than 16 packs for the body 'MOON'"},
    {"long_name", "body xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 1 a.qxtp\n", "longer than 63 bytes"},
    {"cache_zero", "cache 0\n", "the cache must be a whole number of MiB from 1 to 1024"},
    {"cache_huge", "cache 4096\n", "from 1 to 1024"},
    {"cache_fraction", "cache 1.5\n", "whole number"},
    {"cache_two_numbers", "cache 1 2\n", "expected 1 number after 'cache'"},
    {"maxalt_word", "maxalt high\n", "'high' is not a number"},
    {"classic_two_names", "classic Moon Mars\n", "expected one body name after 'classic'"},
    {"classic_without_body", "body Moon 1 a.qxtp\nclassic Mars\n", "relivex.cfg: the classic body 'Mars' has no 'body' line"},
    {"axes_short", "classic_axes 1 0 0 0 1 0 0 0\n", "expected 9 numbers"},
};

class DemSettingsRefused : public ::testing::TestWithParam<BadSettings> {};

TEST_P(DemSettingsRefused, AsAWholeNamingTheLine) {
    const BadSettings& b = GetParam();
    DemSettings s;
    // 7 is neither the default nor the 64 in the text, so finding 32 afterwards proves that a
    // refused parse resets the settings instead of leaving them as they were.
    s.cacheMiB = 7;
    std::string error;
    // After a line that is right: it is dropped with the rest.
    EXPECT_FALSE(parseDemSettings(std::string("cache 64\n") + b.text, "relivex.cfg", &s, &error));
    EXPECT_NE(error.find(b.error), std::string::npos) << error;
    EXPECT_TRUE(s.bodies.empty());
    EXPECT_EQ(s.cacheMiB, 32u) << "the defaults, not half the file";
}

// The name becomes part of the test's name, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DemSettingsRefused, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemSettings, ALineTooLongIsRefusedUnread) {
    DemSettings s;
    std::string error;
    const std::string text = "body Moon 1737400 " + std::string(5000, 'm') + ".qxtp\n";
    EXPECT_FALSE(parseDemSettings(text, "relivex.cfg", &s, &error));
    EXPECT_EQ(error, "relivex.cfg:1: line too long");
    EXPECT_TRUE(s.bodies.empty());
}

struct Names {
    const char* a;
    const char* b;
    bool same;
};

TEST(DemSettings, BodyNamesMatchIgnoringAsciiCaseOnly) {
    // The shorter name is tried on either side, so a comparison that stops at the end of one name
    // fails. The last pair is an upper and a lower case E with acute accent in UTF-8: outside
    // ASCII, case is not folded and the names differ.
    const Names cases[] = {{"Moon", "Moon", true},  {"moon", "MOON", true},   {"Moon", "Moo", false},
                           {"Mo", "Moon", false},   {"Mars", "Moon", false},  {"", "", true},
                           {"\xC3\x89", "\xC3\xA9", false}};
    for (const Names& n : cases) EXPECT_EQ(sameBodyName(n.a, n.b), n.same) << n.a << " / " << n.b;
    // Null matches no name, unlike the empty string, which matches another empty one.
    EXPECT_FALSE(sameBodyName(nullptr, "Moon"));
}

TEST(DemSettings, RelativePacksLieBesideTheSettingsFile) {
    // The directory comes with its trailing separator, so the two parts are simply joined. A path
    // with a leading slash, a drive letter or a double backslash is absolute and comes back
    // unchanged.
    EXPECT_EQ(packPath("/host/modules/", "moon.qxtp"), "/host/modules/moon.qxtp");
    EXPECT_EQ(packPath("C:\\Orbiter\\Modules\\", "packs\\moon.qxtp"), "C:\\Orbiter\\Modules\\packs\\moon.qxtp");
    EXPECT_EQ(packPath("/host/modules/", "/data/moon.qxtp"), "/data/moon.qxtp");
    EXPECT_EQ(packPath("C:\\Orbiter\\Modules\\", "D:\\dem\\moon.qxtp"), "D:\\dem\\moon.qxtp");
    EXPECT_EQ(packPath("C:\\Orbiter\\Modules\\", "\\\\server\\dem\\moon.qxtp"), "\\\\server\\dem\\moon.qxtp");
}

}  // namespace
