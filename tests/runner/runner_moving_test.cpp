// Vessels that move, through the runner: over a turning body, set moving on
// the ground, driven, started below the mean radius, at long steps; and the
// host's own contact ('host dynamic') holding them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "case_names.h"
#include "runner_process.h"

using namespace runnertest;

namespace {

constexpr double kRadius = 200000.0;
constexpr double kMetresPerDegree = kRadius * 3.141592653589793 / 180.0;

// A body without terrain, turning once a sidereal day (its equator moves at
// 14.6 m/s).
std::string turningBody(const char* host) {
    return std::string("terrain none\n") + host + "body Spin\n  radius 200000\n  gravity 1.62\n  rotation 86164.1\n" +
           "  obliquity 20\n  position 1.5e11 2e9 -3e8\n";
}

// One vessel's track samples.
std::vector<CsvRow> trackOf(const fs::path& csv, const std::string& vessel) {
    std::vector<CsvRow> rows;
    for (const CsvRow& r : readCsv(csv)) {
        if (r.at("vessel") == vessel) rows.push_back(r);
    }
    return rows;
}

// Ground distance between two samples, metres.
double groundDistance(const CsvRow& a, const CsvRow& b) {
    const double lat = num(a, "lat_deg") * 3.141592653589793 / 180.0;
    const double dn = num(b, "lat_deg") - num(a, "lat_deg");
    const double de = (num(b, "lng_deg") - num(a, "lng_deg")) * std::cos(lat);
    return std::hypot(dn, de) * kMetresPerDegree;
}

struct MovingRun {
    Outcome outcome;
    std::vector<CsvRow> track;
    CsvRow end;
};

MovingRun runScenario(const std::string& name, const std::string& text, const std::string& vessel = "V") {
    const fs::path dir = testFolder("moving-" + name);
    MovingRun r;
    r.outcome = runRunner(dir, writeScenario(dir, name, text).string() + " --quiet --out " + dir.string());
    if (r.outcome.exitCode != 0) return r;
    r.track = trackOf(dir / (name + "-track.csv"), vessel);
    const std::vector<CsvRow> rows = readCsv(dir / (name + ".csv"));
    const CsvRow* end = vesselRow(rows, vessel);
    if (end != nullptr) r.end = *end;
    return r;
}

// A vessel in flight over a turning body moves with the ground under it:
// it comes down where it started, give or take the Coriolis drift of a
// fall of some 11 s (about a metre).
struct FallCase {
    const char* why;
    const char* host;
    const char* start;
};

const FallCase kFalls[] = {
    {"from 100 m, square host", "", "  altitude 100\n"},
    {"from 100 m, dynamic host", "host dynamic\n", "  altitude 100\n"},
    {"lifted 100 m off the ground", "", "  landed\n  lift 3 100\n"},
    {"lifted 100 m, dynamic host", "host dynamic\n", "  landed\n  lift 3 100\n"},
};

class TurningBody : public ::testing::TestWithParam<FallCase> {};

TEST_P(TurningBody, AVesselInFlightComesDownWhereItStarted) {
    const FallCase& c = GetParam();
    const MovingRun r = runScenario("fall" + std::to_string(&c - kFalls), "steps 400\nstep 0.05\nrecord 1\n" + turningBody(c.host) +
                                          "vessel V\n  position 30 40\n" + c.start);
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    ASSERT_GE(r.track.size(), 2u);
    EXPECT_EQ(r.end.at("landed"), "yes") << c.why;
    EXPECT_LT(groundDistance(r.track.front(), r.track.back()), 3.0) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, TurningBody, ::testing::ValuesIn(kFalls), casenames::ByWhy());

// Landed on a turning body at time-accelerated steps of up to 1000 s, a
// vessel stays where it is.
TEST(TurningBody, ALandedVesselStaysPutAtLongSteps) {
    const char* const hosts[][2] = {{"square", ""}, {"springs", "host springs\n"}, {"dynamic", "host dynamic\n"}};
    for (const auto& host : hosts) {
        const MovingRun r = runScenario(std::string("long-") + host[0],
                                        "steps 20\nstep 1000\nrecord 1\n" + turningBody(host[1]) +
                                            "vessel V\n  position -10 100\n");
        ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
        EXPECT_EQ(r.end.at("landed"), "yes") << host[0];
        EXPECT_LT(groundDistance(r.track.front(), r.track.back()), 0.01) << host[0];
        EXPECT_NEAR(num(r.end, "time_s"), 20000.0, 1e-6);
    }
}

// On the host's own contact a vessel set moving on the ground slides on its
// springs until friction stops it (0.5 of the load sideways), then lands.
TEST(DynamicHost, AVesselSetMovingOnTheGroundSlidesStopsAndLands) {
    const MovingRun r = runScenario("slide", "steps 600\nstep 0.05\nrecord 1\n" + turningBody("host dynamic\n") +
                                           "vessel V\n  position 0 0\n  heading 0\n  velocity 2 0 0\n");
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    EXPECT_EQ(r.track.front().at("landed"), "no") << "moving from its first step";
    EXPECT_EQ(r.end.at("landed"), "yes") << "at rest again, landed";
    // Sideways (east, the vessel faces north): v^2 / (2 mu g) = 2.5 m at
    // full friction, further as the host's fades at low speed.
    const double moved = groundDistance(r.track.front(), r.track.back());
    EXPECT_GT(moved, 2.0);
    EXPECT_LT(moved, 20.0);
}

// A pilot taxiing holds the ground speed the scenario gives.
TEST(DynamicHost, ADrivenVesselHoldsItsGroundSpeed) {
    const MovingRun r = runScenario("taxi", "steps 600\nstep 0.05\nrecord 20\n" + turningBody("host dynamic\n") +
                                          "vessel V\n  position 5 5\n  heading 90\n  drive 12\n");
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    ASSERT_GE(r.track.size(), 4u);
    const CsvRow& a = r.track[r.track.size() - 3];
    const CsvRow& b = r.track.back();
    const double speed = groundDistance(a, b) / (num(b, "time_s") - num(a, "time_s"));
    EXPECT_NEAR(speed, 12.0, 0.2);
    EXPECT_GT(num(b, "lng_deg"), num(a, "lng_deg")) << "heading east";
    EXPECT_NEAR(num(b, "host_alt_m"), 2.0, 0.05) << "on its springs, not flying";
}

// A vessel may start below the mean radius, inside a hollow of the
// terrain, and comes down on its floor.
TEST(BelowTheMeanRadius, AVesselStartingInsideAHollowRestsOnItsFloor) {
    const MovingRun r = runScenario("hollow",
                              "steps 200\nterrain sample\nprovider waves 0\nprovider features none\nprovider base -100\n"
                              "body Flat\n  radius 200000\n  gravity 1.62\nvessel V\n  position 10 20\n  altitude -60\n");
    ASSERT_EQ(r.outcome.exitCode, 0) << r.outcome.err;
    EXPECT_EQ(r.end.at("landed"), "yes");
    EXPECT_NEAR(num(r.end, "host_alt_m"), -100.0 + 2.0, 0.01);
}

}  // namespace
