// Terrain contact at a cliff edge, through the runner: terrain packs whose
// ground is 800 m high at the edge west of a meridian and 500 m east of it,
// the step between them a few centimetres wide, level on both sides or
// rising 20 degrees toward the edge. Vessels parked 0 to 5.5 m from the
// edge on either side, facing along it and across it, and dropped onto it,
// must stand on the ground without sinking into the rock, stand on the top
// where their points reach it, and then leave the host alone: at the
// global origin and 1.5e11 m out, the host square to the points or on
// springs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "quarrix/math_constants.h"
#include "runner_process.h"
#include "terrain_pack.h"

using namespace runnertest;

namespace {

constexpr double kRadius = 200000.0;
constexpr double kCogelev = 2.0;
constexpr int kSteps = 600;
constexpr double kTop = 800.0, kFoot = 500.0;
constexpr double kEdgeLng = 1.0;          // degrees; the top lies west of it
constexpr double kSpacing = 2e-5;         // degrees between posts: 0.07 m
constexpr double kPackHalfWidth = 0.012;  // degrees each way from the edge (42 m)
constexpr double kPackHalfHeight = 0.008;  // degrees each way from the equator (28 m)

constexpr double kMaxSink = 0.3;    // its lowest own point below the terrain under it
constexpr double kMaxAbove = 0.3;   // at rest, its underside over the highest terrain under its points
constexpr double kMaxSpread = 0.3;  // host altitude over the last 10 s
constexpr int kMaxLateUpdates = 2;  // touchdown-point changes in the last 10 s
constexpr double kWindow = 10.0;

double metresToDegrees(double m) { return m / kRadius * 180.0 / kPi; }

// The ground: level on both sides of the edge, or rising toward it.
struct CliffGround {
    const char* name;
    double rise;  // degrees, toward the edge on both sides
};

bool writeCliffPack(const fs::path& path, const CliffGround& ground, std::string* error) {
    qxpack::PackGrid g;
    g.body = "Cliff";
    g.firstLat = kPackHalfHeight;
    g.firstLng = kEdgeLng - kPackHalfWidth;
    g.latSpacing = g.lngSpacing = kSpacing;
    g.rows = static_cast<uint32_t>(std::lround(2 * kPackHalfHeight / kSpacing)) + 1;
    g.cols = static_cast<uint32_t>(std::lround(2 * kPackHalfWidth / kSpacing)) + 1;
    g.heightScale = 0.1;
    // The edge runs midway between two columns of posts.
    const uint32_t edge = g.cols / 2;
    // west of the edge it rises to it, east of it away from it
    std::vector<double> h(static_cast<size_t>(g.rows) * g.cols);
    for (uint32_t r = 0; r < g.rows; ++r) {
        for (uint32_t c = 0; c < g.cols; ++c) {
            const double east = (c + 0.5 - edge) * kSpacing * kPi / 180.0 * kRadius;
            const double rise = east * std::tan(ground.rise * kPi / 180.0);
            h[static_cast<size_t>(r) * g.cols + c] = c < edge ? kTop + rise : kFoot - rise;
        }
    }
    return qxpack::writePack(path.string(), g, h, error);
}

// The edge's longitude, midway between the last post of the top and the first of the foot.
double edgeLng() {
    const uint32_t cols = static_cast<uint32_t>(std::lround(2 * kPackHalfWidth / kSpacing)) + 1;
    return kEdgeLng - kPackHalfWidth + (cols / 2 - 0.5) * kSpacing;
}

// Where and how a vessel is put there; east is the distance from the edge
// toward the foot (negative: on the top).
struct CliffVessel {
    const char* name;
    double east;    // metres
    double heading; // degrees
    bool dropped;   // from 25 m above the top, instead of parked
};

// Parked at a level top and foot: standing on the top wherever a point
// reaches it, on the foot where none does.
const CliffVessel kLevelVessels[] = {
    {"top0_across", 0.0, 90, false},    {"top05_across", -0.5, 90, false}, {"top1_across", -1.0, 90, false},
    {"top2_across", -2.0, 90, false},   {"top4_across", -4.0, 90, false},  {"foot05_across", 0.5, 90, false},
    {"foot1_across", 1.0, 90, false},   {"foot2_across", 2.0, 90, false},  {"foot4_across", 4.0, 90, false},
    {"top0_along", 0.0, 0, false},      {"top05_along", -0.5, 0, false},   {"top1_along", -1.0, 0, false},
    {"top2_along", -2.0, 0, false},     {"top4_along", -4.0, 0, false},    {"foot05_along", 0.5, 0, false},
    {"foot1_along", 1.0, 0, false},     {"foot2_along", 2.0, 0, false},    {"foot4_along", 4.0, 0, false},
    {"dropped_across", -0.5, 90, true}, {"dropped_along", 0.0, 0, true},
};

// On ground rising to the edge, facing it: upright, the front point 5 m
// ahead lies on the top; resting tilted on the top it reaches 5.4 m, over
// the edge. Planned afresh every step from where the host has the points,
// a vessel 5.2 m back got points for the top and for beyond the edge in
// turn, for good.
const CliffVessel kRisingVessels[] = {
    {"top52_facing", -5.2, 90, false},   {"top53_facing", -5.3, 90, false}, {"top55_facing", -5.5, 90, false},
    {"foot2_facing", 2.0, 270, false},   {"foot4_facing", 4.0, 270, false}, {"dropped_facing", -5.2, 90, true},
};

struct CliffCase {
    CliffGround ground;
    const CliffVessel* vessels;
    size_t count;
};

const CliffCase kCases[] = {
    {{"level", 0.0}, kLevelVessels, std::size(kLevelVessels)},
    {{"rising", 20.0}, kRisingVessels, std::size(kRisingVessels)},
};

// Where the body lies and how the host holds a landed vessel.
struct HostMode {
    const char* name;
    bool distant;
    bool springs;
};

const HostMode kModes[] = {
    {"origin_square", false, false},
    {"origin_springs", false, true},
    {"far_square", true, false},
    {"far_springs", true, true},
};

std::string number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9f", v);
    return b;
}

