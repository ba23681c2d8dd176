// Real DEMs end to end, on both targets: the host stand-in loads the core
// module, which loads the collision module, which loads the DEM provider
// over a pack that quarrix-terrain made from a real DEM; the heights the
// terrain API answers (VSGetAbsElvLoc) must be those GDAL itself reads from
// the source at the same places, to the interpolation and the module's
// 0.1 m grid.
//
// The packs and the tables of GDAL's heights are made by the native build
// (tests/terrain-tool) into stage/test/terrain-data/, and copied from there
// by the win32 build; without them these tests skip and say why.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quarrix/terrain_api.h"
#include "staged_tree.h"

namespace {

namespace fs = std::filesystem;

typedef double(QX_STDCALL* GetAbsElvLocFn)(const char*, double, double, double);
typedef double(QX_CDECL* BodyAltFn)(const char*, double, double, double);

const double kPi = 3.14159265358979323846;
const double kRadius = 6371000.0;
const char kBody[] = "Earth";
// What the module's answer may differ from GDAL's height: half its 0.1 m
// grid, half the pack's 1 mm step, and rounding.
const double kTolerance = 0.05 + 0.0005 + 1e-6;

struct Place {
    double latDeg, lngDeg;
    bool hasData;
    double height;
};

std::vector<Place> readTable(const fs::path& csv) {
    std::vector<Place> places;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string lat, lng, h;
        if (!std::getline(ls, lat, ',') || !std::getline(ls, lng, ',') || !std::getline(ls, h)) continue;
        Place p;
        p.latDeg = std::strtod(lat.c_str(), nullptr);
        p.lngDeg = std::strtod(lng.c_str(), nullptr);
        p.hasData = h != "nodata";
        p.height = p.hasData ? std::strtod(h.c_str(), nullptr) : 0.0;
        places.push_back(p);
    }
    return places;
}

struct Dem {
    const char* name;    // test/terrain-data/<name>.qxtp and .csv
    const char* source;  // for the messages
};

void PrintTo(const Dem& d, std::ostream* os) { *os << d.name; }
std::string demName(const ::testing::TestParamInfo<Dem>& i) { return i.param.name; }

class RealTerrain : public StagedTree, public ::testing::WithParamInterface<Dem> {
protected:
    void SetUp() override {
        StagedTree::SetUp();
        const Dem& dem = GetParam();
        pack_ = stage() / "test" / "terrain-data" / (std::string(dem.name) + ".qxtp");
        table_ = stage() / "test" / "terrain-data" / (std::string(dem.name) + ".csv");
        if (!fs::exists(pack_) || !fs::exists(table_)) {
            GTEST_SKIP() << "no real-terrain data for '" << dem.name << "' (" << dem.source
                         << "): the native build makes it with GDAL (scripts/test.sh builds native first)";
        }
        places_ = readTable(table_);
        ASSERT_GT(places_.size(), 100u) << table_;
    }

    // The DEM provider, its settings and the pack in this test's modules/,
    // a rotating body with a vessel resting at the first place of the table,
    // the core loaded and one step run (the module knows only bodies a step
    // has registered).
    void startOnTheDem() {
        install("modules/collision.dll", "collision.dll");
        install("providers/dem/relivex.dll", "relivex.dll");
        install(fs::relative(pack_, stage()).string(), "terrain.qxtp");
        std::ofstream(work_ / "modules" / "relivex.cfg") << demSettings();
        qxhost::BodyDesc b = qxhost::makeBodyDesc(kBody, kRadius, 5.972e24);
        b.obliquity = 0.4;
        b.theta = 1.1;
        b.rotation = 0.7;
        b.rotationRate = 2.0 * kPi / 86164.0;
        body_ = qxhost::addBody(b);
        ASSERT_NE(nullptr, body_);
        qxhost::VesselDesc v = qxhost::makeVesselDesc("Lander", body_);
        v.status = 1;
        v.surfLat = places_[0].latDeg * kPi / 180.0;
        v.surfLng = places_[0].lngDeg * kPi / 180.0;
        ASSERT_NE(nullptr, qxhost::addVessel(v));
        ASSERT_GE(loadCore(), 0);
        qxhost::runStep(0.1);
    }

    double absElevation(const Place& p) {
        return callCollision<GetAbsElvLocFn>("VSGetAbsElvLoc", kBody, p.latDeg * kPi / 180.0, p.lngDeg * kPi / 180.0,
                                             0.0);
    }

