// The default scenario through the host-ABI core, loaded, stepped and
// unloaded by the test host, gives the win32 build's golden tables; and every
// shipped scenario gives the same tables, to the character, through the
// host-ABI core and through the MinGW core of the win32 build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostabi_env.h"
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
    // getline yields no cell after a final comma, so "a,b," would give two cells; this adds the
    // empty third. Quotes have no special meaning here, so a cell cannot contain a comma.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

// The first line that is not blank is the header. A row shorter than the header simply lacks the
// later columns, and cells beyond the header are dropped.
std::vector<Row> parseCsv(const std::string& text) {
    std::vector<Row> rows;
    std::stringstream in(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        // The golden file is read in binary mode, so CRLF endings survive; left in, the '\r' would
        // become part of the last column's name and values.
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
    // Without this an empty cell would pass as a number, since strtod stops at the start, which is
    // also the end.
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    // The whole cell must be used up, so "12 m" stays text.
    return end == s.c_str() + s.size();
}

// The value of one unit in the last written decimal: "12.345" has three digits after the dot and
// gives 0.001, while "12" gives 1.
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
    // The current directory is taken as the staged tree, so the tests must be started from there.
    const fs::path stage = fs::current_path();
    RunOptions opt;
    opt.terrain = c.terrain;
    opt.stageDir = stage.string();
    // Each case has its own tree, emptied before the run, so files of an earlier run cannot affect
    // the result.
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
    // A golden file that cannot be opened leaves the text empty and so gives no rows; this turns
    // that into a clear message.
    ASSERT_FALSE(want.empty()) << "no golden table " << c.file;
    ASSERT_EQ(want.size(), actual.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(want[i].size(), actual[i].size()) << "columns of row " << i;
        for (const auto& [column, w] : want[i]) {
            // The counts already match, so a renamed column is what makes at() throw, and
            // GoogleTest reports that as a failure.
            const std::string& g = actual[i].at(column);
            double wv = 0.0, gv = 0.0;
            // As the win32 golden test: numbers to within their last digit.
            if (isNumber(w, &wv) && isNumber(g, &gv)) {
                // A golden "12.34" allows a difference of 0.0101. The extra hundredth lets a
                // neighbour such as 12.35 pass although the binary difference may come out
                // slightly above 0.01.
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

// Every shipped scenario, by file name.
std::vector<std::string> shippedScenarios() {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec given, a directory that cannot be opened yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(QX_SCENARIO_DIR, ec)) {
        if (e.path().extension() == ".qxs") names.push_back(e.path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// A staged tree whose plug-in is the win32 build's MinGW core, with the
// collision module and the providers of this one.
bool stageWin32Core(const fs::path& stage, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::remove_all(to, ec);
    // Pairs of source under stage and target under to. Only the core changes its place, moving to
    // where the plug-in is expected.
    const char* const files[][2] = {
        {"test/hostabi/win32-core/Quarrix-core.dll", "modules/plugin/Quarrix-core.dll"},
        {"modules/collision.dll", "modules/collision.dll"},
        {"providers/sample/relivex.dll", "providers/sample/relivex.dll"},
        {"providers/dem/relivex.dll", "providers/dem/relivex.dll"},
    };
    for (const auto& f : files) {
        fs::create_directories((to / f[1]).parent_path(), ec);
        fs::copy_file(stage / f[0], to / f[1], fs::copy_options::overwrite_existing, ec);
        // Tests the copy alone, as copy_file overwrites the ec of create_directories; a folder
        // that could not be made shows up here as a failed copy.
        if (ec) {
            *error = "cannot stage " + (stage / f[0]).string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

class HostAbiShippedScenario : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { useHostAbiPluginLoader(true); }
};

TEST_P(HostAbiShippedScenario, TablesAreTheWin32CoresToTheCharacter) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(loadScenarioFile((fs::path(QX_SCENARIO_DIR) / GetParam()).string(), &sc, &error)) << error;
    // A terrain pack that is not where the scenario has it: the one the
    // native build made for the real-terrain tests.
    for (DemPackEntry& d : sc.demPacks) {
        std::error_code ec;
        if (fs::is_regular_file(d.pack, ec)) continue;
        const fs::path made = fs::path(QX_TERRAIN_DATA_DIR) / fs::path(d.pack).filename();
        if (!fs::is_regular_file(made, ec)) {
            GTEST_SKIP() << "no terrain pack " << d.pack << " nor " << made.string()
                         << " (the native build makes it)";
        }
        // Changed in the scenario before either run, so both cores read the same pack.
        d.pack = made.string();
    }
    const fs::path stage = fs::current_path();
    const std::string name = fs::path(GetParam()).stem().string();
    RunOptions opt;
    opt.terrain = true;

    opt.stageDir = stage.string();
    opt.treeDir = (stage / "work" / ("hostabi-core-" + name)).string();
    std::error_code ec;
    fs::remove_all(opt.treeDir, ec);
    RunResult hostAbi;
    ASSERT_TRUE(runScenario(sc, opt, &hostAbi, &error)) << error;

    const fs::path win32Stage = stage / "work" / "win32-core-stage";
    ASSERT_TRUE(stageWin32Core(stage, win32Stage, &error)) << error;
    // The remaining options are shared by both runs; only the stage, the work tree and the loader
    // differ.
    opt.stageDir = win32Stage.string();
    opt.treeDir = (stage / "work" / ("win32-core-" + name)).string();
    fs::remove_all(opt.treeDir, ec);
    useHostAbiPluginLoader(false);
    RunResult win32;
    ASSERT_TRUE(runScenario(sc, opt, &win32, &error)) << error;
    useHostAbiPluginLoader(true);

    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(hostAbi.vessels.empty());
    EXPECT_EQ(resultCsv(win32), resultCsv(hostAbi));
    EXPECT_EQ(trackCsv(win32), trackCsv(hostAbi));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostAbiShippedScenario, ::testing::ValuesIn(shippedScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = fs::path(info.param).stem().string();
                             for (char& c : n) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so "a-b" becomes "a_b". Scenario names that differ only in such
                                 // characters would collide, and test names must be unique. The
                                 // cast is needed because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

}  // namespace