std::string scenarioText(const CliffCase& c, const HostMode& m) {
    std::string text = "steps " + std::to_string(kSteps) + "\nstep 0.1\nrecord 1\nterrain dem\ndem Cliff cliff.qxtp\n";
    if (m.springs) text += "host springs\n";
    text += "body Cliff\n  radius 200000\n  gravity 1.62\n";
    if (m.distant) text += "  position 1e9 1e11 1.1e11\n";
    for (const CliffVessel* v = c.vessels; v != c.vessels + c.count; ++v) {
        text += std::string("vessel ") + v->name + "\n  position 0 " + number(edgeLng() + metresToDegrees(v->east)) +
                "\n  heading " + number(v->heading) + "\n";
        text += v->dropped ? "  altitude " + number(kTop + 25.0 + kCogelev) + "\n" : std::string("  landed\n");
        text += "  touchdown 0 -2 5\n  touchdown -3 -2 -3\n  touchdown 3 -2 -3\n";
    }
    return text;
}

struct Figures {
    bool touched = false;   // landed once on points the add-on moved
    double sink = 0.0;      // after that, its lowest own point deepest below the terrain under it
    double above = 0.0;     // over the last 10 s, its underside highest over the highest terrain under its points
    double spread = 0.0;    // host altitude over the last 10 s
    int lateUpdates = 0;    // touchdown-point changes in the last 10 s
    bool landed = false;    // at the end
};

// The clearance is the lowest own point's height over the terrain under
// it: below zero that point is in the rock; a vessel standing on the top
// with its nose over the edge has it about zero all the same, and one
// held up over the ground under all its points has it well above.
Figures figuresOf(const std::vector<const CsvRow*>& track) {
    Figures f;
    const double end = num(*track.back(), "time_s");
    double lo = 1e300, hi = -1e300;
    int before = 0, moved = 0;
    for (const CsvRow* s : track) {
        const int updates = std::stoi(s->at("td_updates"));
        f.touched = f.touched || (s->at("landed") == "yes" && moved > 0);
        moved = updates;
        const double clearance = s->at("clearance_m").empty() ? -1e300 : num(*s, "clearance_m");
        if (f.touched) f.sink = std::max(f.sink, -clearance);
        if (num(*s, "time_s") <= end - kWindow + 1e-6) {
            before = updates;
            continue;
        }
        const double alt = num(*s, "host_alt_m");
        lo = std::min(lo, alt);
        hi = std::max(hi, alt);
        f.above = std::max(f.above, clearance);
    }
    f.spread = hi - lo;
    f.lateUpdates = moved - before;
    f.landed = track.back()->at("landed") == "yes";
    return f;
}

struct CliffRun {
    const CliffCase* cliff;
    const HostMode* mode;
};

void PrintTo(const CliffRun& r, std::ostream* os) { *os << r.mode->name << ", " << r.cliff->ground.name; }

std::vector<CliffRun> cliffRuns() {
    std::vector<CliffRun> runs;
    for (const CliffCase& c : kCases) {
        for (const HostMode& m : kModes) runs.push_back({&c, &m});
    }
    return runs;
}

class Cliff : public ::testing::TestWithParam<CliffRun> {};

TEST_P(Cliff, VesselsAtTheEdgeStandOnTheTopOrTheFootAndStayThere) {
    const CliffCase& c = *GetParam().cliff;
    const HostMode& m = *GetParam().mode;
    const fs::path dir = testFolder(std::string("cliff-") + c.ground.name + "-" + m.name);
    std::string error;
    ASSERT_TRUE(writeCliffPack(dir / "cliff.qxtp", c.ground, &error)) << error;
    const Outcome o =
        runRunner(dir, writeScenario(dir, "cliff", scenarioText(c, m)).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    std::map<std::string, std::vector<const CsvRow*>> tracks;
    const std::vector<CsvRow> rows = readCsv(dir / "cliff-track.csv");
    for (const CsvRow& r : rows) tracks[r.at("vessel")].push_back(&r);
    ASSERT_EQ(tracks.size(), c.count) << o.out;
    for (const CliffVessel& v : std::vector<CliffVessel>(c.vessels, c.vessels + c.count)) {
        const std::vector<const CsvRow*>& track = tracks[v.name];
        ASSERT_EQ(track.size(), static_cast<size_t>(kSteps)) << v.name;
        const Figures f = figuresOf(track);
        std::printf("%-7s %-15s %-15s sink %8.3f m, above %8.3f m, spread %8.3f m, %3d late updates\n", c.ground.name, m.name, v.name,
                    f.sink, f.above, f.spread, f.lateUpdates);
        EXPECT_TRUE(f.touched) << v.name << " never rested on points the add-on moved";
        EXPECT_TRUE(f.landed) << v.name;
        EXPECT_LE(f.sink, kMaxSink) << v.name << " sank into the rock";
        EXPECT_LE(f.above, kMaxAbove) << v.name << " stands over the ground under its points";
        EXPECT_LE(f.spread, kMaxSpread) << v.name << " is not at rest over its last 10 s";
        EXPECT_LE(f.lateUpdates, kMaxLateUpdates) << v.name << " still gets new touchdown points at rest";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Cliff, ::testing::ValuesIn(cliffRuns()),
                         [](const ::testing::TestParamInfo<CliffRun>& i) {
                             return std::string(i.param.cliff->ground.name) + "_" + i.param.mode->name;
                         });

}  // namespace
