// Terrain contact on slopes, through the runner: vessels put down on, or
// dropped onto, the steepest point of a smooth hill, over ground from tens
// of metres to two kilometres high. Each must come to rest on the slope
// without sinking into it, and then leave the host alone: with the body at
// the global origin and where the host has planets, 1.5e11 m out, and with
// the host holding landed vessels square to their points or on springs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "case_names.h"
#include "runner_process.h"
#include "slope_scenario.h"

using namespace runnertest;

namespace {

constexpr double kRadius = 200000.0;
constexpr double kCogelev = 2.0;
constexpr int kSteps = 600;
constexpr double kDt = 0.1;

// Limits a vessel on a slope is held to after it first touches down.
constexpr double kMaxSink = 0.3;       // its lowest own point below the terrain under that point
constexpr double kMaxSpread = 0.3;     // host altitude over the last 10 s
constexpr int kMaxLateUpdates = 2;     // touchdown-point changes in the last 10 s
constexpr double kWindow = 10.0;

struct SlopeCase {
    const char* why;
    double slope;  // degrees at the vessels' place; 0: level ground
    double hill;   // the hill's height (level ground: the ground's height there)
    double base;   // ground added everywhere
};

const SlopeCase kSlopes[] = {
    {"level ground 36 m high", 0, 60, 0},
    {"level ground 182 m high", 0, 300, 0},
    {"level plateau 2182 m high", 0, 300, 2000},
    {"12 degrees on a 60 m hill", 12, 60, 0},
    {"12 degrees on a 300 m hill", 12, 300, 0},
    {"12 degrees on a 2 km plateau", 12, 300, 2000},
    {"18 degrees on a 60 m hill", 18, 60, 0},
    {"18 degrees on a 300 m hill", 18, 300, 0},
    {"18 degrees on a 2 km plateau", 18, 300, 2000},
    {"25 degrees on a 60 m hill", 25, 60, 0},
    {"25 degrees on a 300 m hill", 25, 300, 0},
    {"25 degrees on a 2 km plateau", 25, 300, 2000},
    {"33 degrees on a 60 m hill", 33, 60, 0},
    {"33 degrees on a 300 m hill", 33, 300, 0},
    {"33 degrees on a 2 km plateau", 33, 300, 2000},
    {"40 degrees on a 60 m hill", 40, 60, 0},
    {"40 degrees on a 300 m hill", 40, 300, 0},
    {"40 degrees on a 2 km plateau", 40, 300, 2000},
    {"45 degrees on a 60 m hill", 45, 60, 0},
    {"45 degrees on a 300 m hill", 45, 300, 0},
    {"45 degrees on a 2 km plateau", 45, 300, 2000},
    {"50 degrees on a 60 m hill", 50, 60, 0},
    {"50 degrees on a 300 m hill", 50, 300, 0},
    {"50 degrees on a 2 km plateau", 50, 300, 2000},
    {"55 degrees on a 60 m hill", 55, 60, 0},
    {"55 degrees on a 300 m hill", 55, 300, 0},
    {"55 degrees on a 2 km plateau", 55, 300, 2000},
    {"60 degrees on a 60 m hill", 60, 60, 0},
    {"60 degrees on a 300 m hill", 60, 300, 0},
    {"60 degrees on a 2 km plateau", 60, 300, 2000},
    // Steeper than the vessels rest tilted on: they stand on the highest
    // terrain under their points, and sink no more for it.
    {"65 degrees on a 300 m hill", 65, 300, 0},
    {"75 degrees on a 60 m hill", 75, 60, 0},
    {"75 degrees on a 2 km plateau", 75, 300, 2000},
};

// Where the body lies and how the host holds a landed vessel.
struct HostMode {
    const char* name;
    bool distant;     // the body 1.5e11 m from the global origin, as the host has planets
    bool springs;  // landed vessels on springs, never exactly square to their points
};

const HostMode kModes[] = {
    {"origin_square", false, false},
    {"origin_springs", false, true},
    {"far_square", true, false},
    {"far_springs", true, true},
};

// The vessels of every run, all at the same place: two footprints, each put
// down there facing downhill, and dropped from 25 m above the ground at
// three speeds with the slope across it.
struct Footprint {
    const char* name;
    const char* points;
};

const Footprint kFootprints[] = {
    {"narrow", "  touchdown 0 -2 5\n  touchdown -3 -2 -3\n  touchdown 3 -2 -3\n"},
    {"wide", "  touchdown 0 -2 10\n  touchdown -8 -2 -8\n  touchdown 8 -2 -8\n"},
};

struct Arrival {
    const char* name;
    bool landed;
    double speed;  // downward, m/s
};

const Arrival kArrivals[] = {
    {"landed", true, 0.0},
    {"dropped0", false, 0.0},
    {"dropped2", false, 2.0},
    {"dropped10", false, 10.0},
};

std::string scenarioText(const SlopeCase& c, const HostMode& m) {
    const HillSlope hill = hillSlope(c.slope, c.hill, kRadius);
    const double ground = c.base + hill.ground;
    std::string text = "steps " + std::to_string(kSteps) + "\nstep 0.1\nrecord 1\nterrain sample\n"
                       "provider waves 0\nprovider features none\nprovider maxalt 10000\n";
    if (m.springs) text += "host springs\n";
    double lng = 1.0;
    if (c.slope == 0.0) {
        text += "provider base " + number(ground) + "\n";
    } else {
        text += "provider base " + number(c.base) + "\nprovider hill 0 1 " + number(c.hill) + " " + number(hill.width) +
                "\n";
        lng += hill.offset;
    }
    text += "body Hill\n  radius 200000\n  gravity 1.62\n";
    if (m.distant) text += "  position 1e9 1e11 1.1e11\n";
    for (const Footprint& f : kFootprints) {
        for (const Arrival& a : kArrivals) {
            text += std::string("vessel ") + f.name + "_" + a.name + "\n  position 0 " + number(lng) + "\n";
            if (a.landed) {
                text += "  landed\n  heading 90\n";
            } else {
                text += "  altitude " + number(ground + 25.0 + kCogelev) + "\n  velocity 0 0 " + number(-a.speed) + "\n";
            }
            text += f.points;
        }
    }
    return text;
}

struct Figures {
    bool landed = false;
    bool touched = false;
    double sink = 0.0;    // the lowest own point deepest below the terrain under it, after first contact
    double spread = 0.0;  // host altitude over the last 10 s
    int lateUpdates = 0;  // touchdown-point changes in the last 10 s
    int updates = 0;
};

// First contact: the first sample in which the host has the vessel landed
// on points the add-on moved in an earlier step. The sink is read from the
// contact state's clearance, the lowest of the vessel's own points above
// the terrain under it: the centre of gravity of a vessel resting on a
// slope stands cogelev / cos(slope) above the ground under its centre, so
// its altitude against the ground there hides metres of sinking on steep
// ground.
Figures figuresOf(const std::vector<const CsvRow*>& track) {
    Figures f;
    if (track.empty()) return f;
    const double end = num(*track.back(), "time_s");
    double lo = 1e300, hi = -1e300;
    int updatesBefore = 0;
    int earlierUpdates = 0;
    for (const CsvRow* s : track) {
        const double t = num(*s, "time_s");
        const double alt = num(*s, "host_alt_m");
        const int updates = std::stoi(s->at("td_updates"));
        if (!f.touched && s->at("landed") == "yes" && earlierUpdates > 0) f.touched = true;
        if (f.touched) {
            // Every step of a vessel with contact on has a clearance.
            const std::string& clearance = s->at("clearance_m");
            f.sink = std::max(f.sink, clearance.empty() ? 1e300 : -num(*s, "clearance_m"));
        }
        if (t > end - kWindow + 1e-6) {
            lo = std::min(lo, alt);
            hi = std::max(hi, alt);
        } else {
            updatesBefore = updates;
        }
        earlierUpdates = updates;
    }
    f.landed = track.back()->at("landed") == "yes";
    f.spread = hi - lo;
    f.updates = std::stoi(track.back()->at("td_updates"));
    f.lateUpdates = f.updates - updatesBefore;
    return f;
}

struct SlopeRun {
    const SlopeCase* slope;
    const HostMode* mode;
};

void PrintTo(const SlopeRun& r, std::ostream* os) { *os << r.mode->name << ", " << r.slope->why; }

std::vector<SlopeRun> slopeRuns() {
    std::vector<SlopeRun> runs;
    for (const HostMode& m : kModes) {
        for (const SlopeCase& c : kSlopes) runs.push_back({&c, &m});
    }
    return runs;
}

class Slope : public ::testing::TestWithParam<SlopeRun> {};

TEST_P(Slope, EveryVesselComesToRestOnTheGroundAndThenLeavesTheHostAlone) {
    const SlopeCase& c = *GetParam().slope;
    const HostMode& m = *GetParam().mode;
    const fs::path dir = testFolder("slope-" + std::string(m.name) + "-" + std::to_string(GetParam().slope - kSlopes));
    const Outcome o =
        runRunner(dir, writeScenario(dir, "slope", scenarioText(c, m)).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::vector<CsvRow> rows = readCsv(dir / "slope-track.csv");
    std::map<std::string, std::vector<const CsvRow*>> tracks;
    for (const CsvRow& r : rows) tracks[r.at("vessel")].push_back(&r);
    ASSERT_EQ(tracks.size(), 8u) << o.out;
    Figures worst;
    for (const auto& [name, track] : tracks) {
        ASSERT_EQ(track.size(), static_cast<size_t>(kSteps)) << name;
        const Figures f = figuresOf(track);
        worst.sink = std::max(worst.sink, f.sink);
        worst.spread = std::max(worst.spread, f.spread);
        worst.lateUpdates = std::max(worst.lateUpdates, f.lateUpdates);
        worst.updates = std::max(worst.updates, f.updates);
        EXPECT_TRUE(f.landed) << name << ", " << c.why;
        EXPECT_TRUE(f.touched) << name << " never rested on points the add-on moved, " << c.why;
        EXPECT_LE(f.sink, kMaxSink) << name << " sank into the ground, " << c.why;
        EXPECT_LE(f.spread, kMaxSpread) << name << " is not at rest over its last 10 s, " << c.why;
        EXPECT_LE(f.lateUpdates, kMaxLateUpdates) << name << " still gets new touchdown points at rest, " << c.why;
        // Level ground: one update when the vessel first meets it, as ever.
        if (c.slope == 0.0) {
            EXPECT_EQ(f.updates, 1) << name << ", " << c.why;
        }
    }
    // The worst vessel's figures, for the record.
    std::printf("%-30s %-15s sink %.3f m, spread %.3f m, %d late updates, %d in all\n", c.why, m.name, worst.sink,
                worst.spread, worst.lateUpdates, worst.updates);
}

std::string slopeRunName(const ::testing::TestParamInfo<SlopeRun>& i) {
    return casenames::fromWords((std::string(i.param.mode->name) + " " + i.param.slope->why).c_str(), i.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slope, ::testing::ValuesIn(slopeRuns()), slopeRunName);

}  // namespace
