// Reading DEMs with GDAL into latitude/longitude grids: posts at pixel
// centres, scale, offset, no-data and units honoured, projected sources
// resampled onto their own body's latitude/longitude, and a clear refusal of
// what cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "dem_reader.h"
#include "synthetic_dem.h"

namespace {

using terraintest::SyntheticDem;

const double kPi = 3.14159265358979323846;
const double kMoonRadius = 1737400.0;

bool readBack(const SyntheticDem& dem, const std::string& name, int band, HeightGrid* grid, DemInfo* info,
              std::string* error) {
    const auto path = terraintest::freshFolder(name) / "dem.tif";
    if (!terraintest::writeSyntheticDem(path, dem, error)) return false;
    return readDem(path.string(), band, nullptr, grid, info, error);
}

// --- sources on a geographic grid: read post for post -----------------------

struct GeographicCase {
    const char* name;
    SyntheticDem dem;
    int band;
    // The height expected from the stored value of pixel (col, row).
    double (*height)(double stored);
};

double same(double v) { return v; }
double halfLess100(double v) { return v * 0.5 - 100.0; }
double feet(double v) { return v * 0.3048; }

SyntheticDem plain() { return SyntheticDem(); }

SyntheticDem scaled() {
    SyntheticDem d;
    d.type = "Int16";
    d.hasScale = true;
    d.scale = 0.5;
    d.offset = -100.0;
    return d;
}

SyntheticDem withHoles() {
    SyntheticDem d;
    d.type = "Int16";
    d.hasNoData = true;
    d.noData = -32768;
    d.value = [](int c, int r, int) { return (c + r) % 3 == 0 ? -32768.0 : 10.0 * c - 7.0 * r; };
    return d;
}

SyntheticDem southUp() {
    SyntheticDem d;
    d.geotransform[3] = 48.5;
    d.geotransform[5] = 0.5;  // row 0 is the southernmost
    return d;
}

SyntheticDem eastToWest() {
    SyntheticDem d;
    d.geotransform[0] = 12.0;
    d.geotransform[1] = -0.5;
    return d;
}

SyntheticDem inFeet() {
    SyntheticDem d;
    d.unit = "ft";
    return d;
}

SyntheticDem secondBand() {
    SyntheticDem d;
    d.bands = 2;
    d.value = [](int c, int r, int b) { return b == 2 ? 1000.0 + c - r : -5.0; };
    return d;
}

SyntheticDem moonGrid() {
    SyntheticDem d;
    d.crs = "IAU_2015:30100";  // the Moon's own latitude/longitude
    d.geotransform[0] = 179.0;  // across the antimeridian
    d.geotransform[3] = -88.0;  // down to the south pole's cap
    d.rows = 4;
    return d;
}

void PrintTo(const GeographicCase& c, std::ostream* os) { *os << c.name; }

class GeographicSource : public ::testing::TestWithParam<GeographicCase> {};

TEST_P(GeographicSource, EveryPixelCentreCarriesItsHeight) {
    const GeographicCase& tc = GetParam();
    HeightGrid g;
    DemInfo info;
    std::string error;
    ASSERT_TRUE(readBack(tc.dem, tc.name, tc.band, &g, &info, &error)) << error;
    EXPECT_FALSE(info.resampled);
    ASSERT_EQ(tc.dem.cols, g.cols);
    ASSERT_EQ(tc.dem.rows, g.rows);
    const double* gt = tc.dem.geotransform;
    for (int r = 0; r < tc.dem.rows; ++r) {
        for (int c = 0; c < tc.dem.cols; ++c) {
            const double lng = gt[0] + (c + 0.5) * gt[1];
            const double lat = gt[3] + (r + 0.5) * gt[5];
            const double stored = tc.dem.value(c, r, tc.band);
            const bool hole = tc.dem.hasNoData && stored == tc.dem.noData;
            const double got = sampleBilinear(g, lat, lng);
            if (hole) {
                EXPECT_TRUE(std::isnan(got)) << "pixel " << c << "," << r << " got " << got;
            } else {
                EXPECT_DOUBLE_EQ(tc.height(stored), got) << "pixel " << c << "," << r;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, GeographicSource,
                         ::testing::Values(GeographicCase{"plain", plain(), 1, same},
                                           GeographicCase{"scale_offset", scaled(), 1, halfLess100},
                                           GeographicCase{"nodata", withHoles(), 1, same},
                                           GeographicCase{"south_up", southUp(), 1, same},
                                           GeographicCase{"east_to_west", eastToWest(), 1, same},
                                           GeographicCase{"feet", inFeet(), 1, feet},
                                           GeographicCase{"second_band", secondBand(), 2, same},
                                           GeographicCase{"moon", moonGrid(), 1, same}),
                         [](const ::testing::TestParamInfo<GeographicCase>& i) { return std::string(i.param.name); });

// --- sources in a projected coordinate system: resampled --------------------

// A plane tilted in easting and northing: bilinear resampling reproduces it
// exactly wherever a post's four source pixels have data.
double plane(double x, double y) { return 50.0 + 0.01 * (x - 500000.0) + 0.02 * (y - 5500000.0); }

struct ProjectedCase {
    const char* name;
    std::string crs;
    double x0, y0, pixel;
    bool scaled;           // stored as (h - 20) / 0.25 with scale 0.25, offset 20
    bool hole;             // pixels 10..19 in both directions have no data
    double semiMajor;      // of the body the grid must lie on
};

void PrintTo(const ProjectedCase& c, std::ostream* os) { *os << c.name; }

class ProjectedSource : public ::testing::TestWithParam<ProjectedCase> {};

TEST_P(ProjectedSource, PostsMatchTheSourceAtTheirOwnPlaces) {
    const ProjectedCase& tc = GetParam();
    SyntheticDem d;
    d.crs = tc.crs;
    d.cols = d.rows = 30;
    const double gt[6] = {tc.x0, tc.pixel, 0.0, tc.y0, 0.0, -tc.pixel};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    d.type = "Float64";
    if (tc.scaled) {
        d.hasScale = true;
        d.scale = 0.25;
        d.offset = 20.0;
    }
    if (tc.hole) {
        d.hasNoData = true;
        d.noData = -9999.0;
    }
    auto inHole = [&](double px, double py) { return tc.hole && px >= 10 && px < 20 && py >= 10 && py < 20; };
    d.value = [&](int c, int r, int) {
        if (inHole(c, r)) return -9999.0;
        const double h = plane(tc.x0 + (c + 0.5) * tc.pixel, tc.y0 - (r + 0.5) * tc.pixel);
        return tc.scaled ? (h - 20.0) / 0.25 : h;
    };
    HeightGrid g;
    DemInfo info;
    std::string error;
    ASSERT_TRUE(readBack(d, tc.name, 1, &g, &info, &error)) << error;
    EXPECT_TRUE(info.resampled);
    EXPECT_NEAR(tc.semiMajor, info.semiMajor, 1e-3);

    const terraintest::LatLngProjector projector(tc.crs);
    int compared = 0, holes = 0;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.cols; ++c) {
            double x, y;
            ASSERT_TRUE(projector.project(g.latOf(r), g.lngOf(c), &x, &y));
            const double px = (x - tc.x0) / tc.pixel - 0.5, py = (tc.y0 - y) / tc.pixel - 0.5;
            const double h = g.at(r, c);
            // Clear of the edge and of the hole by two pixels: every pixel a
            // bilinear kernel can reach has data.
            const bool inside = px > 2 && px < 27 && py > 2 && py < 27;
            const bool nearHole = tc.hole && px > 7 && px < 22 && py > 7 && py < 22;
            if (inside && !nearHole) {
                EXPECT_NEAR(plane(x, y), h, 1e-6) << "post " << r << "," << c;
                ++compared;
            }
            if (tc.hole && px > 12 && px < 17 && py > 12 && py < 17) {
                EXPECT_TRUE(std::isnan(h)) << "post " << r << "," << c << " inside the hole: " << h;
                ++holes;
            }
        }
    }
    EXPECT_GT(compared, 200);
    if (tc.hole) {
        EXPECT_GT(holes, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ProjectedSource,
    ::testing::Values(ProjectedCase{"utm", "EPSG:32632", 500000.0, 5500000.0, 100.0, false, false, 6378137.0},
                      ProjectedCase{"utm_scaled", "EPSG:32632", 500000.0, 5500000.0, 100.0, true, false, 6378137.0},
                      ProjectedCase{"utm_nodata", "EPSG:32632", 500000.0, 5500000.0, 100.0, false, true, 6378137.0},
                      // Equirectangular on the Moon: the grid stays on the Moon.
                      ProjectedCase{"moon_eqc", "IAU_2015:30110", 300000.0, 600000.0, 100.0, false, false,
                                    kMoonRadius}),
    [](const ::testing::TestParamInfo<ProjectedCase>& i) { return std::string(i.param.name); });

TEST(ProjectedSourceOnTheMoon, LatitudeAndLongitudeAreTheMoonsOwn) {
    // Equirectangular on a sphere of the Moon's radius: the post at pixel
    // (c, r) lies at x / R, y / R radians, whatever the Earth's shape.
    SyntheticDem d;
    d.crs = "IAU_2015:30110";
    d.cols = d.rows = 20;
    const double x0 = 300000.0, y0 = 600000.0, px = 200.0;
    const double gt[6] = {x0, px, 0.0, y0, 0.0, -px};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    HeightGrid g;
    DemInfo info;
    std::string error;
    ASSERT_TRUE(readBack(d, "moon_place", 1, &g, &info, &error)) << error;
    const double degPerMetre = 180.0 / (kPi * kMoonRadius);
    EXPECT_NEAR(y0 * degPerMetre, g.north + g.stepLat / 2, g.stepLat);
    EXPECT_NEAR(x0 * degPerMetre, g.west - g.stepLng / 2, g.stepLng);
    EXPECT_NEAR((y0 - 20 * px) * degPerMetre, g.latOf(g.rows - 1) - g.stepLat / 2, g.stepLat);
}

// --- what cannot be read ----------------------------------------------------

struct BadInput {
    const char* name;
    // Makes the input in the folder and returns its path.
    std::string (*make)(const std::filesystem::path& dir);
    int band;
    const char* says;
};

std::string writeDem(const std::filesystem::path& dir, const SyntheticDem& d) {
    const auto p = dir / "dem.tif";
    std::string error;
    if (!terraintest::writeSyntheticDem(p, d, &error)) return "(cannot make it: " + error + ")";
    return p.string();
}

std::string writeText(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
    const auto p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

const BadInput kBadInputs[] = {
    {"missing", [](const std::filesystem::path& dir) { return (dir / "nothing.tif").string(); }, 1, "no such file"},
    {"text_file", [](const std::filesystem::path& dir) { return writeText(dir, "notes.tif", "heights: many\n"); }, 1,
     "not a raster GDAL can read"},
    {"empty_file", [](const std::filesystem::path& dir) { return writeText(dir, "empty.img", ""); }, 1,
     "not a raster GDAL can read"},
    {"no_crs",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.crs = "";
         return writeDem(dir, d);
     },
     1, "has no coordinate system"},
    {"no_geotransform",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.writeGeotransform = false;
         return writeDem(dir, d);
     },
     1, "no grid position"},
    {"band_beyond", [](const std::filesystem::path& dir) { return writeDem(dir, SyntheticDem()); }, 2, "has no band 2"},
    {"strange_unit",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.unit = "furlong";
         return writeDem(dir, d);
     },
     1, "not a unit of length"},
    {"beyond_the_pole",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.geotransform[3] = 95.0;
         return writeDem(dir, d);
     },
     1, "does not fit on the globe"},
    {"zero_scale",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.hasScale = true;
         d.scale = 0.0;
         return writeDem(dir, d);
     },
     1, "unusable scale"},
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class UnreadableInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(UnreadableInput, RefusedWithTheFileAndTheReason) {
    const BadInput& tc = GetParam();
    const std::string path = tc.make(terraintest::freshFolder(std::string("bad_") + tc.name));
    HeightGrid g;
    g.cols = 7;  // left as it was
    std::string error;
    EXPECT_FALSE(readDem(path, tc.band, nullptr, &g, nullptr, &error));
    EXPECT_NE(std::string::npos, error.find(path)) << error;
    EXPECT_NE(std::string::npos, error.find(tc.says)) << error;
    EXPECT_EQ(7, g.cols);
}

INSTANTIATE_TEST_SUITE_P(Reader, UnreadableInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

}  // namespace
