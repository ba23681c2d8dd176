// Quarrix through the runner: scenarios run in the host stand-in with the
// core module loaded as a plug-in from the run's own host folder, and the
// figures the runner writes show what the add-on did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "case_names.h"
#include "quarrix/version.h"
#include "runner_process.h"

using namespace runnertest;

namespace {

// A body with flat terrain `height` above its mean radius everywhere.
std::string flatWorld(double height) {
    return "terrain sample\n"
           "provider waves 0\n"
           "provider features none\n"
           "provider base " + std::to_string(height) + "\n"
           "body Flat\n"
           "  radius 200000\n"
           "  gravity 1.62\n";
}

std::string touchdownAt(double y) {
    const std::string s = std::to_string(y);
    return "  touchdown 0 " + s + " 5\n  touchdown -3 " + s + " -3\n  touchdown 3 " + s + " -3\n";
}

struct RestCase {
    const char* why;
    double height;      // flat terrain height
    double pointY;      // touchdown points' y; cogelev is -pointY
    const char* start;  // scenario lines of the initial state
    double snapped;     // the height after rounding to the 0.1 m grid
    int updates;        // touchdown-point changes the add-on makes
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const RestCase kRests[] = {
    {"hill of 37.3 m", 37.3, -2.0, "  landed\n", 37.3, 1},
    {"taller legs", 12.5, -3.5, "  landed\n", 12.5, 1},
    {"ground below the mean radius", -20.0, -2.0, "  landed\n", -20.0, 1},
    {"less than half a grid step is no height", 0.04, -2.0, "  landed\n", 0.0, 0},
    {"falling onto it from 100 m", 25.0, -2.0, "  altitude 100\n", 25.0, 1},
};

class Rest : public ::testing::TestWithParam<RestCase> {};

TEST_P(Rest, CentreOfGravityRestsAtCogelevPlusTheTerrainHeight) {
    const RestCase& c = GetParam();
    const fs::path dir = testFolder("rest-" + std::to_string(&c - kRests));
    const std::string text = "steps 120\n" + flatWorld(c.height) + "vessel V\n  position 10 20\n" + c.start +
                             touchdownAt(c.pointY);
    const Outcome o = runRunner(dir, writeScenario(dir, "rest", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto rows = readCsv(dir / "rest.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr) << o.out;
    const double cogelev = -c.pointY;
    EXPECT_EQ(v->at("landed"), "yes") << c.why;
    EXPECT_NEAR(num(*v, "host_alt_m"), cogelev + c.snapped, 0.0015) << c.why;
    for (const char* col : {"terrain1_m", "terrain2_m", "terrain3_m"}) EXPECT_NEAR(num(*v, col), c.snapped, 1e-9) << col;
    EXPECT_NEAR(num(*v, "td1_y"), c.pointY - c.snapped, 1e-9) << "each point moved down by the height";
    EXPECT_EQ(v->at("td_updates"), std::to_string(c.updates)) << c.why;
    // The host holds a landed vessel where it is: one whose points change
    // is moved with them, one state change; one coming down needs none.
    const bool startsLanded = std::string(c.start).find("landed") != std::string::npos;
    EXPECT_EQ(v->at("pushouts"), startsLanded && c.updates ? "1" : "0") << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, Rest, ::testing::ValuesIn(kRests), casenames::ByWhy());

struct HostTerrainCase {
    const char* why;
    const char* host;    // the scenario's 'host terrain' lines
    double ours;         // our flat terrain; NaN: no provider
    double rests;        // the height the vessel's points rest at
};

const HostTerrainCase kHostTerrains[] = {
    {"ours above the host's", "host terrain base 200\n", 230.0, 230.0},
    {"ours at the host's", "host terrain base 200\n", 200.0, 200.0},
    {"ours below the host's", "host terrain base 200\n", 160.0, 160.0},
    {"no data of ours: the host's", "host terrain base 200\n", std::nan(""), 200.0},
    {"the host's hill where we have no data", "host terrain hill 10 20 60 5000\n", std::nan(""), 60.0},
    {"the host's terrain off", "host terrain base 200\nhost terrain off\n", 30.0, 30.0},
};

class HostTerrain : public ::testing::TestWithParam<HostTerrainCase> {};

// A host with terrain of its own rests the vessel on ours where we have
// data and on its own where not, landed from the start or coming down:
// never on both.
TEST_P(HostTerrain, TheVesselRestsOnOneTerrainOnly) {
    const HostTerrainCase& c = GetParam();
    for (const bool landed : {true, false}) {
        const fs::path dir = testFolder("host-terrain-" + std::to_string(&c - kHostTerrains) + (landed ? "l" : "f"));
        const bool ours = !std::isnan(c.ours);
        // Coming down from 25 m above where it rests.
        const std::string start = landed ? "  landed\n" : "  altitude " + std::to_string(c.rests + 27.0) + "\n";
        const std::string text = "steps 150\n" + std::string(c.host) + flatWorld(ours ? c.ours : 0.0) +
                                 "vessel V\n  position 10 20\n" + start + touchdownAt(-2.0);
        const std::string args = writeScenario(dir, "host", text).string() + (ours ? "" : " --no-terrain") +
                                 " --quiet --out " + dir.string();
        const Outcome o = runRunner(dir, args);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const auto rows = readCsv(dir / (ours ? "host.csv" : "host-no-terrain.csv"));
        const CsvRow* v = vesselRow(rows, "V");
        ASSERT_NE(v, nullptr) << o.out;
        EXPECT_EQ(v->at("landed"), "yes") << c.why << ", " << start;
        EXPECT_NEAR(num(*v, "host_alt_m"), 2.0 + c.rests, 0.05) << c.why << ", " << start;
    }
}

TEST(HostTerrainPack, ThatCannotBeReadStopsTheRunWithTheReason) {
    const fs::path dir = testFolder("host-terrain-pack");
    const std::string text = "steps 5\nhost terrain pack missing.qxtp\n" + flatWorld(0.0) + "vessel V\n  landed\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "pack", text).string() + " --quiet --out " + dir.string());
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.err.find("pack.qxs:2: the host's terrain: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("missing.qxtp"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostTerrain, ::testing::ValuesIn(kHostTerrains), casenames::ByWhy());

struct LiftCase {
    const char* why;
    double lift;        // metres up from resting at 32 m over terrain of 30 m
    bool returns;       // the points return to the vessel's own ones
};

void PrintTo(const LiftCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const LiftCase kLifts[] = {
    {"3 m up: still within 5 m of the terrain", 3.0, false},
    {"5.5 m up: more than 5 m above it", 5.5, true},
    {"200 m up", 200.0, true},
};

class LiftOff : public ::testing::TestWithParam<LiftCase> {};

TEST_P(LiftOff, MoreThanFiveMetresUpThePointsReturnToTheOwnOnesWithOneUpdate) {
    const LiftCase& c = GetParam();
    const fs::path dir = testFolder("lift-" + std::to_string(&c - kLifts));
    // Rests from step 1 on; lifted just before step 10; the run ends after it.
    const std::string text = "steps 11\nrecord 1\n" + flatWorld(30.0) + "vessel V\n  position 0 45\n  landed\n" +
                             touchdownAt(-2.0) + "  lift 10 " + std::to_string(c.lift) + "\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "lift", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto rows = readCsv(dir / "lift.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->at("landed"), "no") << "lifted into free flight";
    EXPECT_EQ(v->at("td_updates"), c.returns ? "2" : "1") << c.why;
    const double y = c.returns ? -2.0 : -32.0;
    EXPECT_NEAR(num(*v, "td1_x"), 0.0, 1e-9);
    EXPECT_NEAR(num(*v, "td1_y"), y, 1e-9) << c.why;
    EXPECT_NEAR(num(*v, "td1_z"), 5.0, 1e-9);
    EXPECT_NEAR(num(*v, "td2_y"), y, 1e-9);
    EXPECT_NEAR(num(*v, "td3_x"), 3.0, 1e-9);
    EXPECT_NEAR(num(*v, "size_m"), c.returns ? 10.0 : 40.0, 1e-9) << "the registered size, or grown by the height";

    // Track: the update comes in the step of the lift itself.
    int before = -1, after = -1;
    for (const CsvRow& s : readCsv(dir / "lift-track.csv")) {
        if (s.at("time_s") == "1.00") before = std::stoi(s.at("td_updates"));
        if (s.at("time_s") == "1.10") after = std::stoi(s.at("td_updates"));
    }
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, c.returns ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiftOff, ::testing::ValuesIn(kLifts), casenames::ByWhy());

struct CraterCase {
    const char* why;
    const char* start;
    int steps;
    int moves;  // state changes: a landed vessel is lowered with its points
};

void PrintTo(const CraterCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const CraterCase kCraters[] = {
    {"put down in it", "  landed\n", 5, 1},
    {"falling into it from 150 m", "  altitude 150\n", 300, 0},
};

class Crater : public ::testing::TestWithParam<CraterCase> {};

TEST_P(Crater, VesselRestsBelowTheMeanRadiusWithoutPushOut) {
    const CraterCase& c = GetParam();
    const fs::path dir = testFolder("crater-" + std::to_string(&c - kCraters));
    const std::string text = "steps " + std::to_string(c.steps) +
                             "\nprovider waves 0\nprovider features none\nprovider crater 0 2 60 700 0\n"
                             "body Pit\n  radius 200000\n  gravity 1.62\n"
                             "vessel V\n  position 0 2\n" + c.start + touchdownAt(-2.0);
    const Outcome o = runRunner(dir, writeScenario(dir, "crater", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto rows = readCsv(dir / "crater.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->at("landed"), "yes") << c.why;
    EXPECT_NEAR(num(*v, "terrain1_m"), -60.0, 1e-9);
    EXPECT_NEAR(num(*v, "host_alt_m"), -58.0, 0.0015) << "cogelev 2 above the crater floor, 58 m below the mean radius";
    EXPECT_NEAR(num(*v, "td1_y"), 58.0, 1e-9) << "the points move toward the vessel";
    EXPECT_EQ(v->at("pushouts"), std::to_string(c.moves)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, Crater, ::testing::ValuesIn(kCraters), casenames::ByWhy());

TEST(Camera, DistanceToAVesselStaysWhenTheAddOnChangesItsSize) {
    const fs::path dir = testFolder("camera");
    const std::string text = "steps 20\nrecord 1\n" + flatWorld(50.0) + "vessel Other\n  position 0 10\n  landed\n" +
                             "vessel Seen\n  position 0 11\n  landed\n  size 8\ncamera Seen 40\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "camera", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // The host scales the camera distance with its target's size (8 m as
    // given, 58 m once on the terrain): without the add-on restoring it the
    // distance would be 290 m.
    int samples = 0;
    for (const CsvRow& s : readCsv(dir / "camera-track.csv")) {
        if (s.at("vessel") != "Seen") {
            EXPECT_EQ(s.at("camera_m"), "") << "the camera looks at Seen only";
            continue;
        }
        ++samples;
        EXPECT_EQ(num(s, "size_m"), 58.0) << "the size grows by the terrain height, at t = " << s.at("time_s");
        EXPECT_EQ(s.at("camera_m"), "40.000") << "at t = " << s.at("time_s");
    }
    EXPECT_EQ(samples, 20);
    EXPECT_NE(o.out.find("camera on Seen: 40.000 m at the start, 40.000 m at the end"), std::string::npos) << o.out;
}

struct BadRun {
    const char* why;
    const char* text;   // scenario text, or null for no file at all
    const char* args;   // more arguments
    int exitCode;
    const char* message;  // what the first line of the error output holds
    bool folder = false;  // the scenario named is a folder
};

void PrintTo(const BadRun& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const BadRun kBadRuns[] = {
    {"a bad line", "steps 5\nbody M\n  radius 1000\n  gravity 1\nvessel A\n  touchdown 1 2\n", "", 2,
     "bad.qxs:6: expected 3 numbers after 'touchdown'"},
    {"a number that is not one", "steps 5\nbody M\n  radius nan\n", "", 2, "bad.qxs:3: 'nan' is not a number (after 'radius')"},
    {"a number too large for a double", "steps 5\nbody M\n  radius 1e400\n", "", 2,
     "bad.qxs:3: '1e400' is out of range (after 'radius')"},
    {"a folder given as the scenario", nullptr, "", 2, "folder.qxs: is a directory, not a scenario file", true},
    {"a huge count", "steps 10000000000\n", "", 2, "bad.qxs:1: expected a whole number from 1 to 1000000 after 'steps'"},
    {"no such file", nullptr, "", 2, "none.qxs: cannot open the file"},
    {"an unknown option", nullptr, "--terrain-off", 2, "quarrix-run: unknown option '--terrain-off'"},
    {"a host terrain setting the formula does not have", "steps 5\nhost terrain wobble 3\n", "", 2,
     "bad.qxs:2: host terrain: unknown setting 'wobble'"},
};

class BadRunInput : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadRunInput, ErrorNamesTheFaultAndNothingRuns) {
    const BadRun& c = GetParam();
    const fs::path dir = testFolder("bad-" + std::to_string(&c - kBadRuns));
    const fs::path out = dir / "out";
    std::string args;
    if (c.text != nullptr) {
        args = writeScenario(dir, "bad", c.text).string();
    } else if (c.folder) {
        fs::create_directories(dir / "folder.qxs");
        args = (dir / "folder.qxs").string();
    } else if (c.args[0] == '\0') {
        args = (dir / "none.qxs").string();
    }
    args += std::string(" ") + c.args + " --out " + out.string();
    const Outcome o = runRunner(dir, args);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.why;
    const std::string firstLine = o.err.substr(0, o.err.find_first_of("\r\n"));
    EXPECT_NE(firstLine.find(c.message), std::string::npos) << "error output: " << o.err;
    EXPECT_EQ(o.out, "") << "nothing runs";
    EXPECT_FALSE(fs::exists(out)) << "no output folder, no host folder";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRunInput, ::testing::ValuesIn(kBadRuns), casenames::ByWhy());

TEST(RunFolder, HoldsTheModulesAsTheHostsAndTheProviderOnlyWithTerrain) {
    const fs::path dir = testFolder("tree");
    const std::string text = "steps 2\n" + flatWorld(10.0) + "vessel V\n  landed\n";
    const fs::path scenario = writeScenario(dir, "tree", text);
    ASSERT_EQ(runRunner(dir, scenario.string() + " --quiet --out " + dir.string()).exitCode, 0);
    const fs::path tree = dir / "tree-host" / "modules";
    EXPECT_TRUE(fs::exists(tree / "plugin" / "Quarrix-core.dll"));
    EXPECT_TRUE(fs::exists(tree / "collision.dll"));
    EXPECT_TRUE(fs::exists(tree / "relivex.dll"));
    EXPECT_NE(readText(tree / "relivex.cfg").find("base 10"), std::string::npos) << "the scenario's provider lines";

    const Outcome flat = runRunner(dir, scenario.string() + " --no-terrain --quiet --out " + dir.string());
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_FALSE(fs::exists(dir / "tree-no-terrain-host" / "modules" / "relivex.dll"));
    const auto rows = readCsv(dir / "tree-no-terrain.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(num(*v, "host_alt_m"), 2.0, 1e-9) << "on the smooth sphere";
    EXPECT_EQ(v->at("td_updates"), "0");
}

struct BlockedOutput {
    const char* why;
    const char* inTheWay;  // a folder of this name is made in the output folder first
    const char* message;   // the error names the output that could not be written
};

void PrintTo(const BlockedOutput& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const BlockedOutput kBlockedOutputs[] = {
    {"a folder where the picture goes", "blocked.svg", "blocked.svg: a folder of that name is in the way"},
    {"a folder where the first table goes", "blocked.csv", "blocked.csv: a folder of that name is in the way"},
    {"the track table cannot be written", "blocked-track.csv.part", "cannot write"},
};

class BlockedRunOutput : public ::testing::TestWithParam<BlockedOutput> {};

// The run's three outputs are written whole or not at all: the tables of an
// earlier run stay as they were, and no part file is left behind.
TEST_P(BlockedRunOutput, LeavesNoPartOfItsOutputBehind) {
    const BlockedOutput& c = GetParam();
    const fs::path dir = testFolder("blocked-" + std::to_string(&c - kBlockedOutputs));
    const fs::path out = dir / "out";
    fs::create_directories(out / c.inTheWay);
    const bool oldTable = std::string(c.inTheWay) != "blocked.csv";
    if (oldTable) std::ofstream(out / "blocked.csv", std::ios::binary) << "from an earlier run\n";
    const std::string text = "steps 2\n" + flatWorld(10.0) + "vessel V\n  landed\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "blocked", text).string() + " --quiet --out " + out.string());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    for (const char* name : {"blocked.csv", "blocked-track.csv", "blocked.svg"}) {
        if (name == std::string(c.inTheWay)) continue;
        if (oldTable && name == std::string("blocked.csv")) {
            EXPECT_EQ(readText(out / name), "from an earlier run\n") << "an earlier run's table is left as it was";
        } else {
            EXPECT_FALSE(fs::exists(out / name)) << name;
        }
    }
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name == c.inTheWay) continue;
        EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
    }
    EXPECT_TRUE(fs::is_directory(out / c.inTheWay)) << "the folder in the way is not touched";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedRunOutput, ::testing::ValuesIn(kBlockedOutputs), casenames::ByWhy());

TEST(RunVersion, PrintsTheBuildsVersionAndRunsNothing) {
    const fs::path dir = testFolder("version");
    const Outcome o = runRunner(dir, "--version --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 0);
    std::string out = o.out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());  // Windows text output
    EXPECT_EQ(out, std::string("quarrix-run ") + QUARRIX_VERSION + "\n");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(RunFolder, MissingModulesStopTheRunWithTheirName) {
    const fs::path dir = testFolder("no-modules");
    fs::create_directories(dir / "empty-stage");
    const Outcome o = runRunner(dir, "--quiet --stage " + (dir / "empty-stage").string() + " --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("cannot find"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Quarrix-core.dll"), std::string::npos) << o.err;
}

}  // namespace

namespace {

TEST(RunFolder, ACollisionModuleThatDoesNotStartStopsTheRunWithTheCoresMessage) {
    // A staged tree whose collision.dll is a library without the collision
    // module's entries: the core module reports it at start.
    const fs::path dir = testFolder("broken-collision");
    const fs::path stage = dir / "stage";
    fs::create_directories(stage / "modules" / "plugin");
    fs::create_directories(stage / "providers" / "sample");
    fs::copy_file("modules/plugin/Quarrix-core.dll", stage / "modules" / "plugin" / "Quarrix-core.dll");
    fs::copy_file("providers/sample/relivex.dll", stage / "modules" / "collision.dll");
    fs::copy_file("providers/sample/relivex.dll", stage / "providers" / "sample" / "relivex.dll");
    const Outcome o = runRunner(dir, "--quiet --stage " + stage.string() + " --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("Quarrix-core reported at start"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "default.csv")) << "no figures from a run without terrain contact";
}

}  // namespace

namespace {

// A provider ceiling below the terrain's highest feature works, raised to
// it, and the run says so before it starts.
TEST(ProviderCeiling, BelowTheHighestFeatureIsNoted) {
    const fs::path dir = testFolder("ceiling");
    const std::string text = "steps 1\nprovider waves 0\nprovider features none\nprovider hill 0 2 300 700\n"
                             "provider maxalt 100\nbody Pit\n  radius 200000\n  gravity 1.62\n"
                             "vessel V\n  position 0 2\n  landed\n" + touchdownAt(-2.0);
    const Outcome o = runRunner(dir, writeScenario(dir, "ceiling", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.err.find("note: provider: maxalt 100.0 m lies below the terrain's highest feature (up to 300.0 m)"),
              std::string::npos)
        << o.err;
    const auto rows = readCsv(dir / "ceiling.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(num(*v, "terrain1_m"), 300.0, 1.0) << "on the hill top, above the ceiling that was asked for";
}

// The counterpart of the crater cases: under positive terrain a vessel in
// flight that is already inside the ground is pushed out, in the same step
// as its new touchdown points, to where it rests.
TEST(PushOut, AVesselInsidePositiveTerrainIsPushedOutOnceToItsRestingHeight) {
    const fs::path dir = testFolder("pushout");
    // The push-out is made before the next step, where the host takes a
    // state as it is asked.
    const std::string text = "steps 2\n" + flatWorld(30.0) + "vessel V\n  position 0 30\n  altitude 20\n" + touchdownAt(-2.0);
    const Outcome o = runRunner(dir, writeScenario(dir, "pushout", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto rows = readCsv(dir / "pushout.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->at("pushouts"), "1");
    EXPECT_EQ(v->at("td_updates"), "1");
    EXPECT_NEAR(num(*v, "host_alt_m"), 32.0, 0.0015) << "cogelev above the terrain";
}

// The contact state against what the host did over whole runs: a landing is
// counted once (the host's landed status going on, or landed from the
// start), and the clearance follows the altitude step by step, across the
// 5 m where VSGetATL jumps by the terrain height, and through the lifts.
struct ContactRun {
    const char* why;
    const char* scenario;  // a shipped scenario, or null for the built-in default
    const char* name;      // its output name
    const char* vessel;    // one whose path crosses 5 m above the terrain
    double resting;        // how far below 0 a resting vessel's clearance may lie
};

void PrintTo(const ContactRun& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

// On a slope a vessel rests tilted, its centre of gravity below cogelev over
// its highest point: by 2.5 m for the narrow one on 40 degrees, 5.6 m for the
// wide one.
const ContactRun kContactRuns[] = {
    {"the default scenario", nullptr, "default", "Descender", 0.5},
    {"a lift off a hill and a second landing", "liftoff.qxs", "liftoff", "Hopper", 0.5},
    {"landings on a 40 degree slope", "steep-landing.qxs", "steep-landing", "Lander", 6.0},
};

class ContactState : public ::testing::TestWithParam<ContactRun> {};

TEST_P(ContactState, AgreesWithTheHostOverTheWholeRun) {
    const ContactRun& c = GetParam();
    const fs::path dir = testFolder(std::string("contact-") + c.name);
    const std::string scenario = c.scenario ? (fs::path(QX_SCENARIO_DIR) / c.scenario).string() + " " : "";
    const Outcome o = runRunner(dir, scenario + "--quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto table = readCsv(dir / (std::string(c.name) + ".csv"));
    const auto track = readCsv(dir / (std::string(c.name) + "-track.csv"));
    ASSERT_FALSE(track.empty());

    bool crossed = false;
    for (const CsvRow& row : table) {
        const std::string vessel = row.at("vessel");
        SCOPED_TRACE(vessel);
        if (row.at("contact") == "off") {
            EXPECT_EQ(row.at("clearance_m"), "") << "no current values with contact off";
            continue;
        }
        // Landings after the start: a vessel put down landed has not landed,
        // and its first contact counts no touchdown.
        int landings = 0;
        bool landed = false, landedatstart = false;
        const CsvRow* last = nullptr;
        for (const CsvRow& s : track) {
            if (s.at("vessel") != vessel) continue;
            SCOPED_TRACE(s.at("time_s"));
            const bool now = s.at("landed") == "yes";
            const bool resting = now && landed;
            if (last == nullptr) landedatstart = now;
            if (now && !landed && last != nullptr) ++landings;
            landed = now;
            ASSERT_NE(s.at("clearance_m"), "") << "current in every step";
            // A vessel landed on the host's sphere at the start meets the
            // terrain when its first new points take effect, a sample later.
            const int touchdowns = std::stoi(s.at("touchdowns"));
            EXPECT_LE(touchdowns, landings) << "never more touchdowns than landings";
            if (resting) {
                EXPECT_EQ(touchdowns, landings) << "one touchdown per landing";
                EXPECT_LE(num(s, "clearance_m"), 0.5) << "resting on the terrain";
                EXPECT_GE(num(s, "clearance_m"), -c.resting) << "resting on the terrain";
            }
            // Within 5 m of the terrain VSGetATL is the clearance too, for
            // a vessel in flight: the clearance is the lowest point's,
            // VSGetATL is measured from the highest terrain under the centre
            // of gravity less cogelev, which a tilted vessel's lowest point
            // lies off by up to the scenario's allowance.
            if (!now && std::fabs(num(s, "clearance_m")) < 4.9) {
                EXPECT_NEAR(num(s, "atl_m"), num(s, "clearance_m"), c.resting);
            }
            // In flight, clear of the terrain: the host turns a vessel only
            // when it meets the ground, and a turn moves its lowest point.
            if (last != nullptr && num(*last, "clearance_m") > 1.0 && num(s, "clearance_m") > 1.0) {
                const double dalt = num(s, "host_alt_m") - num(*last, "host_alt_m");
                const double dclear = num(s, "clearance_m") - num(*last, "clearance_m");
                // The terrain under the points changes by well under a metre
                // between two samples of these runs.
                EXPECT_NEAR(dclear, dalt, 1.0) << "the clearance follows the altitude";
                const double a0 = num(*last, "clearance_m"), a1 = num(s, "clearance_m");
                if (vessel == c.vessel && (a0 - 5.0) * (a1 - 5.0) < 0.0) {
                    crossed = true;
                    const double datl = num(s, "atl_m") - num(*last, "atl_m");
                    EXPECT_GT(std::fabs(datl - dalt), 20.0) << "VSGetATL jumps by the terrain height there";
                }
            }
            last = &s;
        }
        EXPECT_GE(landings + (landedatstart ? 1 : 0), 1);
        // At rest the lowest point is on the terrain, to a grid step or the
        // scenario's allowance on a slope.
        EXPECT_LE(num(row, "clearance_m"), 0.5) << "at the end, at rest";
        EXPECT_GE(num(row, "clearance_m"), -c.resting) << "at the end, at rest";
    }
    EXPECT_TRUE(crossed) << c.vessel << " crosses 5 m above the terrain between two samples";
}

INSTANTIATE_TEST_SUITE_P(Runs, ContactState, ::testing::ValuesIn(kContactRuns), casenames::ByWhy());

}  // namespace

namespace {

// Each vessel's profile runs along its way; for a vessel that did not move,
// west to east, or down the steepest way where its ground falls mostly
// north or south: a hill north of Sider makes its ground fall south, Plain
// stands on level ground, Walker moves north.
TEST(RunPicture, EachProfileRunsTheWayThatShowsTheGround) {
    const fs::path dir = testFolder("profile-ways");
    const std::string text =
        "steps 20\n"
        "terrain sample\n"
        "provider waves 0\n"
        "provider features none\n"
        "provider hill 0.08 1 300 250\n"
        "body Selene\n"
        "  radius 200000\n"
        "  gravity 1.62\n"
        "vessel Sider\n  position 0 1\n  landed\n" + touchdownAt(-2.0) +
        "vessel Plain\n  position 0 3\n  landed\n" + touchdownAt(-2.0) +
        "vessel Walker\n  position 0 5\n  altitude 100\n  velocity 0 20 0\n" + touchdownAt(-2.0);
    const Outcome o = runRunner(dir, writeScenario(dir, "ways", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string svg = readText(dir / "ways.svg");
    // The x axis's name in the vessel's panel, without its unit.
    const auto axisOf = [&](const std::string& vessel) {
        const size_t panel = svg.find(". " + vessel + ":");
        if (panel == std::string::npos) return std::string();
        const size_t from = std::min(svg.find(">along ", panel), svg.find(">down the steepest way", panel));
        if (from == std::string::npos) return std::string();
        const size_t end = svg.find("</text>", from);
        const size_t unit = svg.rfind(", ", end);
        return svg.substr(from + 1, unit - from - 1);
    };
    const std::string sider = axisOf("Sider");
    EXPECT_EQ(sider.compare(0, 23, "down the steepest way ("), 0) << sider;
    EXPECT_NE(sider.find("toward S (180\u00b0)"), std::string::npos) << sider;
    EXPECT_EQ(axisOf("Plain"), "along the ground, west to east");
    EXPECT_EQ(axisOf("Walker"), "along its way, toward N (0\u00b0)");
}

}  // namespace
