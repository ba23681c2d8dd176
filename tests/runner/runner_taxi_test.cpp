// The taxi scenario (scenarios/taxi.qxs), run as the main job runs it but
// sampled every step: a vessel coming down with drift onto a 20 degree
// slope, and one driven over two hills on the host's own contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner_process.h"

using namespace runnertest;

namespace {

constexpr double kRadius = 200000.0;  // Selene's, in the scenario
constexpr double kPi = 3.141592653589793;
constexpr double kDriveSpeed = 10.0;  // the scenario's 'drive'

// Limits on the ground: no own point deeper below the terrain under it,
// none higher above it once down.
constexpr double kMaxBelow = 0.3;
constexpr double kMaxAbove = 0.3;

struct TaxiRun {
    Outcome outcome;
    std::vector<CsvRow> drifter, taxi;  // every step
    CsvRow drifterEnd, taxiEnd;
};

// The scenario as it ships, with a track sample at every step: run once
// per process, in a folder named for the test that runs it first (CTest
// runs each test in a process of its own, side by side).
const TaxiRun& taxiRun() {
    static const TaxiRun run = [] {
        TaxiRun r;
        const ::testing::TestInfo* first = ::testing::UnitTest::GetInstance()->current_test_info();
        const fs::path dir = testFolder(std::string("taxi-") + (first ? first->name() : "run"));
        std::ifstream in(fs::path(QX_SCENARIO_DIR) / "taxi.qxs", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf() << "\nrecord 1\n";
        r.outcome = runRunner(dir, writeScenario(dir, "taxi", text.str()).string() + " --quiet --out " + dir.string());
        if (r.outcome.exitCode != 0) return r;
        for (const CsvRow& s : readCsv(dir / "taxi-track.csv")) {
            if (s.at("vessel") == "Drifter") r.drifter.push_back(s);
            if (s.at("vessel") == "Taxi") r.taxi.push_back(s);
        }
        const std::vector<CsvRow> rows = readCsv(dir / "taxi.csv");
        if (const CsvRow* e = vesselRow(rows, "Drifter")) r.drifterEnd = *e;
        if (const CsvRow* e = vesselRow(rows, "Taxi")) r.taxiEnd = *e;
        return r;
    }();
    return run;
}

double clearance(const CsvRow& s) { return s.at("clearance_m").empty() ? -1e300 : num(s, "clearance_m"); }

double groundDistance(const CsvRow& a, const CsvRow& b) {
    const double lat = num(a, "lat_deg") * kPi / 180.0;
    const double dn = num(b, "lat_deg") - num(a, "lat_deg");
    const double de = (num(b, "lng_deg") - num(a, "lng_deg")) * std::cos(lat);
    return std::hypot(dn, de) * kRadius * kPi / 180.0;
}

void expectOnTheGround(const CsvRow& end, const char* who) {
    ASSERT_FALSE(end.empty()) << who << " is missing from the table";
    EXPECT_GE(num(end, "clearance_m"), -kMaxBelow) << who << " ends in the ground";
    EXPECT_LE(num(end, "clearance_m"), kMaxAbove) << who << " ends above the ground";
}

TEST(TaxiScenario, RunsWithASampleEveryStep) {
    const TaxiRun& r = taxiRun();
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    EXPECT_EQ(r.drifter.size(), 1800u);
    EXPECT_EQ(r.taxi.size(), 1800u);
}

// The drifting vessel touches down and is landed on the slope it came down
// on, a few metres north of where it fell.
TEST(TaxiScenario, TheDrifterComesDownOnTheSlopeAndRests) {
    const TaxiRun& r = taxiRun();
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    ASSERT_FALSE(r.drifter.empty());
    EXPECT_GT(std::stoi(r.drifter.back().at("touchdowns")), 0) << "it never touched down";
    EXPECT_EQ(r.drifterEnd.at("landed"), "yes");
    EXPECT_GT(num(r.drifterEnd, "slope_deg"), 18.0) << "it rests on the slope it came down on";
    expectOnTheGround(r.drifterEnd, "Drifter");
    // Drifting north 1.5 m/s through a fall of some 4 s, then held.
    const double drift = groundDistance(r.drifter.front(), r.drifter.back());
    EXPECT_GT(drift, 3.0);
    EXPECT_LT(drift, 15.0);
}

// The driven vessel keeps its ground speed up and down both hills, stays
// on its springs (a vessel set landed under the drive would start from rest
// again at every step), and ends on the ground.
TEST(TaxiScenario, TheTaxiKeepsItsSpeedOverTheHillsAndEndsOnTheGround) {
    const TaxiRun& r = taxiRun();
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    ASSERT_EQ(r.taxi.size(), 1800u);
    // After 10 s of speeding up, 80 s at the drive's speed, give or take
    // the slopes' share of the way.
    const CsvRow& from = r.taxi[199];
    const CsvRow& to = r.taxi.back();
    const double speed = groundDistance(from, to) / (num(to, "time_s") - num(from, "time_s"));
    EXPECT_GT(speed, 0.9 * kDriveSpeed);
    EXPECT_LT(speed, 1.05 * kDriveSpeed);
    EXPECT_GT(num(to, "lng_deg"), num(from, "lng_deg")) << "east, as it faces";
    // Over both hills, the second 15 m high at 3.12 degrees east, and down
    // its far side.
    double highest = -1e300;
    for (const CsvRow& s : r.taxi) highest = std::max(highest, num(s, "ground_m"));
    EXPECT_GT(highest, 14.0);
    EXPECT_GT(num(to, "lng_deg"), 3.12) << "past the second hill's top";
    EXPECT_LT(num(to, "ground_m"), 10.0) << "down its far side";
    EXPECT_EQ(r.taxiEnd.at("landed"), "no") << "driven, it stays on its springs";
    expectOnTheGround(r.taxiEnd, "Taxi");
}

// From first contact on, every step, no own point of either vessel deeper
// below the terrain under it than the limit, and none of the driven one
// higher above it (from its second step: at its first its points are
// still its own, on the sphere). Set down only once touching, the drifting
// vessel sank 1.26 m into the slope in the three steps before; on points
// held for an earlier place the driven one sank 0.40 m into the hills'
// flanks and floated 0.46 m over their tops.
TEST(TaxiScenario, EveryStepOnTheGroundIsWithinTheLimits) {
    const TaxiRun& r = taxiRun();
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    ASSERT_GE(r.taxi.size(), 2u);
    bool touched = false;
    double below = 0.0, belowAt = 0.0;
    for (const CsvRow& s : r.drifter) {
        touched = touched || std::stoi(s.at("touchdowns")) > 0;
        if (touched && -clearance(s) > below) below = -clearance(s), belowAt = num(s, "time_s");
    }
    EXPECT_LE(below, kMaxBelow) << "Drifter at " << belowAt << " s";
    below = 0.0;
    double above = 0.0, aboveAt = 0.0;
    for (size_t i = 1; i < r.taxi.size(); ++i) {
        const double c = clearance(r.taxi[i]);
        if (-c > below) below = -c, belowAt = num(r.taxi[i], "time_s");
        if (c > above) above = c, aboveAt = num(r.taxi[i], "time_s");
    }
    EXPECT_LE(below, kMaxBelow) << "Taxi at " << belowAt << " s";
    EXPECT_LE(above, kMaxAbove) << "Taxi at " << aboveAt << " s";
}

}  // namespace
