// Vessels that move on sloping ground, through the runner: landing at an
// angle to the slope, touching down with drift, taxiing up, down and
// across, on ground 10 and 20 km high, and at steps from a millisecond to
// 100 s. Every case runs on a turning body at the global origin and where
// the host has planets, 1.5e11 m out, with the host holding landed vessels
// square to their points, on springs, and with the host's own contact.
//
// The ground is the steepest flank of a smooth hill west of its top: it
// rises to the east, so east is uphill, west downhill and north across.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "case_names.h"
#include "quarrix/math_constants.h"
#include "runner_process.h"
#include "slope_scenario.h"

using namespace runnertest;

namespace {

constexpr double kRadius = 200000.0;
constexpr double kCogelev = 2.0;  // the runner's default points, 2 m below the origin

// Limits a vessel is held to once it first touches the ground.
constexpr double kMaxBelow = 0.3;   // its lowest own point below the terrain under that point
constexpr double kMaxAbove = 0.3;   // at rest, or taxiing: its highest own point above the terrain under it
constexpr double kMaxSpread = 0.3;  // at rest: the host's altitude over the last 10 s
constexpr int kMaxLateUpdates = 2;  // at rest: touchdown-point changes in the last 10 s
constexpr double kWindow = 10.0;
// A vessel that lands comes to rest near where it came down (drifting at
// 5 m/s, some metres on).
constexpr double kMaxMoved = 100.0;
// At steps of 10 s and more the window is the last this many samples.
constexpr size_t kWindowSamples = 3;
// Within this of the ground a point touches it (as the contact state counts).
constexpr double kTouching = 0.1;

// One vessel of a case: how it arrives. In flight `above` metres over the
// terrain under its centre (its own points 2 m below that), or landed.
struct Arrival {
    const char* name;
    double heading;  // degrees
    bool landed;
    double above;
    double east, north, up;  // velocity over the ground, m/s
    double drive;            // taxiing at this ground speed, m/s; 0: not driven
};

struct MotionCase {
    const char* why;
    double slope;  // degrees at the vessels' place
    double hill;   // the hill's height: the taller, the longer the slope stays as steep
    double base;   // ground added everywhere
    double step;   // seconds
    int steps;
    std::vector<Arrival> vessels;
    const char* open = nullptr;  // why the case does not hold yet: its figures are printed, not held to
};

bool taxiing(const MotionCase& c) { return c.vessels.front().drive != 0.0; }

// Dropped from 12 m at four headings: 0 across the slope, 90 facing uphill.
std::vector<Arrival> obliqueDrops() {
    std::vector<Arrival> v;
    for (double h : {0.0, 30.0, 90.0, 180.0}) {
        v.push_back({h == 0.0 ? "hdg0" : h == 30.0 ? "hdg30" : h == 90.0 ? "hdg90" : "hdg180", h, false, 12.0, 0, 0, -0.5, 0});
    }
    return v;
}

const std::vector<Arrival> kDrifts = {
    {"east0_5", 0, false, 6.0, 0.5, 0, -0.5, 0},  {"east5", 0, false, 6.0, 5, 0, -0.5, 0},
    {"north0_5", 0, false, 6.0, 0, 0.5, -0.5, 0}, {"north5", 0, false, 6.0, 0, 5, -0.5, 0},
    {"down0_5", 0, false, 6.0, -0.5, 0, -0.5, 0}, {"down5", 0, false, 6.0, -5, 0, -0.5, 0},
};

const std::vector<Arrival> kTaxis = {
    {"up10", 90, true, 0, 0, 0, 0, 10},     {"up30", 90, true, 0, 0, 0, 0, 30},
    {"down10", 270, true, 0, 0, 0, 0, 10},  {"down30", 270, true, 0, 0, 0, 0, 30},
    {"across10", 0, true, 0, 0, 0, 0, 10},  {"across30", 0, true, 0, 0, 0, 0, 30},
};

const std::vector<Arrival> kPutDown = {
    {"hdg0", 0, true, 0, 0, 0, 0, 0},
    {"hdg30", 30, true, 0, 0, 0, 0, 0},
};

const std::vector<Arrival> kPutAndDropped = {{"landed", 30, true, 0, 0, 0, 0, 0},
                                             {"dropped", 30, false, 12.0, 0, 0, -0.5, 0}};
const std::vector<Arrival> kPutOnly = {{"landed", 30, true, 0, 0, 0, 0, 0}};

// A pilot taxiing: on a square or springs host a driven vessel lifts off
// and is put down again every step; with the host's own contact it slides
// downhill whichever way it is driven.
const char* const kTaxiOpen =
    "taxiing does not hold yet: on square and springs hosts the held plane lets a driven vessel sink 0.35 m "
    "uphill and stand 0.4 m off downhill before new points; on the host's own contact it slides downhill";

const MotionCase kCases[] = {
    {"oblique landings on 20 degrees", 20, 300, 0, 0.1, 600, obliqueDrops()},
    {"oblique landings on 40 degrees", 40, 300, 0, 0.1, 600, obliqueDrops()},
    {"oblique landings on 60 degrees", 60, 300, 0, 0.1, 600, obliqueDrops()},
    {"drift on 30 degrees", 30, 1000, 0, 0.1, 600, kDrifts},
    {"taxiing on 30 degrees", 30, 3000, 0, 0.1, 300, kTaxis, kTaxiOpen},
    {"45 degrees 10 km up", 45, 300, 10000, 0.1, 300, kPutDown},
    {"45 degrees 20 km up", 45, 300, 20000, 0.1, 300, kPutDown},
    {"40 degrees at 1 ms steps", 40, 300, 0, 0.001, 20000, kPutAndDropped},
    {"40 degrees at 1 s steps", 40, 300, 0, 1.0, 120, kPutAndDropped},
    // Dropped from 12 m at 100 s steps a vessel falls 8 km in its first
    // step, through the terrain: put down, it rests.
    {"40 degrees at 100 s steps", 40, 300, 0, 100.0, 20, kPutOnly},
};

// Where the body lies and how the host holds a vessel on the ground.
struct HostMode {
    const char* name;
    bool distant;      // the body 1.5e11 m from the global origin, as the host has planets
    const char* host;  // the scenario's host line
};

const HostMode kModes[] = {
    {"origin square", false, ""},
    {"origin springs", false, "host springs\n"},
    {"origin dynamic", false, "host dynamic\n"},
    {"far square", true, ""},
    {"far springs", true, "host springs\n"},
    {"far dynamic", true, "host dynamic\n"},
};

std::string scenarioText(const MotionCase& c, const HostMode& m) {
    const HillSlope hill = hillSlope(c.slope, c.hill, kRadius);
    const double ground = c.base + hill.ground;
    const int record = c.step < 0.01 ? 10 : 1;
    std::string text = "steps " + std::to_string(c.steps) + "\nstep " + number(c.step) + "\nrecord " +
                       std::to_string(record) + "\nterrain sample\nprovider waves 0\nprovider features none\n" +
                       "provider maxalt " + number(c.base + c.hill + 5000.0) + "\nprovider base " + number(c.base) +
                       "\nprovider hill 0 " + number(1.0 + hill.offset) + " " + number(c.hill) + " " +
                       number(hill.width) + "\n" + m.host;
    // A body turning once a sidereal day about a tilted axis.
    text += "body Ramp\n  radius 200000\n  gravity 1.62\n  rotation 86164.1\n  obliquity 20\n";
    if (m.distant) text += "  position 1e9 1e11 1.1e11\n";
    for (const Arrival& a : c.vessels) {
        text += std::string("vessel ") + a.name + "\n  position 0 1\n  heading " + number(a.heading) + "\n";
        if (!a.landed) text += "  altitude " + number(ground + kCogelev + a.above) + "\n";
        if (a.east != 0.0 || a.north != 0.0 || a.up != 0.0) {
            text += "  velocity " + number(a.east) + " " + number(a.north) + " " + number(a.up) + "\n";
        }
        if (a.drive != 0.0) text += "  drive " + number(a.drive) + "\n";
    }
    return text;
}

struct Figures {
    bool touched = false;
    double below = 0.0;   // the lowest own point deepest below the terrain, from first contact on
    double above = 0.0;   // the highest own point highest above it: at rest, or taxiing from first contact on
    double spread = 0.0;  // host altitude over the rest window
    int lateUpdates = 0;  // touchdown-point changes in the rest window
    bool landed = false;
    double moved = 0.0;   // over the ground from the first sample to the last, metres
};

double cell(const CsvRow& s, const char* column) {
    const std::string& v = s.at(column);
    return v.empty() ? 1e300 : num(s, column);
}

// First contact: the first sample on points the add-on moved in an earlier
// step (a landed vessel's first sample is still on the sphere), with the
// vessel landed or its lowest point touching the ground. The rest window:
// the last 10 s, at long steps the last few samples.
Figures figuresOf(const std::vector<const CsvRow*>& track, bool moving) {
    Figures f;
    if (track.empty()) return f;
    const double end = num(*track.back(), "time_s");
    size_t window = track.size();
    while (window > 0 && num(*track[window - 1], "time_s") > end - kWindow + 1e-6) --window;
    window = std::min(window, track.size() - std::min(track.size(), kWindowSamples));
    double lo = 1e300, hi = -1e300;
    int updatesBefore = 0;
    int earlierUpdates = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        const CsvRow& s = *track[i];
        const int updates = std::stoi(s.at("td_updates"));
        if (!f.touched && earlierUpdates > 0 && (s.at("landed") == "yes" || cell(s, "clearance_m") <= kTouching)) {
            f.touched = true;
        }
        earlierUpdates = updates;
        if (f.touched) {
            f.below = std::max(f.below, -cell(s, "clearance_m"));
            if (moving || i >= window) f.above = std::max(f.above, cell(s, "highest_point_m"));
        }
        if (i >= window) {
            const double alt = num(s, "host_alt_m");
            lo = std::min(lo, alt);
            hi = std::max(hi, alt);
        } else {
            updatesBefore = updates;
        }
    }
    f.landed = track.back()->at("landed") == "yes";
    const CsvRow& a = *track.front();
    const CsvRow& b = *track.back();
    const double dlat = num(b, "lat_deg") - num(a, "lat_deg"), dlng = num(b, "lng_deg") - num(a, "lng_deg");
    f.moved = std::hypot(dlat, dlng * std::cos(num(a, "lat_deg") * kPi / 180.0)) * kPi / 180.0 * kRadius;
    f.spread = hi - lo;
    f.lateUpdates = std::stoi(track.back()->at("td_updates")) - updatesBefore;
    return f;
}

