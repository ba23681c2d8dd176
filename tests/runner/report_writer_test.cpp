// The report writers: CSV rows line up with their header and read back as
// the figures given, the table and the CSV print no "-0" and the table's
// columns stay aligned, and the SVG is well-formed enough for a browser with
// any vessel name and reads as a person needs it to.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "number_text.h"
#include "report_csv.h"
#include "report_svg.h"
#include "report_table.h"

namespace {

std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

std::vector<std::vector<std::string>> rows(const std::string& csv) {
    std::vector<std::vector<std::string>> r;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) r.push_back(splitCsvLine(line));
    return r;
}

RunResult sampleRun() {
    RunResult r;
    r.name = "unit";
    r.bodyName = "Moon";
    r.radius = 1000.0;
    r.steps = 3;
    r.dt = 0.5;
    VesselResult v;
    v.name = "A";
    v.cogelev = 2.0;
    v.alt = 39.3;
    v.atl = -0.0004;
    v.landed = true;
    v.pointHeight[0] = 37.3;
    v.pointHeight[1] = 37.2;
    v.pointHeight[2] = -0.04;
    v.applied[0] = {0.0, -39.3, 5.0};
    v.updates = 2;
    v.size = 47.3;
    for (int i = 0; i < 3; ++i) {
        TrackSample s;
        s.t = 0.5 * (i + 1);
        s.alt = 100.0 - 30.0 * i;
        v.track.push_back(s);
        v.trackAlong.push_back(-10.0 * (2 - i));
    }
    v.profile = {{-20.0, 30.0}, {0.0, 37.3}, {20.0, 35.0}};
    r.vessels.push_back(v);
    v.name = "B<&\"";
    v.contact = false;
    v.track.back().camera = 40.0;
    r.vessels.push_back(v);
    return r;
}

// Characters of a UTF-8 line from the first up to (not including) byte pos.
size_t charactersBefore(const std::string& line, size_t pos) {
    size_t n = 0;
    for (size_t i = 0; i < pos && i < line.size(); ++i) n += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return n;
}

