// The default scenario's figures stay what they are. The golden files in
// golden/ are the runner's own CSV tables of the built-in default scenario,
// with and without the terrain provider, as checked by hand against the
// picture (see golden/README.md). A change in the add-on, the host stand-in
// or the sample terrain that moves a vessel shows up here first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runner_process.h"

using namespace runnertest;

namespace {

bool isNumber(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// The value of one unit in the last digit of a printed number.
double lastDigit(const std::string& s) {
    const size_t dot = s.find('.');
    return dot == std::string::npos ? 1.0 : std::pow(10.0, -static_cast<double>(s.size() - dot - 1));
}

// The columns measured through sines and square roots, whose last printed
// digit may differ by one where C libraries round them differently. Every
// other column is compared as printed: the words, the time, the counts,
// and what lies on the 0.1 m grid (terrain under the points, the points
// applied, the resting altitude and the size made from them).
bool isMeasured(const std::string& column) {
    static const char* const kMeasured[] = {
        "host_alt_m",     "atl_m",          "point1_lat_deg", "point1_lng_deg", "point2_lat_deg",
        "point2_lng_deg", "point3_lat_deg", "point3_lng_deg", "clearance_m",    "slope_deg",
    };
    for (const char* m : kMeasured) {
        if (column == m) return true;
    }
    return false;
}

struct GoldenCase {
    const char* args;
    const char* file;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << (c.args != nullptr ? c.args : "(none)"); }

const GoldenCase kGolden[] = {
    {"", "default.csv"},
    {"--no-terrain", "default-no-terrain.csv"},
};

class DefaultScenario : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DefaultScenario, FiguresMatchTheGoldenTable) {
    const GoldenCase& c = GetParam();
    const fs::path dir = testFolder(std::string("golden-") + (c.args[0] ? "flat" : "terrain"));
    const Outcome o = runRunner(dir, std::string(c.args) + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const fs::path actualPath = dir / c.file;
    const fs::path goldenPath = fs::path(QX_GOLDEN_DIR) / c.file;
    if (std::getenv("QX_UPDATE_GOLDEN") != nullptr) {
        // A run that rewrote a table has checked nothing: it never passes.
        fs::copy_file(actualPath, goldenPath, fs::copy_options::overwrite_existing);
        FAIL() << "QX_UPDATE_GOLDEN: " << goldenPath.string()
               << " rewritten from this run; look at its difference, then run again without QX_UPDATE_GOLDEN";
    }
    const auto actual = readCsv(actualPath);
    const auto golden = readCsv(goldenPath);
    ASSERT_FALSE(golden.empty()) << "no golden table at " << goldenPath;
    ASSERT_EQ(actual.size(), golden.size()) << readText(actualPath);
    for (size_t i = 0; i < golden.size(); ++i) {
        ASSERT_EQ(actual[i].size(), golden[i].size()) << "columns of row " << i;
        for (const auto& [column, want] : golden[i]) {
            const std::string& got = actual[i].at(column);
            double w = 0.0, g = 0.0;
            if (isMeasured(column) && isNumber(want, &w) && isNumber(got, &g)) {
                EXPECT_NEAR(g, w, 1.01 * lastDigit(want)) << golden[i].at("vessel") << " " << column;
            } else {
                EXPECT_EQ(got, want) << golden[i].at("vessel") << " " << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, DefaultScenario, ::testing::ValuesIn(kGolden), [](const ::testing::TestParamInfo<GoldenCase>& info) {
    return info.param.args[0] ? std::string("WithoutTerrain") : std::string("WithTerrain");
});

}  // namespace