    // Every place of the table through the terrain API.
    void expectTheTable(const char* when) {
        int withData = 0, without = 0;
        for (const Place& p : places_) {
            const double got = absElevation(p);
            if (p.hasData) {
                ++withData;
                EXPECT_NEAR(p.height, got, kTolerance) << when << ": " << p.latDeg << " N " << p.lngDeg << " E";
            } else {
                ++without;
                // No data counts as the mean radius, not as some height.
                EXPECT_EQ(0.0, got) << when << ": " << p.latDeg << " N " << p.lngDeg << " E";
            }
        }
        EXPECT_GT(withData, 100);
        EXPECT_GT(without, 0);
    }

    // The pack for the body, its heights on the body's own radius, as the
    // DEM provider's relivex.cfg takes them.
    std::string demSettings() const {
        char line[128];
        std::snprintf(line, sizeof line, "body %s %.17g terrain.qxtp\ncache 8\nmaxalt 100000\n", kBody, kRadius);
        return line;
    }

    fs::path pack_, table_;
    std::vector<Place> places_;
    OBJHANDLE body_ = nullptr;
};

TEST_P(RealTerrain, TerrainApiAnswersGdalsHeights) {
    startOnTheDem();
    expectTheTable("after the first step");
}

// A whole globe's pack goes round and reaches the poles: heights there are
// in its table (a pack that stopped short would have none to put in it),
// and the table's heights are answered there as everywhere.
class WholeGlobe : public RealTerrain {};

TEST_P(WholeGlobe, HasHeightsOnThePolesAndAcross180Degrees) {
    int north = 0, south = 0, seam = 0;
    for (const Place& p : places_) {
        if (!p.hasData) continue;
        north += p.latDeg >= 90.0 - 1e-9;
        south += p.latDeg <= -90.0 + 1e-9;
        seam += std::fabs(p.lngDeg) > 179.95;
    }
    EXPECT_GT(north, 0);
    EXPECT_GT(south, 0);
    EXPECT_GT(seam, 0);
}

TEST_P(RealTerrain, HeightsStayWithTheGroundAsTheBodyTurns) {
    startOnTheDem();
    // A quarter of a sidereal day later the body has turned by 90 degrees
    // under the global frame; the ground has not moved on the body.
    qxhost::runSteps(100, 215.41);
    expectTheTable("a quarter of a day later");
}

TEST_P(RealTerrain, ProviderSaysNoDataWhereTheDemHasNone) {
    startOnTheDem();
    for (const Place& p : places_) {
        if (p.hasData) continue;
        const double lat = p.latDeg * kPi / 180.0, lng = p.lngDeg * kPi / 180.0;
        const double r = kRadius + 1000.0;
        const double got = callModule<BodyAltFn>("modules\\relivex.dll", "rlvbodyalt", kBody,
                                                 r * std::cos(lat) * std::cos(lng), r * std::cos(lat) * std::sin(lng),
                                                 r * std::sin(lat));
        EXPECT_TRUE(std::isnan(got)) << p.latDeg << " N " << p.lngDeg << " E: " << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Dem, RealTerrain,
                         ::testing::Values(Dem{"luxembourg", "r-cran-terra's ex/elev.tif, latitude/longitude"},
                                           Dem{"olinda", "r-cran-stars' tif/olinda_dem_utm25s.tif, UTM zone 25 S"},
                                           Dem{"moon_south_polar", "synthetic, polar stereographic round a pole"},
                                           Dem{"utm60s", "synthetic, UTM zone 60 S across the 180th meridian"},
                                           Dem{"ntf_paris", "synthetic, NTF (Paris) / Lambert zone II"},
                                           Dem{"utm_alpha", "synthetic, UTM zone 32 N with an alpha band"},
                                           Dem{"globe_ten_digits", "synthetic, a whole Earth, its step to ten digits"},
                                           Dem{"globe_grid_lines", "synthetic, a whole Earth on grid lines"}),
                         demName);

INSTANTIATE_TEST_SUITE_P(Dem, WholeGlobe,
                         ::testing::Values(Dem{"globe_ten_digits", "synthetic, a whole Earth, its step to ten digits"},
                                           Dem{"globe_grid_lines", "synthetic, a whole Earth on grid lines"}),
                         demName);

}  // namespace
