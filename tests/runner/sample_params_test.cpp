// The sample provider's settings file: the documented file is the built-in
// terrain, mistakes name the line, and the default scenario's provider lines
// describe exactly the built-in terrain.
#include <gtest/gtest.h>

#include "case_names.h"
#include "file_text.h"
#include "sample_terrain_params.h"
#include "scenario_parser.h"

namespace {

// Feeds settings text to parseSampleParams, or single lines to a SampleParamsReader, and compares
// the result with sampleDefaultParams. This helper does that comparison value by value, exactly
// and without tolerance, for the two tests whose text must reproduce the built-in terrain. The
// remaining tests cover feature lines that replace the built-in ones, a table of bad texts with
// their full messages, and the limit on hills. A field added to SampleTerrainParams has to be
// added here as well, or a difference in it goes unnoticed.
void expectSameTerrain(const SampleTerrainParams& a, const SampleTerrainParams& b) {
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.maxalt, b.maxalt);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.waves, b.waves);
    EXPECT_EQ(a.waveHeight, b.waveHeight);
    EXPECT_EQ(a.waveMin, b.waveMin);
    EXPECT_EQ(a.waveMax, b.waveMax);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a.axes[i], b.axes[i]) << "axes[" << i << "]";
    // The sizes must match before the loop indexes b by a's count. A failed ASSERT returns from
    // this helper alone, so the calling test goes on, though it is marked as failed.
    ASSERT_EQ(a.hills.size(), b.hills.size());
    for (size_t i = 0; i < a.hills.size(); ++i) {
        EXPECT_EQ(a.hills[i].lat, b.hills[i].lat);
        EXPECT_EQ(a.hills[i].lng, b.hills[i].lng);
        EXPECT_EQ(a.hills[i].height, b.hills[i].height);
        EXPECT_EQ(a.hills[i].width, b.hills[i].width);
    }
    ASSERT_EQ(a.craters.size(), b.craters.size());
    for (size_t i = 0; i < a.craters.size(); ++i) {
        EXPECT_EQ(a.craters[i].lat, b.craters[i].lat);
        EXPECT_EQ(a.craters[i].lng, b.craters[i].lng);
        EXPECT_EQ(a.craters[i].depth, b.craters[i].depth);
        EXPECT_EQ(a.craters[i].radius, b.craters[i].radius);
        EXPECT_EQ(a.craters[i].rim, b.craters[i].rim);
    }
}

TEST(SampleSettings, TheDocumentedFileIsTheBuiltInTerrain) {
    SampleTerrainParams p;
    // The radius and the hills are spoiled first, so the comparison can succeed only if the parse
    // put them back.
    p.radius = 1.0;
    p.hills.clear();
    std::string error;
    ASSERT_TRUE(parseSampleParams(runnertest::readText(QX_SAMPLE_CFG), "relivex.cfg", &p, &error)) << error;
    expectSameTerrain(p, sampleDefaultParams());
}

TEST(SampleSettings, TheDefaultScenarioDescribesTheBuiltInTerrain) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(parseScenario(defaultScenarioText(), "(built-in default)", &sc, &error)) << error;
    SampleParamsReader reader;
    // One reader takes all the provider lines in turn, so its params build up across them just as
    // they would over the lines of a settings file.
    for (const std::string& line : sc.providerLines) ASSERT_TRUE(readSampleSetting(&reader, line, &error)) << error;
    expectSameTerrain(reader.params, sampleDefaultParams());
    EXPECT_EQ(sc.bodies[0].radius, sampleDefaultParams().radius) << "the provider's radius defaults to the body's";
}

