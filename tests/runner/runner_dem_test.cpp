// Scenarios on the DEM provider: 'terrain dem' and a 'dem BODY PACK' line put
// the DEM provider and a relivex.cfg naming the pack into the run's host
// folder, and vessels rest on the pack's heights; a pack the provider sets
// aside stops the run with the provider's reason instead of letting vessels
// rest on the plain sphere unnoticed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "case_names.h"
#include "runner_process.h"
#include "terrain_pack.h"

using namespace runnertest;

namespace {

const double kRadius = 200000.0;

// A pack of `body` over 8..12 N, 18..22 E: `height` everywhere but the
// posts east of 21 E, which have no data.
bool writeFlatPack(const fs::path& path, const std::string& body, double height,
                   uint32_t version = qxpack::kFormatVersion) {
    qxpack::PackGrid g;
    g.version = version;
    g.body = body;
    g.firstLat = 12.0;
    g.firstLng = 18.0;
    g.latSpacing = g.lngSpacing = 0.25;
    g.rows = g.cols = 17;
    g.heightScale = 0.001;
    std::vector<double> h(g.rows * g.cols, height);
    for (uint32_t r = 0; r < g.rows; ++r) {
        for (uint32_t c = 13; c < g.cols; ++c) h[r * g.cols + c] = NAN;
    }
    std::string error;
    return qxpack::writePack(path.string(), g, h, &error);
}

std::string demWorld(const std::string& demLine) {
    return "steps 120\n"
           "terrain dem\n" +
           demLine +
           "body Flat\n"
           "  radius 200000\n"
           "  gravity 1.62\n";
}

struct DemRestCase {
    const char* why;
    double packHeight;    // the pack's heights
    const char* demLine;  // the scenario's 'dem' line (pack.qxtp beside the scenario)
    const char* vessel;   // the vessel's lines
    double rests;         // the terrain height it rests on
    int updates;          // touchdown-point changes
};

void PrintTo(const DemRestCase& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const DemRestCase kDemRests[] = {
    {"landed on the pack's heights", 25.0, "dem Flat pack.qxtp\n", "  position 10 20\n  landed\n", 25.0, 1},
    {"falling onto them from 60 m", 25.0, "dem Flat pack.qxtp\n", "  position 10 20\n  altitude 60\n", 25.0, 1},
    {"heights on a radius 10 m below the body's", 25.0, "dem Flat pack.qxtp 199990\n",
     "  position 10 20\n  landed\n", 15.0, 1},
    {"below the mean radius", -12.34, "dem Flat pack.qxtp\n", "  position 9 19\n  landed\n", -12.3, 1},
    {"where the pack has no data: the sphere", 25.0, "dem Flat pack.qxtp\n", "  position 10 21.6\n  landed\n", 0.0,
     0},
};

class DemRest : public ::testing::TestWithParam<DemRestCase> {};

TEST_P(DemRest, VesselRestsOnThePacksHeights) {
    const DemRestCase& c = GetParam();
    const fs::path dir = testFolder("dem-rest-" + std::to_string(&c - kDemRests));
    ASSERT_TRUE(writeFlatPack(dir / "pack.qxtp", "Flat", c.packHeight));
    const std::string text = demWorld(c.demLine) + "vessel V\n" + c.vessel;
    const Outcome o = runRunner(dir, writeScenario(dir, "dem", text).string() + " --quiet --out " + (dir / "out").string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("DEM terrain (pack.qxtp)"), std::string::npos) << o.out;
    const auto rows = readCsv(dir / "out" / "dem.csv");
    const CsvRow* v = vesselRow(rows, "V");
    ASSERT_NE(v, nullptr) << o.out;
    EXPECT_EQ(v->at("landed"), "yes") << c.why;
    EXPECT_NEAR(num(*v, "host_alt_m"), 2.0 + c.rests, 0.0015) << c.why;
    for (const char* col : {"terrain1_m", "terrain2_m", "terrain3_m"}) EXPECT_NEAR(num(*v, col), c.rests, 1e-9) << col;
    EXPECT_EQ(v->at("td_updates"), std::to_string(c.updates)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemRest, ::testing::ValuesIn(kDemRests), casenames::ByWhy());

TEST(DemRunFolder, HoldsTheDemProviderAndSettingsNamingThePack) {
    const fs::path dir = testFolder("dem-tree");
    ASSERT_TRUE(writeFlatPack(dir / "pack.qxtp", "Flat", 5.0));
    const std::string text = demWorld("dem Flat pack.qxtp\nprovider cache 4\n") + "vessel V\n  position 10 20\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "tree", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const fs::path modules = dir / "tree-host" / "modules";
    EXPECT_EQ(readText(modules / "relivex.dll"), readText(fs::path("providers") / "dem" / "relivex.dll"));
    const std::string cfg = readText(modules / "relivex.cfg");
    const std::string pack = fs::absolute(dir / "pack.qxtp").lexically_normal().string();
    EXPECT_NE(cfg.find("\nbody Flat 200000 " + pack + "\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("\ncache 4\n"), std::string::npos) << cfg;
}

struct DemFault {
    const char* why;
    const char* packBody;  // the body the pack is written for; null: no pack, "" a file that is no pack
    const char* message;   // in the error output
};

void PrintTo(const DemFault& c, std::ostream* os) { *os << (c.why != nullptr ? c.why : "(none)"); }

const DemFault kDemFaults[] = {
    {"no pack at the path", nullptr, "cannot find the terrain pack"},
    {"a pack of another body", "Mars", "the DEM provider serves no terrain"},
    {"a file that is no pack", "", "the DEM provider serves no terrain"},
};

class DemRunFault : public ::testing::TestWithParam<DemFault> {};

TEST_P(DemRunFault, StopsTheRunWithTheReason) {
    const DemFault& c = GetParam();
    const fs::path dir = testFolder("dem-fault-" + std::to_string(&c - kDemFaults));
    if (c.packBody && c.packBody[0]) {
        ASSERT_TRUE(writeFlatPack(dir / "pack.qxtp", c.packBody, 5.0));
    }
    if (c.packBody && !c.packBody[0]) std::ofstream(dir / "pack.qxtp") << "heights\n";
    const std::string text = demWorld("dem Flat pack.qxtp\n") + "vessel V\n  position 10 20\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "fault", text).string() + " --quiet --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 1) << c.why;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("pack.qxtp"), std::string::npos) << "names the pack: " << o.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "fault.csv")) << "no results of a run on the wrong terrain";
}

INSTANTIATE_TEST_SUITE_P(Cases, DemRunFault, ::testing::ValuesIn(kDemFaults), casenames::ByWhy());

// A pack that opens well but whose tile under the vessel is damaged: met
// only in flight, it stops the run with the provider's reason instead of
// leaving the vessel on the plain sphere and the run looking well.
TEST(DemRunFault, ADamagedTileMetDuringTheRunStopsItWithTheReason) {
    const fs::path dir = testFolder("dem-fault-tile");
    ASSERT_TRUE(writeFlatPack(dir / "pack.qxtp", "Flat", 5.0, qxpack::kFormatVersionPlain));
    {
        std::fstream f(dir / "pack.qxtp", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(256 + 4 * (17 * 256 / 2));   // a post of the one tile, as the plain form stores it
        f.put('\x55');
    }
    const std::string text = demWorld("dem Flat pack.qxtp\n") + "vessel V\n  position 10 20\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "tile", text).string() + " --quiet --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("the DEM provider could not read its terrain at step 1"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("pack.qxtp: tile 0's checksum does not match"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "tile.csv"));
    const std::string record = readText(dir / "out" / "tile-host" / "modules" / "relivex-status.txt");
    EXPECT_NE(record.find("tile 0's checksum does not match"), std::string::npos) << record;
}

// A damaged tile no touchdown point stands on but the vessel's profile line
// crosses: met only after the last step, as the results are gathered, it
// stops the run all the same instead of drawing the sphere into the profile.
TEST(DemRunFault, ADamagedTileUnderTheProfileOnlyStopsTheRunWithTheReason) {
    const fs::path dir = testFolder("dem-fault-profile");
    qxpack::PackGrid g;   // 10.5..9.5 N, 19.5..20.5 E, every 0.05 degrees, in tiles of 4 x 4 posts
    g.version = qxpack::kFormatVersionPlain;
    g.body = "Flat";
    g.firstLat = 10.5;
    g.firstLng = 19.5;
    g.latSpacing = g.lngSpacing = 0.05;
    g.rows = g.cols = 21;
    g.tileRows = g.tileCols = 4;
    g.heightScale = 0.001;
    std::string error;
    ASSERT_TRUE(qxpack::writePack((dir / "pack.qxtp").string(), g, std::vector<double>(21 * 21, 5.0), &error))
        << error;
    {
        // Tile 16 (rows 8..11, columns 16..19: 20.3..20.45 E), some 1,000 m
        // east of the vessel at 10 N 20 E; its profile runs 1,500 m each way.
        std::fstream f(dir / "pack.qxtp", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(256 + 16 * 16 * 4 + 4 * 5);
        f.put('\x55');
    }
    const std::string text = demWorld("dem Flat pack.qxtp\n") + "vessel V\n  position 10 20\n  landed\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "profile", text).string() + " --quiet --out " + (dir / "out").string());
    EXPECT_EQ(o.exitCode, 1) << o.out;
    EXPECT_NE(o.err.find("the DEM provider could not read its terrain after the last step"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("pack.qxtp: tile 16's checksum does not match"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "profile.csv"));
    EXPECT_FALSE(fs::exists(dir / "out" / "profile.svg"));
}

// Two packs for one body, finest first: the fine one answers where it has
// data, the coarse one everywhere else, instead of the plain sphere.
TEST(DemTwoPacks, VesselsRestOnTheFinePackAndBesideItOnTheCoarseOne) {
    const fs::path dir = testFolder("dem-two-packs");
    ASSERT_TRUE(writeFlatPack(dir / "fine.qxtp", "Flat", 25.0));
    qxpack::PackGrid g;   // all round the body, 4 degrees a post, 10 m
    g.body = "Flat";
    g.firstLat = 88.0;
    g.firstLng = -178.0;
    g.latSpacing = g.lngSpacing = 4.0;
    g.rows = 45;
    g.cols = 90;
    g.tileRows = g.tileCols = 64;
    g.heightScale = 0.001;
    std::string error;
    ASSERT_TRUE(qxpack::writePack((dir / "coarse.qxtp").string(), g, std::vector<double>(45 * 90, 10.0), &error)) << error;
    const std::string text = demWorld("dem Flat fine.qxtp\ndem Flat coarse.qxtp\n") +
                             "vessel OnFine\n  position 10 20\n"
                             "vessel FineHasNoData\n  position 10 21.6\n"
                             "vessel FarAway\n  position -40 130\n  altitude 50\n";
    const Outcome o = runRunner(dir, writeScenario(dir, "two", text).string() + " --quiet --out " + dir.string());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("DEM terrain (fine.qxtp, coarse.qxtp)"), std::string::npos) << o.out;
    const std::string cfg = readText(dir / "two-host" / "modules" / "relivex.cfg");
    const size_t fine = cfg.find("\nbody Flat 200000 " + fs::absolute(dir / "fine.qxtp").lexically_normal().string());
    const size_t coarse = cfg.find("\nbody Flat 200000 " + fs::absolute(dir / "coarse.qxtp").lexically_normal().string());
    ASSERT_NE(fine, std::string::npos) << cfg;
    ASSERT_NE(coarse, std::string::npos) << cfg;
    EXPECT_LT(fine, coarse) << "in the scenario's order: " << cfg;
    const auto rows = readCsv(dir / "two.csv");
    const std::pair<const char*, double> rests[] = {{"OnFine", 25.0}, {"FineHasNoData", 10.0}, {"FarAway", 10.0}};
    for (const auto& r : rests) {
        const CsvRow* v = vesselRow(rows, r.first);
        ASSERT_NE(v, nullptr) << r.first;
        EXPECT_EQ(v->at("landed"), "yes") << r.first;
        EXPECT_NEAR(num(*v, "host_alt_m"), 2.0 + r.second, 0.0015) << r.first;
        for (const char* col : {"terrain1_m", "terrain2_m", "terrain3_m"}) EXPECT_NEAR(num(*v, col), r.second, 1e-9) << r.first;
    }
}

}  // namespace