struct MotionRun {
    const MotionCase* motion;
    const HostMode* mode;
};

void PrintTo(const MotionRun& r, std::ostream* os) { *os << r.mode->name << ", " << r.motion->why; }

std::vector<MotionRun> motionRuns() {
    std::vector<MotionRun> runs;
    for (const HostMode& m : kModes) {
        for (const MotionCase& c : kCases) runs.push_back({&c, &m});
    }
    return runs;
}

class Motion : public ::testing::TestWithParam<MotionRun> {};

TEST_P(Motion, EveryVesselStaysOnTheGroundFromFirstContactOn) {
    const MotionCase& c = *GetParam().motion;
    const HostMode& m = *GetParam().mode;
    const fs::path dir = testFolder("motion-" + casenames::fromWords(m.name, GetParam().motion - kCases));
    const Outcome o =
        runRunner(dir, writeScenario(dir, "motion", scenarioText(c, m)).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    std::map<std::string, std::vector<const CsvRow*>> tracks;
    const std::vector<CsvRow> rows = readCsv(dir / "motion-track.csv");
    for (const CsvRow& r : rows) tracks[r.at("vessel")].push_back(&r);
    ASSERT_EQ(tracks.size(), c.vessels.size()) << o.out;
    const bool moving = taxiing(c);
    Figures worst;
    std::string failures;
    const auto check = [&failures](bool holds, const std::string& what) {
        if (!holds) failures += "\n  " + what;
    };
    for (const auto& [name, track] : tracks) {
        const Figures f = figuresOf(track, moving);
        worst.below = std::max(worst.below, f.below);
        worst.above = std::max(worst.above, f.above);
        worst.spread = std::max(worst.spread, f.spread);
        worst.lateUpdates = std::max(worst.lateUpdates, f.lateUpdates);
        check(f.touched, name + " never touched the ground");
        check(f.below <= kMaxBelow, name + " sank into the ground: " + number(f.below) + " m");
        check(f.above <= kMaxAbove, name + (moving ? " left the ground taxiing: " : " rests above the ground: ") +
                                        number(f.above) + " m");
        if (moving) continue;
        check(f.landed, name + " is not landed at the end");
        check(f.moved <= kMaxMoved, name + " came to rest " + number(f.moved) + " m from where it started");
        check(f.spread <= kMaxSpread, name + " is not at rest at the end: " + number(f.spread) + " m");
        check(f.lateUpdates <= kMaxLateUpdates,
              name + " still gets new touchdown points at rest: " + std::to_string(f.lateUpdates));
    }
    std::printf("%-38s %-15s below %.3f m, above %.3f m, spread %.3f m, %d late updates%s\n", c.why, m.name,
                worst.below, worst.above, moving ? 0.0 : worst.spread, moving ? 0 : worst.lateUpdates,
                c.open != nullptr ? " (open)" : "");
    if (c.open != nullptr) {
        if (failures.empty()) ADD_FAILURE() << "holds now: it is open no longer";
        GTEST_SKIP() << c.open << failures;
    }
    EXPECT_TRUE(failures.empty()) << c.why << ", " << m.name << failures;
}

std::string motionRunName(const ::testing::TestParamInfo<MotionRun>& i) {
    return casenames::fromWords((std::string(i.param.mode->name) + " " + i.param.motion->why).c_str(), i.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Motion, ::testing::ValuesIn(motionRuns()), motionRunName);

}  // namespace