// Printed through a file of the test's own name: the cases run as processes
// side by side in one folder.
std::vector<std::string> printedTable(const RunResult& r) {
    std::string path = "report-table-";
    for (const char* c = ::testing::UnitTest::GetInstance()->current_test_info()->name(); *c; ++c) {
        path += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
    }
    path += ".txt";
    FILE* f = std::fopen(path.c_str(), "w+b");
    EXPECT_NE(f, nullptr);
    std::vector<std::string> lines;
    if (f == nullptr) return lines;
    printResultTable(r, f);
    std::fseek(f, 0, SEEK_SET);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    std::remove(path.c_str());
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct NameColumnCase {
    const char* why;
    std::vector<std::string> names;
    size_t width;  // of the vessel column, in characters
};

void PrintTo(const NameColumnCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const NameColumnCase kNameColumns[] = {
    {"short names", {"A", "Lander"}, 12},
    {"one long name", {"A", "Eagle-descent-stage-with-long-name"}, 34},
    {"a name longer than the column can be", {"A", std::string(70, 'x')}, 40},
    {"names in UTF-8", {"Åsgård-Ørn-Ülkü", "Luna-9"}, 15},
};

class NameColumn : public ::testing::TestWithParam<NameColumnCase> {};

// Every row's contact column starts where the header's does, whatever the
// length of the names before it.
TEST_P(NameColumn, ColumnsStayAligned) {
    const NameColumnCase& c = GetParam();
    RunResult r = sampleRun();
    const VesselResult model = r.vessels[0];
    r.vessels.clear();
    for (const std::string& name : c.names) {
        VesselResult v = model;
        v.name = name;
        v.contact = true;
        r.vessels.push_back(v);
    }
    const std::vector<std::string> lines = printedTable(r);
    size_t header = 0;
    while (header < lines.size() && lines[header].compare(0, 6, "vessel") != 0) ++header;
    ASSERT_LT(header + 2 * c.names.size(), lines.size());
    const size_t contact = lines[header].find("contact");
    ASSERT_NE(contact, std::string::npos);
    EXPECT_EQ(charactersBefore(lines[header], contact), c.width + 1);
    for (size_t i = 0; i < c.names.size(); ++i) {
        const std::string& row = lines[header + 1 + 2 * i];
        const std::string& points = lines[header + 2 + 2 * i];
        const size_t on = row.find(" on ", 0);
        ASSERT_NE(on, std::string::npos) << row;
        EXPECT_EQ(charactersBefore(row, on + 1), c.width + 1) << row;
        EXPECT_EQ(charactersBefore(points, points.find("touchdown")), c.width + 1) << points;
        if (c.names[i].size() > 40) {
            EXPECT_EQ(row.compare(0, 40, std::string(37, 'x') + "..."), 0) << "a cut name ends in '...': " << row;
        } else {
            EXPECT_EQ(row.compare(0, c.names[i].size(), c.names[i]), 0) << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameColumn, ::testing::ValuesIn(kNameColumns), casenames::ByWhy());

// The value of attribute `name` in the element starting at `at`.
double attribute(const std::string& svg, size_t at, const char* name) {
    const size_t end = svg.find('>', at);
    const std::string key = std::string(" ") + name + "=\"";
    const size_t p = svg.find(key, at);
    if (p == std::string::npos || p > end) return std::nan("");
    return std::strtod(svg.c_str() + p + key.size(), nullptr);
}

std::string attributeText(const std::string& svg, size_t at, const char* name) {
    const size_t end = svg.find('>', at);
    const std::string key = std::string(" ") + name + "=\"";
    const size_t p = svg.find(key, at);
    if (p == std::string::npos || p > end) return "";
    const size_t q = svg.find('"', p + key.size());
    return svg.substr(p + key.size(), q - p - key.size());
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

RunResult manyVessels(size_t n) {
    RunResult r = sampleRun();
    const VesselResult model = r.vessels[0];
    r.vessels.clear();
    for (size_t i = 0; i < n; ++i) {
        VesselResult v = model;
        v.name = "Vessel-" + std::to_string(i + 1) + (i % 5 == 0 ? "-with-a-name-much-longer-than-a-legend-entry" : "");
        r.vessels.push_back(v);
    }
    return r;
}

TEST(ResultSvg, AxesNameTheirUnitsAndEachPanelStatesItsExaggeration) {
    const std::string svg = resultSvg(sampleRun());
    EXPECT_EQ(count(svg, ">height above mean radius, m</text>"), 2u) << "one y axis per vessel panel";
    EXPECT_EQ(count(svg, ">altitude above mean radius, m</text>"), 1u);
    EXPECT_EQ(count(svg, "vertical exaggeration "), 2u);
    const size_t at = svg.find("vertical exaggeration ");
    const double factor = std::strtod(svg.c_str() + at + std::strlen("vertical exaggeration "), nullptr);
    EXPECT_GT(factor, 0.0);
    EXPECT_TRUE(std::isfinite(factor));
}

// No label inside a plot's frame, where it would cross the terrain or the
// lines: captions above, tick labels and axis names outside.
TEST(ResultSvg, NoLabelInsideAPlot) {
    const std::string svg = resultSvg(manyVessels(5));
    struct Frame {
        double x, y, w, h;
    };
    std::vector<Frame> frames;
    for (size_t p = svg.find("<rect "); p != std::string::npos; p = svg.find("<rect ", p + 1)) {
        if (attributeText(svg, p, "stroke") != "#888") continue;
        frames.push_back({attribute(svg, p, "x"), attribute(svg, p, "y"), attribute(svg, p, "width"), attribute(svg, p, "height")});
    }
    ASSERT_EQ(frames.size(), 6u) << "five vessel panels and the time plot";
    size_t texts = 0;
    for (size_t p = svg.find("<text "); p != std::string::npos; p = svg.find("<text ", p + 1)) {
        ++texts;
        const double x = attribute(svg, p, "x"), y = attribute(svg, p, "y");
        for (const Frame& f : frames) {
            EXPECT_FALSE(x > f.x && x < f.x + f.w && y > f.y && y < f.y + f.h)
                << "label inside a plot: " << svg.substr(p, svg.find("</text>", p) - p);
        }
    }
    EXPECT_GT(texts, 50u);
}

// A panel's caption lines stay within its width (76 characters of the
// small text, 30 of a name in the bold title) with figures of any size, so
// they do not run into the panel beside it.
TEST(ResultSvg, CaptionLinesFitTheirPanelWithLargeFigures) {
    RunResult r = manyVessels(2);
    r.vessels[0].name = std::string(60, 'N');
    r.vessels[0].alt = -123456.7;
    r.vessels[0].cogelev = 9876.5;
    r.vessels[0].pointHeight[0] = r.vessels[0].pointHeight[1] = r.vessels[0].pointHeight[2] = -99999.9;
    r.vessels[0].track.front().alt = 100000.0;
    const std::string svg = resultSvg(r);
    const size_t time = svg.rfind("<text ", svg.find(">Altitude of the centre of gravity"));
    size_t lines = 0;
    for (size_t p = svg.find("<text "); p != std::string::npos && p < time; p = svg.find("<text ", p + 1)) {
        const bool small = svg.compare(svg.find("class=\"", p), 12, "class=\"tick\"") == 0;
        const bool title = svg.compare(svg.find("class=\"", p), 11, "class=\"cap\"") == 0;
        if (!small && !title) continue;
        const double x = attribute(svg, p, "x");
        if (std::fmod(x - 9.0, 500.0) != 0.0) continue;  // the caption lines start 4 px into a panel
        const size_t from = svg.find('>', p) + 1;
        const std::string text = svg.substr(from, svg.find("</text>", from) - from);
        EXPECT_LE(text.size(), small ? 76u : 64u) << text;
        ++lines;
    }
    EXPECT_EQ(lines, 6u) << "three caption lines per panel";
}

// Forty vessels: forty legend entries of forty different line styles, each
// in a cell of its own inside the picture, and every resting height drawn
// after (over) every path of the time plot.
TEST(ResultSvg, LegendFitsFortyVesselsWithDistinctLines) {
    const size_t n = 40;
    const std::string svg = resultSvg(manyVessels(n));
    const double height = attribute(svg, svg.find("<svg "), "height");
    const double width = attribute(svg, svg.find("<svg "), "width");
    const size_t time = svg.find(">Altitude of the centre of gravity");
    ASSERT_NE(time, std::string::npos);
    std::set<std::string> styles;
    std::set<std::pair<long, long>> cells;
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string label = ">" + std::to_string(i + 1) + ". Vessel-" + std::to_string(i + 1);
        const size_t t = svg.find(label, time);
        ASSERT_NE(t, std::string::npos) << "legend entry " << i + 1;
        const size_t text = svg.rfind("<text ", t);
        const double x = attribute(svg, text, "x"), y = attribute(svg, text, "y");
        EXPECT_LT(y, height);
        EXPECT_LT(x + 6.5 * 34, width) << "an entry of at most 34 characters fits";
        const size_t end = svg.find("</text>", t);
        EXPECT_LE(end - t - 1, 34u) << svg.substr(t + 1, end - t - 1);
        EXPECT_TRUE(cells.insert({std::lround(x), std::lround(y)}).second) << "two entries in one place";
        // The legend's line sample just before its text.
        const size_t sample = svg.rfind("<line ", text);
        styles.insert(attributeText(svg, sample, "stroke") + "|" + attributeText(svg, sample, "stroke-dasharray"));
        ++entries;
    }
    EXPECT_EQ(entries, n);
    EXPECT_EQ(styles.size(), n) << "every vessel's line has a colour and dash pattern of its own";
    const size_t lastPath = svg.rfind("<polyline");
    const size_t firstRest = svg.find("stroke-dasharray=\"5 7\"", time);
    ASSERT_NE(firstRest, std::string::npos);
    EXPECT_LT(lastPath, firstRest) << "resting heights are drawn over the paths";
    EXPECT_EQ(count(svg.substr(time), "stroke-dasharray=\"5 7\""), 2 * n) << "one resting height per vessel";
}

// The text of the element starting at `at`.
std::string elementText(const std::string& svg, size_t at) {
    const size_t from = svg.find('>', at) + 1;
    return svg.substr(from, svg.find("</text>", from) - from);
}

// The part of the picture that vessel panel `index` (from 0) draws.
std::string panelOf(const std::string& svg, size_t index) {
    const size_t from = svg.find(">" + std::to_string(index + 1) + ". ");
    size_t to = svg.find(">" + std::to_string(index + 2) + ". ", from);
    const size_t time = svg.find(">Altitude of the centre of gravity");
    if (to == std::string::npos || to > time) to = time;
    if (from == std::string::npos || from > to) return "";
    return svg.substr(svg.rfind("<text ", from), to - svg.rfind("<text ", from));
}

// Tick labels of one axis of a panel: value and the pixel they mark.
struct Tick {
    double value, pixel;
};

std::vector<Tick> ticks(const std::string& panel, bool yAxis) {
    std::vector<Tick> out;
    for (size_t p = panel.find("<text "); p != std::string::npos; p = panel.find("<text ", p + 1)) {
        if (attributeText(panel, p, "class") != "tick") continue;
        const std::string anchor = attributeText(panel, p, "text-anchor");
        if (anchor != (yAxis ? "end" : "middle") || !attributeText(panel, p, "transform").empty()) continue;
        const std::string text = elementText(panel, p);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) continue;
        // y labels sit 4 px below their grid line; x labels are centred on theirs.
        out.push_back({v, yAxis ? attribute(panel, p, "y") - 4.0 : attribute(panel, p, "x")});
    }
    return out;
}

// The stated exaggeration of a panel, and the one its axes draw.
double statedExaggeration(const std::string& panel) {
    const size_t at = panel.find("vertical exaggeration ");
    return at == std::string::npos ? std::nan("") : std::strtod(panel.c_str() + at + 22, nullptr);
}

double drawnExaggeration(const std::string& panel, double metresPerXUnit) {
    const std::vector<Tick> y = ticks(panel, true), x = ticks(panel, false);
    if (y.size() < 2 || x.size() < 2) return std::nan("");
    const double up = std::fabs((y.back().pixel - y.front().pixel) / (y.back().value - y.front().value));
    const double along =
        std::fabs((x.back().pixel - x.front().pixel) / ((x.back().value - x.front().value) * metresPerXUnit));
    return up / along;
}

// A vessel resting on a mountain 2.8 to 3 km high, put down on the sphere
// at first: its panel's heights cover the mountain and its path, not the
// sphere far below, and the exaggeration it states is the one drawn.
RunResult mountainRun() {
    RunResult r = sampleRun();
    r.radius = 200000.0;
    r.vessels.resize(1);
    VesselResult& v = r.vessels[0];
    v.alt = 3002.0;
    v.pointHeight[0] = v.pointHeight[1] = v.pointHeight[2] = 3000.0;
    v.track.clear();
    v.trackAlong.clear();
    for (int i = 0; i < 5; ++i) {
        TrackSample s;
        s.t = 0.1 + 0.2 * i;
        s.landed = true;
        s.alt = i == 0 ? 2.0 : 3002.0;
        v.track.push_back(s);
        v.trackAlong.push_back(0.0);
    }
    v.profile.clear();
    for (int i = -10; i <= 10; ++i) v.profile.push_back({150.0 * i, 3000.0 - 2.0 * i * i});
    return r;
}

TEST(ResultSvg, HeightsCoverTheDataAndTheStatedExaggerationIsTheDrawnOne) {
    const std::string svg = resultSvg(mountainRun());
    const std::string panel = panelOf(svg, 0);
    ASSERT_FALSE(panel.empty());
    const std::vector<Tick> y = ticks(panel, true);
    ASSERT_GE(y.size(), 2u);
    EXPECT_GE(y.front().value, 2700.0) << "the axis is not pinned at the mean radius";
    EXPECT_LE(y.back().value, 3100.0);
    const double stated = statedExaggeration(panel), drawn = drawnExaggeration(panel, 1000.0);
    EXPECT_GT(stated, 1.0) << "the mountain is drawn taller than it is, as the picture's subtitle says";
    EXPECT_NEAR(stated, drawn, 0.05 * drawn);
    EXPECT_NE(panel.find("path from t = 0.3 s, on the sphere at 0.1 s"), std::string::npos)
        << "the first sample, on the sphere, is left out and said so";
    EXPECT_EQ(panel.find("stroke-dasharray=\"6 4\""), std::string::npos) << "the mean radius lies outside the plot";
    // The same holds for the panels of the sample run and of flatter ground.
    for (const RunResult& run : {sampleRun(), manyVessels(3)}) {
        const std::string s = resultSvg(run);
        for (size_t i = 0; i < run.vessels.size(); ++i) {
            const std::string p = panelOf(s, i);
            EXPECT_NEAR(statedExaggeration(p), drawnExaggeration(p, 1.0), 0.05 * drawnExaggeration(p, 1.0)) << i;
        }
    }
    EXPECT_EQ(svg.find("Heights are drawn larger"), std::string::npos);
}

TEST(ResultSvg, AFactorBelowOneSaysTheHeightsAreDrawnFlatter) {
    RunResult r = mountainRun();
    // Falling from 10 km: the path's heights need the room.
    r.vessels[0].track.front().alt = 10000.0;
    r.vessels[0].track.front().landed = false;
    const std::string panel = panelOf(resultSvg(r), 0);
    const double stated = statedExaggeration(panel);
    EXPECT_LT(stated, 1.0);
    EXPECT_NE(panel.find("x (drawn flatter)"), std::string::npos);
    EXPECT_NEAR(stated, drawnExaggeration(panel, 1000.0), 0.05);
}

struct WayCase {
    const char* why;
    VesselResult::ProfileWay way;
    double azimuth, slope;
    const char* axis;
    const char* from;
    const char* to;
};

void PrintTo(const WayCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const WayCase kWays[] = {
    {"a vessel that did not move", VesselResult::kWestToEast, 90.0, 0.0, "along the ground, west to east, m", "W",
     "E"},
    {"one that moved north east", VesselResult::kAlongTheWay, 47.0, 0.0, "along its way, toward NE (47\u00b0), m",
     "SW", "NE"},
    {"one that moved south west", VesselResult::kAlongTheWay, 250.0, 0.0, "along its way, toward W (250\u00b0), m",
     "E", "W"},
    {"one resting on a slope falling south", VesselResult::kSteepest, 180.0, 37.5,
     "down the steepest way (37.5\u00b0), toward S (180\u00b0), m", "N", "S"},
};

class ProfileWay : public ::testing::TestWithParam<WayCase> {};

// Each profile says which way it runs, on its axis and at its two ends.
TEST_P(ProfileWay, TheAxisAndItsEndsNameTheWay) {
    const WayCase& c = GetParam();
    RunResult r = sampleRun();
    r.vessels.resize(1);
    r.vessels[0].profileWay = c.way;
    r.vessels[0].profileAzimuth = c.azimuth;
    r.vessels[0].profileSlope = c.slope;
    const std::string panel = panelOf(resultSvg(r), 0);
    EXPECT_NE(panel.find(std::string(">") + c.axis + "</text>"), std::string::npos) << panel;
    const size_t from = panel.find("text-anchor=\"start\" class=\"tick\">");
    const size_t to = panel.find("text-anchor=\"end\" class=\"tick\">", panel.find(c.axis));
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(elementText(panel, panel.rfind("<text ", from)), c.from);
    EXPECT_EQ(elementText(panel, panel.rfind("<text ", to)), c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWay, ::testing::ValuesIn(kWays), casenames::ByWhy());

// Paths that coincide take turns in dashes of their colours, each offset
// by one turn, and a note under the legend names them; a path of its own
// keeps its style.
TEST(ResultSvg, CoincidingPathsAreToldApart) {
    RunResult r = manyVessels(4);
    for (TrackSample& s : r.vessels[0].track) s.alt += 50.0;  // a path of its own
    const std::string svg = resultSvg(r);
    const size_t time = svg.find(">Altitude of the centre of gravity");
    std::vector<std::string> dashes, offsets;
    for (size_t p = svg.find("<polyline", time); p != std::string::npos; p = svg.find("<polyline", p + 1)) {
        dashes.push_back(attributeText(svg, p, "stroke-dasharray"));
        offsets.push_back(attributeText(svg, p, "stroke-dashoffset"));
    }
    ASSERT_EQ(dashes.size(), 4u);
    EXPECT_EQ(dashes[0], "");
    EXPECT_EQ(offsets[0], "");
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(dashes[i], "12 24") << i;
        EXPECT_EQ(offsets[i], std::to_string(12 * (i - 1))) << i;
    }
    EXPECT_NE(svg.find(">Paths that coincide, drawn in turns of their colours: 2, 3, 4.</text>"), std::string::npos);
    // Forty identical paths: every one of them named in notes that fit across.
    const std::string forty = resultSvg(manyVessels(40));
    const double height = attribute(forty, forty.find("<svg "), "height");
    size_t named = 0;
    for (size_t p = forty.find("class=\"note\""); p != std::string::npos; p = forty.find("class=\"note\"", p + 1)) {
        const size_t text = forty.rfind("<text ", p);
        const std::string note = elementText(forty, text);
        EXPECT_LE(note.size(), 150u);
        EXPECT_LT(attribute(forty, text, "y"), height);
        for (size_t k = 0; k < note.size(); ++k) {
            named += std::isdigit(static_cast<unsigned char>(note[k])) &&
                     (k == 0 || !std::isdigit(static_cast<unsigned char>(note[k - 1])));
        }
    }
    EXPECT_EQ(named, 40u);
}

// Without terrain the profile panels show the smooth sphere as a line, not
// filled as terrain would be, and say so.
TEST(ResultSvg, TheSmoothSphereIsALineNotTerrain) {
    RunResult r = sampleRun();
    r.terrain = false;
    for (VesselResult& v : r.vessels) {
        for (ProfilePoint& p : v.profile) p.height = 0.0;
    }
    const std::string svg = resultSvg(r);
    EXPECT_EQ(count(svg, "<polygon"), 0u);
    EXPECT_NE(svg.find("smooth sphere of radius 1000 m (solid grey line)"), std::string::npos);
    EXPECT_EQ(count(svg, "stroke=\"#555\" stroke-width=\"2\""), 2u) << "the sphere's line in each panel";
    EXPECT_NE(svg.find("rests at the sphere, 0 + cogelev 2.0 = 2.0 m"), std::string::npos);
    EXPECT_EQ(count(resultSvg(sampleRun()), "<polygon"), 2u) << "with terrain, terrain is filled";
}

// The short caption of large figures still names what it adds.
TEST(ResultSvg, TheShortCaptionNamesCogelev) {
    RunResult r = manyVessels(1);
    r.vessels[0].alt = -123456.7;
    r.vessels[0].cogelev = 9876.5;
    r.vessels[0].pointHeight[0] = r.vessels[0].pointHeight[1] = r.vessels[0].pointHeight[2] = -99999.9;
    const std::string svg = resultSvg(r);
    EXPECT_NE(svg.find(">at -123456.7 m; rests at terrain -99999.9 + cogelev 9876.5 = -90123.4 m</text>"),
              std::string::npos);
}

TEST(NumberText, DropsTheSignOfValuesThatRoundToZero) {
    EXPECT_EQ(numberText("%.3f", -0.0004), "0.000");
    EXPECT_EQ(numberText("%.1f", -0.0), "0.0");
    EXPECT_EQ(numberText("%.3f", -0.0005001), "-0.001");
    EXPECT_EQ(numberText("%8.1f", -0.04), "     0.0");
    EXPECT_EQ(numberText("%.1f", -57.9), "-57.9");
}

TEST(ResultCsv, RowsMatchTheHeaderAndCarryTheFigures) {
    const auto t = rows(resultCsv(sampleRun()));
    ASSERT_EQ(t.size(), 3u);
    for (const auto& row : t) EXPECT_EQ(row.size(), t[0].size());
    const auto col = [&](const char* name) {
        for (size_t i = 0; i < t[0].size(); ++i) {
            if (t[0][i] == name) return i;
        }
        ADD_FAILURE() << "no column " << name;
        return size_t{0};
    };
    EXPECT_EQ(t[1][col("vessel")], "A");
    EXPECT_EQ(t[1][col("atl_m")], "0.000");
    EXPECT_EQ(t[1][col("terrain3_m")], "0.0");
    EXPECT_EQ(t[1][col("rest_alt_m")], "39.300") << "cogelev + the highest terrain";
    EXPECT_EQ(t[2][col("rest_alt_m")], "2.000") << "contact off: on the sphere";
    EXPECT_EQ(t[1][col("td1_y")], "-39.3");
    EXPECT_EQ(t[1][col("td_updates")], "2");
    EXPECT_EQ(t[2][col("contact")], "off");
}

TEST(TrackCsv, OneRowPerSampleAndEmptyCameraWhereItLooksElsewhere) {
    const auto t = rows(trackCsv(sampleRun()));
    ASSERT_EQ(t.size(), 1u + 2 * 3);
    for (const auto& row : t) EXPECT_EQ(row.size(), t[0].size());
    EXPECT_EQ(t[0][8], "camera_m");
    EXPECT_EQ(t[3][8], "");
    EXPECT_EQ(t[6][8], "40.000");
}

TEST(ResultSvg, EscapesNamesAndDrawsTerrainAndPathPerVessel) {
    const std::string svg = resultSvg(sampleRun());
    EXPECT_EQ(svg.find("B<&"), std::string::npos);
    EXPECT_NE(svg.find("B&lt;&amp;&quot;"), std::string::npos);
    size_t polygons = 0, polylines = 0;
    for (size_t p = svg.find("<polygon"); p != std::string::npos; p = svg.find("<polygon", p + 1)) ++polygons;
    for (size_t p = svg.find("<polyline"); p != std::string::npos; p = svg.find("<polyline", p + 1)) ++polylines;
    EXPECT_EQ(polygons, 2u) << "a terrain profile per vessel";
    EXPECT_EQ(polylines, 4u) << "a path per vessel in its panel and in the time plot";
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

}  // namespace