TEST(SampleSettings, FeatureLinesReplaceTheBuiltInOnesOfTheirKind) {
    SampleTerrainParams p;
    std::string error;
    ASSERT_TRUE(parseSampleParams("hill 1 2 30 400\nhill 3 4 -10 200\n", "relivex.cfg", &p, &error)) << error;
    ASSERT_EQ(p.hills.size(), 2u) << "the two given hills, none of the built-in ones";
    EXPECT_EQ(p.hills[1].height, -10.0);
    EXPECT_EQ(p.craters.size(), sampleDefaultParams().craters.size()) << "craters stay built in";

    // The same p still holds two hills from the first parse. 'features none' leaves no hills, and
    // the crater line after it still counts, which gives exactly one crater.
    ASSERT_TRUE(parseSampleParams("features none\ncrater 0 0 10 100 2\n", "relivex.cfg", &p, &error)) << error;
    EXPECT_TRUE(p.hills.empty());
    EXPECT_EQ(p.craters.size(), 1u);
}

// One bad settings text and the message it must give. The message is compared whole, so a change
// of wording in the parser has to be repeated in the table.
struct BadSetting {
    const char* text;
    const char* expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in BadSetting's namespace;
// without it a failing case prints as raw bytes. Streaming a null char pointer is undefined, hence
// the fallback text.
void PrintTo(const BadSetting& c, std::ostream* os) { *os << (c.text != nullptr ? c.text : "(none)"); }

const BadSetting kBadSettings[] = {
    {"radius 0", "relivex.cfg:1: radius must lie in [1, 1e9] metres"},
    {"radius", "relivex.cfg:1: expected 1 number after 'radius'"},
    {"# ok\nmaxalt nan", "relivex.cfg:2: 'nan' is not a number (after 'maxalt')"},
    {"seed -1", "relivex.cfg:1: expected a whole number from 0 up after 'seed'"},
    {"waves 65", "relivex.cfg:1: expected a whole number from 0 to 64 after 'waves'"},
    {"wave_length 500 100", "relivex.cfg:1: wave_length needs a shortest and a longest wavelength, 1 <= shortest <= longest <= 1e8 metres"},
    {"axes 1 0 0 0 1 0 0 0 2", "relivex.cfg:1: each row of 'axes' must be a unit vector"},
    {"hill 0 0 10", "relivex.cfg:1: expected 4 numbers after 'hill'"},
    {"hill 91 0 10 100", "relivex.cfg:1: latitude must lie in [-90, 90] and longitude in [-360, 360] degrees"},
    {"hill 0 0 10 0.5", "relivex.cfg:1: hill needs lat lng height width with |height| <= 1e5 and width in [1, 1e7] metres"},
    {"features some", "relivex.cfg:1: expected 'features none'"},
    {"\n\nmountains 3", "relivex.cfg:3: unknown setting 'mountains'"},
};

class BadSampleSetting : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSampleSetting, NamesTheLineAndLeavesTheSettingsAlone) {
    SampleTerrainParams p;
    // A marker value: if a failed parse wrote its results or the defaults into p, 1234 would be
    // gone.
    p.radius = 1234.0;
    std::string error;
    EXPECT_FALSE(parseSampleParams(GetParam().text, "relivex.cfg", &p, &error));
    EXPECT_EQ(error, GetParam().expected);
    EXPECT_EQ(p.radius, 1234.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSampleSetting, ::testing::ValuesIn(kBadSettings),
                         [](const ::testing::TestParamInfo<BadSetting>& info) {
                             // gtest needs these names to be unique within the suite and free of
                             // spaces and punctuation, so the raw text cannot serve as it stands.
                             return casenames::fromWords(info.param.text, info.index);
                         });

TEST(SampleSettings, FeatureCountsAreBounded) {
    std::string text;
    // The <= writes one hill more than the limit, so the error must fall on the last line, number
    // kSampleMaxFeatures + 1.
    for (int i = 0; i <= kSampleMaxFeatures; ++i) text += "hill 0 0 1 100\n";
    SampleTerrainParams p;
    std::string error;
    EXPECT_FALSE(parseSampleParams(text, "relivex.cfg", &p, &error));
    EXPECT_EQ(error, "relivex.cfg:" + std::to_string(kSampleMaxFeatures + 1) + ": more than " +
                         std::to_string(kSampleMaxFeatures) + " hills");
}

}  // namespace
