// Scenario files: every mistake names the file, the line and what is wrong,
// and nothing of a bad file is used; the shipped scenarios read cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "file_text.h"
#include "scenario_parser.h"

namespace {

// Lines 1-6; a case's lines follow from line 7 on, inside vessel A's block.
const char* const kBase =
    "steps 10\n"
    "body Moon\n"
    "  radius 1000\n"
    "  gravity 1.6\n"
    "vessel A\n"
    "  position 0 0\n";

// One faulty scenario. Most cases need just the lines that go wrong, since kBase supplies a valid
// start; a case sets whole when the fault lies in a body's block or in something kBase would
// already provide.
struct BadLines {
    const char* lines;     // appended to kBase, or the whole text when whole is true
    const char* expected;  // the whole error message
    bool whole = false;
};

// Lets gtest print a failing case by its text instead of its bytes. It has to share BadLines'
// namespace to be found, and it guards against null because streaming a null char pointer is
// undefined.
void PrintTo(const BadLines& c, std::ostream* os) { *os << (c.lines != nullptr ? c.lines : "(none)"); }

const BadLines kBad[] = {
    {"touchdown 1 2", "bad.qxs:7: expected 3 numbers after 'touchdown'"},
    {"touchdown 1 2 3 4", "bad.qxs:7: expected 3 numbers after 'touchdown'"},
    {"touchdown 1 2 x", "bad.qxs:7: 'x' is not a number (after 'touchdown')"},
    {"touchdown 1 2 nan", "bad.qxs:7: 'nan' is not a number (after 'touchdown')"},
    {"size inf", "bad.qxs:7: 'inf' is not a number (after 'size')"},
    {"altitude 1e400", "bad.qxs:7: '1e400' is out of range (after 'altitude')"},
    {"touchdown 1 -1e400 3", "bad.qxs:7: '-1e400' is out of range (after 'touchdown')"},
    {"size -1", "bad.qxs:7: 'size' must lie in [0.01, 100000] metres"},
    {"cogelev 0x10", "bad.qxs:7: '0x10' is not a number (after 'cogelev')"},
    {"steps 99999999999", "bad.qxs:7: expected a whole number from 1 to 1000000 after 'steps'"},
    {"steps 0", "bad.qxs:7: expected a whole number from 1 to 1000000 after 'steps'"},
    {"step 0", "bad.qxs:7: 'step' must lie in [0.0001, 1000] seconds"},
    {"step 1001", "bad.qxs:7: 'step' must lie in [0.0001, 1000] seconds"},
    {"host bouncy", "bad.qxs:7: expected 'host springs', 'host square', 'host dynamic', 'host three-points' or 'host terrain ...'"},
    {"rotation 100", "bad.qxs:7: 'rotation' must follow a 'body' line"},
    {"drive 0", "bad.qxs:7: 'drive' must be a ground speed in (0, 300] m/s"},
    {"drive -5", "bad.qxs:7: 'drive' must be a ground speed in (0, 300] m/s"},
    {"drive 5 5", "bad.qxs:7: expected 1 number after 'drive'"},
    {"altitude -100001", "bad.qxs:7: 'altitude' must lie in [-100000, 1e+07] metres"},
    {"altitude -500", "bad.qxs:7: vessel 'A' starts deeper than half the radius of body 'Moon'"},
    {"position 95 0", "bad.qxs:7: 'position' needs latitude in [-90, 90] and longitude in [-360, 360] degrees"},
    {"radius 5", "bad.qxs:7: 'radius' must follow a 'body' line"},
    {"wobble 3", "bad.qxs:7: unknown keyword 'wobble'"},
    {"provider hills 3", "bad.qxs:7: provider: unknown setting 'hills'"},
    {"provider waves 1000", "bad.qxs:7: provider: expected a whole number from 0 to 64 after 'waves'"},
    {"provider crater 0 0 -5 100 0",
     "bad.qxs:7: provider: crater needs lat lng depth radius rim with depth and rim in [0, 1e5] and radius in [1, 1e7] metres"},
    {"vessel A", "bad.qxs:7: a vessel named 'A' was declared on line 5"},
    {"vessel B Mars", "bad.qxs:7: no body named 'Mars' has been declared"},
    {"name a/b", "bad.qxs:7: expected a name of up to 64 letters, digits, '_', '-' or '.' after 'name'"},
    {"contact maybe", "bad.qxs:7: expected 'contact on' or 'contact off'"},
    {"lift 5", "bad.qxs:7: expected a step and a height after 'lift'"},
    {"lift 3 -2", "bad.qxs:7: the lift height must be a number in (0, 1000000] metres"},
    {"lift 20 10", "bad.qxs:7: lift at step 20 comes after the last step (9)"},
    {"altitude 50\nlanded", "bad.qxs:8: vessel 'A' is given both 'landed' and 'altitude'"},
    {"velocity 1 2", "bad.qxs:7: expected 3 numbers after 'velocity'"},
    {"touchdown 0 -2 5", "bad.qxs:5: vessel 'A' has 1 touchdown point; it needs 3"},
    {"touchdown 0 0 0\ntouchdown 1 0 0\ntouchdown 2 0 0", "bad.qxs:5: the touchdown points of vessel 'A' lie on one line"},
    {"touchdown 0 -2 5\ntouchdown -3 -2 -3\ntouchdown 3 -2 -3\ntouchdown 0 -2 0",
     "bad.qxs:10: vessel 'A' already has 3 touchdown points"},
    {"camera B 40", "bad.qxs:7: no vessel named 'B'"},
    {"camera A 0", "bad.qxs:7: the camera distance must be a number in (0, 10000000] metres"},
    {"focus", "bad.qxs:7: expected a vessel name after 'focus'"},
    {"terrain maybe", "bad.qxs:7: expected 'terrain sample', 'terrain dem' or 'terrain none'"},
    {"dem Moon moon.qxtp", "bad.qxs:7: 'dem' needs 'terrain dem'"},
    {"terrain dem", "bad.qxs:7: 'terrain dem' needs a 'dem BODY PACK' line (or 'provider body ...')"},
    {"terrain dem\ndem Moon", "bad.qxs:8: expected 'dem BODY PACK [RADIUS]'"},
    {"terrain dem\ndem Mars mars.qxtp", "bad.qxs:8: no body named 'Mars'"},
    {"terrain dem\ndem Moon moon.qxtp 0", "bad.qxs:8: the pack's radius must be a number in [1, 1000000000] metres"},
    {"terrain dem\ndem Moon moon.qxtp nan", "bad.qxs:8: the pack's radius must be a number in [1, 1000000000] metres"},
    {"terrain dem"
     "\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp"
     "\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp"
     "\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp\ndem Moon m.qxtp",
     "bad.qxs:24: provider: more than 16 packs for the body 'Moon'"},
    {"terrain dem\ndem Moon moon.qxtp\nprovider cache 0",
     "bad.qxs:9: provider: the cache must be a whole number of MiB from 1 to 1024"},
    {"provider waves 3\nterrain dem\ndem Moon moon.qxtp", "bad.qxs:7: provider: unknown setting 'waves'"},
    {"terrain dem\ndem Moon moon.qxtp\nprovider body Moon 0 other.qxtp",
     "bad.qxs:9: provider: '0' is not a radius in metres above 0 (after 'body Moon')"},
    {"body Moon\n radius 1000\n gravity 1\n", "bad.qxs:3: the scenario has no vessel", true},
    {"vessel A\n", "bad.qxs:1: vessel 'A' comes before any 'body' line", true},
    {"body Moon\n  radius 10\nvessel A\n", "bad.qxs:1: body 'Moon' needs one of 'gravity', 'mass' or 'gm'", true},
    {"body Moon\n  gravity 1\nvessel A\n", "bad.qxs:1: body 'Moon' needs a 'radius'", true},
    {"body Moon\n  gravity 1\n  mass 5\n", "bad.qxs:3: body 'Moon' already has its gravity; give one of 'gravity', 'mass', 'gm'", true},
    {"body Moon\n  rotation 0\n", "bad.qxs:2: 'rotation' must be a period of 1 to 1e12 seconds (negative: retrograde)", true},
    {"body Moon\n  rotation -2e12\n", "bad.qxs:2: 'rotation' must be a period of 1 to 1e12 seconds (negative: retrograde)", true},
    {"body Moon\n  obliquity 181\n", "bad.qxs:2: 'obliquity' must lie in [-180, 180] degrees", true},
    {"", "bad.qxs:1: the scenario has no vessel", true},
};

// An appended case gets its closing newline here, while a whole text is passed on exactly as
// written, so the empty case really is an empty file.
std::string textOf(const BadLines& c) { return c.whole ? c.lines : std::string(kBase) + c.lines + "\n"; }

class BadScenario : public ::testing::TestWithParam<BadLines> {};

TEST_P(BadScenario, NamesFileLineAndFaultAndGivesNoScenario) {
    const BadLines& c = GetParam();
    Scenario sc;
    // A successful parse without a 'name' line takes the name from the file name, so this marker
    // would be lost if a failed parse still wrote to the scenario.
    sc.name = "untouched";
    std::string error;
    EXPECT_FALSE(parseScenario(textOf(c), "bad.qxs", &sc, &error)) << c.lines;
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(sc.name, "untouched") << "a bad file must not fill the scenario";
}

// The index goes in beside the text because gtest demands unique case names, and some cases have
// no words at all, such as the empty scenario.
INSTANTIATE_TEST_SUITE_P(Cases, BadScenario, ::testing::ValuesIn(kBad), [](const ::testing::TestParamInfo<BadLines>& info) {
    return casenames::fromWords(info.param.lines, info.index);
});

TEST(BadScenarioFile, OverlongLinesNulBytesAndMissingFilesAreErrors) {
    Scenario sc;
    std::string error;
    // The overlong line is a comment, which shows that the length limit holds for the line as it
    // stands in the file, before comments are dropped.
    EXPECT_FALSE(parseScenario(std::string(kBase) + "# " + std::string(5000, 'x') + "\n", "bad.qxs", &sc, &error));
    EXPECT_EQ(error, "bad.qxs:7: line longer than 4096 characters");
    // The explicit length of 7 keeps the NUL byte in the string; built from the literal alone, it
    // would end after 'size 3' and the text would hold no fault of this kind. The message carries
    // no line number, as it is about the file as a whole.
    EXPECT_FALSE(parseScenario(std::string(kBase) + std::string("size 3\0", 7) + "\n", "bad.qxs", &sc, &error));
    EXPECT_EQ(error, "bad.qxs: not a text file");
    EXPECT_FALSE(parseScenario(std::string(kBase) + std::string(1000, 'k') + " 1\n", "bad.qxs", &sc, &error));
    // A quoted word is held to 40 characters: the first 37 and three dots.
    EXPECT_EQ(error, "bad.qxs:7: unknown keyword '" + std::string(37, 'k') + "...'") << "long words are cut short";
    EXPECT_FALSE(loadScenarioFile("no-such-folder/none.qxs", &sc, &error));
    EXPECT_EQ(error, "no-such-folder/none.qxs: cannot open the file");
}

TEST(BadScenarioFile, AFileOverTheSizeLimitIsRefusedWhole) {
    // The padding is made of comment lines of 100 bytes each, well under the line limit, so size
    // is the one thing wrong with the text. The loop stops at the first length above 1048576, at
    // most 100 bytes over.
    std::string text = kBase;
    while (text.size() <= (1u << 20)) text += "# " + std::string(97, 'x') + "\n";
    const std::filesystem::path dir = std::filesystem::path("runner-tests") / "scenario-oversized";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.qxs").string();
    // Binary mode keeps newlines from being widened on Windows, so the file has the same bytes as
    // the text. The stream is a temporary that closes at the end of this statement, so everything
    // is on disk before the load below.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    Scenario sc;
    std::string error;
    EXPECT_FALSE(loadScenarioFile(path, &sc, &error));
    EXPECT_EQ(error, path + ": file larger than 1048576 bytes");
    // The limit also holds for text handed straight to the parser, and the message then starts
    // with the name passed in, not with a path on disk.
    EXPECT_FALSE(parseScenario(text, "big.qxs", &sc, &error));
    EXPECT_EQ(error, "big.qxs: file larger than 1048576 bytes");
}

TEST(GoodScenario, AByteOrderMarkAtTheStartIsNoPartOfTheFirstWord) {
    Scenario sc;
    std::string error;
    EXPECT_TRUE(parseScenario("\xEF\xBB\xBF" + std::string(kBase), "bom.qxs", &sc, &error)) << error;
    EXPECT_EQ(sc.steps, 10);
}

TEST(GoodScenario, ReadsStateGeometryAndDefaults) {
    // The text mixes forms the parser must accept: a comment after a value, a line ending in CR
    // LF, and lifts given out of order. Vessel B has no lines of its own, so it shows the
    // defaults.
    const std::string text = std::string(kBase) +
                             "  altitude 120\n"
                             "  velocity 3 -1 0.5\n"
                             "  touchdown 0 -3.5 4\n"
                             "  touchdown -2 -3.5 -2   # comment after a value\n"
                             "  touchdown 2 -3.5 -2\r\n"
                             "  contact off\n"
                             "  lift 8 40\n"
                             "  lift 2 10\n"
                             "vessel B\n"
                             "camera B 75\n";
    Scenario sc;
    std::string error;
    ASSERT_TRUE(parseScenario(text, "dir/good.qxs", &sc, &error)) << error;
    EXPECT_EQ(sc.name, "good") << "the name defaults to the file name";
    ASSERT_EQ(sc.vessels.size(), 2u);
    const VesselSpec& a = sc.vessels[0];
    // Giving an altitude is what takes a vessel off the ground; vessel B, which gives none, is
    // expected to be landed below.
    EXPECT_FALSE(a.landed);
    EXPECT_EQ(a.altitude, 120.0);
    EXPECT_EQ(a.velEast, 3.0);
    EXPECT_EQ(a.velNorth, -1.0);
    EXPECT_EQ(a.velUp, 0.5);
    EXPECT_FALSE(a.contact);
    // All three points lie at y = -3.5, so the centre of gravity stands 3.5 above their plane.
    // Vessel B gets 2.0 the same way from default points at y = -2.
    EXPECT_DOUBLE_EQ(a.cogelev, 3.5) << "cogelev follows the touchdown plane when not given";
    ASSERT_EQ(a.lifts.size(), 2u);
    // The text gives step 8 before step 2, so this order can come only from sorting.
    EXPECT_EQ(a.lifts[0].step, 2) << "lifts run in step order";
    EXPECT_EQ(a.lifts[1].step, 8);
    const VesselSpec& b = sc.vessels[1];
    EXPECT_TRUE(b.landed);
    EXPECT_EQ(b.touchdown[0].y, -2.0) << "the host's default points";
    EXPECT_DOUBLE_EQ(b.cogelev, 2.0);
    // Focus and camera are separate: 'camera B 75' moves the camera target to index 1, while the
    // focus stays on the first vessel.
    EXPECT_EQ(sc.focus, 0);
    EXPECT_EQ(sc.cameraTarget, 1);
    EXPECT_EQ(sc.cameraDistance, 75.0);
    // With gravity 1.6 and radius 1000 this comes to 1.6e6.
    EXPECT_DOUBLE_EQ(sc.bodies[0].gm, 1.6 * 1000.0 * 1000.0) << "surface gravity times radius squared";
    EXPECT_EQ(sc.ground, GroundModel::Square);
    EXPECT_EQ(sc.dt, 0.1);
    EXPECT_EQ(sc.bodies[0].rotationPeriod, 0.0) << "a body turns only when told";
    EXPECT_FALSE(b.velocityGiven);
    EXPECT_EQ(b.drive, 0.0);
}

// Vessels that move: the host's own contact, a turning body, a vessel that
// starts on the ground moving or driven, one below the mean radius, long steps.
TEST(GoodScenario, ReadsTheKeywordsOfMovingVessels) {
    // The 'host' line must stay first, because the loop at the end of this test swaps the ground
    // model by cutting off everything up to the first newline. A step of 1000 is the largest
    // accepted, as the table of bad lines refuses 1001.
    const std::string text =
        "host dynamic\n"
        "step 1000\n"
        "body Moon\n"
        "  radius 1000\n"
        "  gravity 1.6\n"
        "  rotation -86164.1\n"
        "  obliquity 23.44\n"
        "vessel Rolling\n"
        "  velocity 2 -1 0\n"
        "vessel Taxi\n"
        "  drive 12.5\n"
        "vessel Deep\n"
        "  altitude -120\n";
    Scenario sc;
    std::string error;
    ASSERT_TRUE(parseScenario(text, "moving.qxs", &sc, &error)) << error;
    EXPECT_EQ(sc.ground, GroundModel::Dynamic);
    EXPECT_EQ(sc.dt, 1000.0);
    EXPECT_EQ(sc.bodies[0].rotationPeriod, -86164.1);
    EXPECT_EQ(sc.bodies[0].obliquity, 23.44);
    ASSERT_EQ(sc.vessels.size(), 3u);
    // A velocity without an altitude does not lift the vessel off; it stays landed and starts out
    // moving.
    EXPECT_TRUE(sc.vessels[0].landed) << "on the ground, moving from there";
    EXPECT_TRUE(sc.vessels[0].velocityGiven);
    EXPECT_EQ(sc.vessels[0].velEast, 2.0);
    EXPECT_EQ(sc.vessels[1].drive, 12.5);
    EXPECT_FALSE(sc.vessels[2].landed);
    EXPECT_EQ(sc.vessels[2].altitude, -120.0);
    for (const char* ground : {"springs", "square"}) {
        // Keeps the text from its second line on and puts another 'host' line in front. The same
        // sc is parsed into again, so each pass must overwrite the ground model left by the one
        // before.
        ASSERT_TRUE(parseScenario(std::string("host ") + ground + "\n" + text.substr(text.find('\n') + 1), "m.qxs", &sc,
                                  &error));
        EXPECT_EQ(sc.ground, std::string(ground) == "springs" ? GroundModel::Springs : GroundModel::Square);
    }
}

TEST(DefaultScenario, IsTheShippedFileAndHoldsItsFourVessels) {
    // The two texts are compared in full, comments and spacing included, so an edit to one has to
    // be made in the other as well.
    EXPECT_EQ(std::string(defaultScenarioText()), runnertest::readText(QX_DEFAULT_QXS))
        << "the built-in default is scenarios/default.qxs as it stands";
    Scenario sc;
    std::string error;
    ASSERT_TRUE(parseScenario(defaultScenarioText(), "(built-in default)", &sc, &error)) << error;
    ASSERT_EQ(sc.vessels.size(), 4u);
    EXPECT_FALSE(sc.vessels[0].landed) << "one vessel descends";
    EXPECT_TRUE(sc.vessels[1].landed && sc.vessels[2].landed && sc.vessels[3].landed);
    EXPECT_FALSE(sc.vessels[3].contact) << "one vessel has terrain contact off";
    EXPECT_TRUE(sc.terrain);
}

// Every line of the default scenario, given one word too many, is an error
// on that line: no keyword takes a trailing word silently.
TEST(DefaultScenario, AnyLineWithAWordTooManyIsAnErrorOnThatLine) {
    // Split into lines so that one can be altered at a time while the rest keep their places and
    // their numbers.
    std::vector<std::string> lines;
    std::istringstream in(defaultScenarioText());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    int checked = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t hash = lines[i].find('#');
        // Without a '#', hash is npos and substr takes the whole line. Lines with nothing but
        // blanks before the '#' hold no keyword and are skipped.
        std::string code = lines[i].substr(0, hash);
        if (code.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Trailing blanks and any CR go first, so the extra word follows the last real word
        // directly and not a stray line ending.
        code.erase(code.find_last_not_of(" \t\r") + 1);
        std::string text;
        for (size_t k = 0; k < lines.size(); ++k) {
            // The extra word must go before the comment, or it would be ignored as part of it:
            // 'size 3  # note' becomes 'size 3 extra # note'. Other lines are copied unchanged.
            text += (k == i ? code + " extra" + (hash == std::string::npos ? "" : " " + lines[i].substr(hash)) : lines[k]) + "\n";
        }
        Scenario sc;
        std::string error;
        EXPECT_FALSE(parseScenario(text, "bad.qxs", &sc, &error)) << lines[i];
        // The index i counts from 0 and the parser's lines from 1. The rest of the message differs
        // by keyword, so just the file and line are compared.
        const std::string where = "bad.qxs:" + std::to_string(i + 1) + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << lines[i] << " -> " << error;
        ++checked;
    }
    // Guards against a loop that skips nearly everything: without a least count, an empty scenario
    // text would pass with nothing checked.
    EXPECT_GT(checked, 30);
}

// The forms of a keyword's line: "terrain sample", "terrain dem", ... for a
// keyword that takes one of several words, else the one line.
std::vector<std::string> lineForms(const ScenarioKeyword& k) {
    // Alternatives are parted by a bar with a space on both sides; a bar without them does not
    // split the text.
    const std::string takes = k.takes;
    std::vector<std::string> forms;
    if (takes.find(" | ") == std::string::npos) {
        // A keyword that takes nothing yields the bare word with no space after it, since the form
        // is later searched for between backticks and has to match exactly.
        forms.push_back(takes.empty() ? k.word : std::string(k.word) + " " + takes);
        return forms;
    }
    size_t from = 0;
    // Each pass takes the text up to the next separator and steps over its three characters. For
    // 'sample | dem | none' the bars are found at 6 and 12, so the pieces start at 0, 9 and 15.
    for (size_t bar; (bar = takes.find(" | ", from)) != std::string::npos; from = bar + 3) {
        forms.push_back(std::string(k.word) + " " + takes.substr(from, bar - from));
    }
    // No bar follows the last alternative, so the loop ends before taking it.
    forms.push_back(std::string(k.word) + " " + takes.substr(from));
    return forms;
}

// Every occurrence of text in doc.
std::vector<size_t> occurrences(const std::string& doc, const std::string& text) {
    std::vector<size_t> at;
    // Moving on by one character rather than by the length of the match means overlapping matches
    // are found too.
    for (size_t p = doc.find(text); p != std::string::npos; p = doc.find(text, p + 1)) at.push_back(p);
    return at;
}

// docs/running.md shows every keyword's line in the table of its block: a
// body's lines after the sentence that a 'body' line starts one, a vessel's
// after the one for 'vessel', the rest in neither.
TEST(Keywords, EachLineFormIsInTheFormatsReferenceUnderItsBlock) {
    const std::string doc = runnertest::readText(QX_RUNNING_MD);
    ASSERT_FALSE(doc.empty()) << QX_RUNNING_MD;
    // The body's section begins at the end of the line holding this sentence, so the `body NAME`
    // inside the sentence does not count as one of the body's own lines. If the sentence is gone,
    // the inner find gives npos and so does the outer one.
    const size_t bodyFrom = doc.find('\n', doc.find("A `body NAME` line starts a body"));
    const size_t bodyTo = doc.find("A `vessel NAME [BODY]` line starts a vessel");
    const size_t vesselFrom = doc.find("describe it:", bodyTo);
    const size_t vesselTo = doc.find("A mistake stops the runner");
    // A phrase that is not found gives npos, the largest size_t, which breaks the strict ordering
    // in the first three places. In the last place it would satisfy the ordering, so it needs a
    // test of its own. Rewording these sentences in the document therefore fails here, before any
    // keyword is looked up.
    ASSERT_TRUE(bodyFrom < bodyTo && bodyTo < vesselFrom && vesselFrom < vesselTo && vesselTo != std::string::npos)
        << "the sections of the scenario format in docs/running.md";
    const auto inBody = [&](size_t p) { return p > bodyFrom && p < bodyTo; };
    const auto inVessel = [&](size_t p) { return p > vesselFrom && p < vesselTo; };
    const std::vector<ScenarioKeyword> keywords = scenarioKeywords();
    ASSERT_FALSE(keywords.empty());
    for (const ScenarioKeyword& k : keywords) {
        const std::string block = k.block;
        for (const std::string& form : lineForms(k)) {
            // The backticks at both ends make the match cover the whole code span, so a form that
            // is just the beginning of a longer one is not taken for it.
            const std::vector<size_t> at = occurrences(doc, "`" + form + "`");
            ASSERT_FALSE(at.empty()) << "docs/running.md does not show `" << form << "`";
            // The two kinds of keyword are judged differently. A block's form needs one showing in
            // its own section and may appear elsewhere too; a form of the whole scenario must not
            // appear in either section, wherever else it stands.
            bool inOwn = false, inOther = false;
            for (size_t p : at) {
                if (block == "body") inOwn = inOwn || inBody(p);
                if (block == "vessel") inOwn = inOwn || inVessel(p);
                if (block.empty()) inOther = inOther || inBody(p) || inVessel(p);
            }
            if (block.empty()) {
                EXPECT_FALSE(inOther) << "`" << form << "` is shown among a block's lines";
            } else {
                EXPECT_TRUE(inOwn) << "`" << form << "` is not shown among the lines of a " << block;
            }
        }
    }
}

// A keyword of a block, given before any block opens, is refused as out of
// place, and one of the whole scenario is never called unknown there: each
// keyword is read where its table row says.
TEST(Keywords, EachIsReadInItsOwnBlockOnly) {
    for (const ScenarioKeyword& k : scenarioKeywords()) {
        const std::string block = k.block;
        Scenario sc;
        std::string error;
        parseScenario(std::string(k.word) + "\n", "bad.qxs", &sc, &error);
        if (block.empty()) {
            // Other complaints are fine here, for instance about missing values or a missing
            // vessel; the word just must not be called unknown or out of place.
            EXPECT_EQ(error.find("unknown keyword"), std::string::npos) << k.word << ": " << error;
            EXPECT_EQ(error.find("must follow"), std::string::npos) << k.word << ": " << error;
        } else {
            // A word with a row in each block names both.
            EXPECT_EQ(error.rfind("bad.qxs:1: '" + std::string(k.word) + "' must follow a '", 0), 0u) << error;
            // The start of the message is checked above without the block's name, and the name is
            // then searched for anywhere in it, because a word that belongs to both blocks has two
            // names to give.
            EXPECT_NE(error.find("'" + block + "'"), std::string::npos) << error;
        }
    }
    Scenario sc;
    std::string error;
    // The loop above tries words with no block open at all. These two cases have a body open: a
    // vessel's word is still refused there, and 'position', which takes two numbers for a vessel,
    // is read with the body's three.
    EXPECT_FALSE(parseScenario("body Moon\n  heading 90\n", "bad.qxs", &sc, &error));
    EXPECT_EQ(error, "bad.qxs:2: 'heading' must follow a 'vessel' line") << "a body's block is no vessel's";
    EXPECT_FALSE(parseScenario("body Moon\n  position 0 0\n", "bad.qxs", &sc, &error));
    EXPECT_EQ(error, "bad.qxs:2: expected 3 numbers after 'position'") << "a body's position is a point";
}

TEST(ShippedScenarios, EveryExampleReads) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QX_SCENARIO_DIR)) {
        // Files of other kinds may lie in the folder; they are neither read nor counted.
        if (entry.path().extension() != ".qxs") continue;
        ++seen;
        Scenario sc;
        std::string error;
        EXPECT_TRUE(loadScenarioFile(entry.path().string(), &sc, &error)) << error;
    }
    // Without this count a folder holding no scenarios would pass, since the loop would have
    // nothing to check.
    EXPECT_GE(seen, 2) << "the default scenario and at least one example";
}

}  // namespace
