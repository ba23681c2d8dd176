// The report writers: CSV rows line up with their header and read back as
// the figures given, the table and the CSV print no "-0", and the SVG is
// well-formed enough for a browser with any vessel name.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "number_text.h"
#include "report_csv.h"
#include "report_svg.h"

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
