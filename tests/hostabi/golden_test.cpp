// The default scenario through the host-ABI core, loaded, stepped and
// unloaded by the test host, gives the win32 build's golden tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report_csv.h"
#include "scenario_parser.h"
#include "simulation.h"

namespace fs = std::filesystem;

namespace {

typedef std::map<std::string, std::string> Row;

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

std::vector<Row> parseCsv(const std::string& text) {
    std::vector<Row> rows;
    std::stringstream in(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> cells = split(line);
        if (header.empty()) {
            header = cells;
            continue;
        }
        Row r;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) r[header[i]] = cells[i];
        rows.push_back(r);
    }
    return rows;
}

bool isNumber(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

double lastDigit(const std::string& s) {
    const size_t dot = s.find('.');
    return dot == std::string::npos ? 1.0 : std::pow(10.0, -static_cast<double>(s.size() - dot - 1));
}

struct GoldenCase {
    bool terrain;
    const char* file;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.file;
}

class HostAbiDefaultScenario : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(HostAbiDefaultScenario, FiguresMatchTheWin32GoldenTable) {
    const GoldenCase& c = GetParam();
    Scenario sc;
    std::string error;
    ASSERT_TRUE(parseScenario(defaultScenarioText(), "default", &sc, &error)) << error;
    const fs::path stage = fs::current_path();
    RunOptions opt;
    opt.terrain = c.terrain;
    opt.stageDir = stage.string();
    opt.treeDir = (stage / "work" / (std::string("hostabi-golden-") + (c.terrain ? "terrain" : "flat"))).string();
    std::error_code ec;
    fs::remove_all(opt.treeDir, ec);
    RunResult result;
    ASSERT_TRUE(runScenario(sc, opt, &result, &error)) << error;
    const std::vector<Row> actual = parseCsv(resultCsv(result));
    std::ifstream goldenFile(fs::path(QX_GOLDEN_DIR) / c.file, std::ios::binary);
    std::stringstream golden;
    golden << goldenFile.rdbuf();
    const std::vector<Row> want = parseCsv(golden.str());
    ASSERT_FALSE(want.empty()) << "no golden table " << c.file;
    ASSERT_EQ(want.size(), actual.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(want[i].size(), actual[i].size()) << "columns of row " << i;
        for (const auto& [column, w] : want[i]) {
            const std::string& g = actual[i].at(column);
            double wv = 0.0, gv = 0.0;
            // As the win32 golden test: numbers to within their last digit.
            if (isNumber(w, &wv) && isNumber(g, &gv)) {
                EXPECT_NEAR(gv, wv, 1.01 * lastDigit(w)) << want[i].at("vessel") << " " << column;
            } else {
                EXPECT_EQ(w, g) << want[i].at("vessel") << " " << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HostAbiDefaultScenario,
                         ::testing::Values(GoldenCase{true, "default.csv"}, GoldenCase{false, "default-no-terrain.csv"}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return info.param.terrain ? std::string("WithTerrain") : std::string("WithoutTerrain");
                         });

}  // namespace
