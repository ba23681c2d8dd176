// Reading DEMs with GDAL into latitude/longitude grids: posts at pixel
// centres, scale, offset, no-data, alpha and units honoured, projected
// sources (polar, across the antimeridian, from another prime meridian)
// resampled onto their own body's latitude/longitude, several inputs
// mosaicked, and a clear refusal of what cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gdal.h>

#include "dem_reader.h"
#include "pack_build.h"
#include "synthetic_dem.h"

namespace {

using terraintest::SyntheticDem;

const double kPi = 3.14159265358979323846;
const double kMoonRadius = 1737400.0;
const double kNaNHeight = std::numeric_limits<double>::quiet_NaN();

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

// --- every projected post as GDAL reads the source ---------------------------

// The source's bilinear value at each post's own place, the place carried
// into the source's coordinate system by GDAL's transformation: what the
// grid must hold, or no data where a pixel with a share in the post has
// none or the place is off the source.
struct SourceCase {
    const char* name;
    std::string crs;
    int cols, rows;
    double x0, y0, pixel;
    enum Holes { None, NoDataValue, Alpha } holes;
    double turn = 0.0;  // degrees the grid is turned by (its geotransform's rotation terms)
};

// The source's geotransform: pixel (col, row) edge to the coordinate system.
void geotransformOf(const SourceCase& tc, double gt[6]) {
    const double a = tc.turn * kPi / 180.0, p = tc.pixel;
    const double g[6] = {tc.x0, p * std::cos(a), p * std::sin(a), tc.y0, p * std::sin(a), -p * std::cos(a)};
    for (int i = 0; i < 6; ++i) gt[i] = g[i];
}

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// Hills over the pixels: a post a pixel off its place shows, whatever the
// pixel's size.
double hills(int c, int r) { return 1000.0 + 30.0 * std::sin(0.37 * c) * std::cos(0.23 * r) + 2.0 * c - 3.0 * r; }

// Pixels 10..19 in both directions have no data (a hole, when there is one).
bool inTheHole(int c, int r) { return c >= 10 && c < 20 && r >= 10 && r < 20; }

SyntheticDem sourceDem(const SourceCase& tc) {
    SyntheticDem d;
    d.crs = tc.crs;
    d.cols = tc.cols;
    d.rows = tc.rows;
    geotransformOf(tc, d.geotransform);
    d.type = "Float64";
    const SourceCase::Holes holes = tc.holes;
    if (holes == SourceCase::NoDataValue) {
        d.hasNoData = true;
        d.noData = -9999.0;
    }
    if (holes == SourceCase::Alpha) {
        d.bands = 2;
        d.alpha = true;
    }
    d.value = [=](int c, int r, int band) {
        const bool hole = holes != SourceCase::None && inTheHole(c, r);
        if (band == 2) return hole ? 0.0 : 255.0;
        // Under an alpha band the hole's stored value is 0: dropping the
        // alpha would show as 0 m.
        if (hole) return holes == SourceCase::Alpha ? 0.0 : -9999.0;
        return hills(c, r);
    };
    return d;
}

struct Tally {
    int compared = 0, nodata = 0, ambiguous = 0;
};

// Checks every post of g against the source; the tally of what was seen.
Tally checkEveryPost(const SourceCase& tc, const HeightGrid& g) {
    const terraintest::LatLngProjector projector(tc.crs);
    double gt[6], inv[6];
    geotransformOf(tc, gt);
    EXPECT_TRUE(GDALInvGeoTransform(gt, inv));
    Tally t;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.cols; ++c) {
            const double h = g.at(r, c);
            double x, y;
            double expected = std::numeric_limits<double>::quiet_NaN();
            if (projector.project(g.latOf(r), g.lngOf(c), &x, &y)) {
                double px = inv[0] + x * inv[1] + y * inv[2] - 0.5, py = inv[3] + x * inv[4] + y * inv[5] - 0.5;
                // Within rounding of a line of pixel centres, a post may fall
                // on either side of it.
                const double fx = std::fabs(px - std::round(px)), fy = std::fabs(py - std::round(py));
                if (std::fabs(fx - 1e-6) < 1e-9 || std::fabs(fy - 1e-6) < 1e-9) {
                    ++t.ambiguous;
                    continue;
                }
                if (fx <= 1e-6) px = std::round(px);
                if (fy <= 1e-6) py = std::round(py);
                const int c0 = static_cast<int>(std::floor(px)), r0 = static_cast<int>(std::floor(py));
                const double wx = px - c0, wy = py - r0;
                double sum = 0.0;
                bool have = true;
                for (int dr = 0; dr <= 1; ++dr) {
                    for (int dc = 0; dc <= 1; ++dc) {
                        const double w = (dr ? wy : 1.0 - wy) * (dc ? wx : 1.0 - wx);
                        if (w == 0.0) continue;
                        const int pc = c0 + dc, pr = r0 + dr;
                        if (pc < 0 || pr < 0 || pc >= tc.cols || pr >= tc.rows ||
                            (tc.holes != SourceCase::None && inTheHole(pc, pr))) {
                            have = false;
                            continue;
                        }
                        sum += w * hills(pc, pr);
                    }
                }
                if (have) expected = sum;
            }
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(h)) << "post " << r << "," << c << " (" << g.latOf(r) << ", " << g.lngOf(c)
                                           << ") should have no data, has " << h;
                ++t.nodata;
            } else {
                EXPECT_NEAR(expected, h, 1e-6) << "post " << r << "," << c << " (" << g.latOf(r) << ", "
                                               << g.lngOf(c) << ")";
                ++t.compared;
            }
            if (::testing::Test::HasFailure() && t.compared + t.nodata > 50000) return t;  // enough said
        }
    }
    return t;
}

class EveryPost : public ::testing::TestWithParam<SourceCase> {};

TEST_P(EveryPost, IsTheSourcesBilinearValueOrNoData) {
    const SourceCase& tc = GetParam();
    HeightGrid g;
    DemInfo info;
    std::string error;
    ASSERT_TRUE(readBack(sourceDem(tc), std::string("every_") + tc.name, 1, &g, &info, &error)) << error;
    EXPECT_TRUE(info.resampled);
    const Tally t = checkEveryPost(tc, g);
    EXPECT_GT(t.compared, tc.cols * tc.rows / 2) << "posts with data";
    EXPECT_LT(t.ambiguous, (t.compared + t.nodata) / 100 + 1);
}

const double kMoonPixel = 20.0;
const SourceCase kSources[] = {
    {"utm_nodata", "EPSG:32632", 30, 30, 500000.0, 5500000.0, 100.0, SourceCase::NoDataValue},
    {"utm_alpha", "EPSG:32632", 30, 30, 500000.0, 5500000.0, 100.0, SourceCase::Alpha},
    // 300 x 300 pixels of 20 m round the Moon's south pole.
    {"moon_south_polar", "+proj=stere +lat_0=-90 +lon_0=0 +k=1 +R=1737400 +units=m +no_defs", 300, 300, -3000.0,
     3000.0, kMoonPixel, SourceCase::NoDataValue},
    // 200 x 200 km round the Earth's north pole, on the WGS 84 ellipsoid.
    {"earth_north_polar", "EPSG:3413", 100, 100, -100000.0, 100000.0, 2000.0, SourceCase::None},
    // 100 x 100 km of UTM 60 S across the 180th meridian.
    {"utm60s_antimeridian", "EPSG:32760", 100, 100, 700000.0, 5600000.0, 1000.0, SourceCase::None},
    // NTF (Paris) / Lambert zone II: angles in grads from the Paris meridian.
    {"ntf_paris_lambert", "EPSG:27572", 30, 30, 600000.0, 2430000.0, 100.0, SourceCase::NoDataValue},
    // A latitude/longitude grid turned by 20 degrees, and a UTM one by 30.
    {"turned_geographic", "EPSG:4326", 40, 40, 10.0, 50.0, 0.01, SourceCase::NoDataValue, 20.0},
    {"turned_utm", "EPSG:32632", 30, 30, 500000.0, 5500000.0, 100.0, SourceCase::NoDataValue, -30.0},
};

INSTANTIATE_TEST_SUITE_P(Reader, EveryPost, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceCase>& i) { return std::string(i.param.name); });

HeightGrid readSource(const SourceCase& tc, DemInfo* info) {
    HeightGrid g;
    std::string error;
    EXPECT_TRUE(readBack(sourceDem(tc), std::string("grid_") + tc.name, 1, &g, info, &error)) << error;
    return g;
}

TEST(PolarSource, TheGridReachesThePoleAtTheSourcesSpacing) {
    const SourceCase& tc = kSources[2];
    DemInfo info;
    const HeightGrid g = readSource(tc, &info);
    ASSERT_GE(g.rows, 2);
    // The last row of posts stands on the pole, the grid goes round it.
    EXPECT_DOUBLE_EQ(-90.0, g.latOf(g.rows - 1));
    EXPECT_NEAR(360.0, g.cols * g.stepLng, 1e-9);
    // Rows no further apart than the source's pixels on the ground, and
    // columns no further apart where the grid is widest.
    const double metresPerDegree = kPi * kMoonRadius / 180.0;
    EXPECT_LE(g.stepLat * metresPerDegree, kMoonPixel * (1 + 1e-9));
    EXPECT_GT(g.stepLat * metresPerDegree, kMoonPixel * 0.99);
    EXPECT_LE(g.stepLng * metresPerDegree * std::cos(g.north * kPi / 180.0), kMoonPixel * (1 + 1e-9));
    // The pole's height is the source's there (the corner of four pixels:
    // their mean) at every longitude.
    const double pole = (hills(149, 149) + hills(150, 149) + hills(149, 150) + hills(150, 150)) / 4.0;
    for (int c = 0; c < g.cols; c += g.cols / 7) EXPECT_NEAR(pole, g.at(g.rows - 1, c), 1e-6) << c;
    // Not many more posts than pixels: a latitude/longitude grid holds a
    // polar cap well.
    EXPECT_LT(static_cast<double>(g.rows) * g.cols, 4.0 * tc.cols * tc.rows);
    EXPECT_EQ("", info.note);
}

TEST(PolarSource, AStripBesideThePoleIsCappedWithANote) {
    // 3000 x 3 pixels of 20 m passing 1 km from the pole: its
    // latitude/longitude box at 20 m would need millions of posts.
    const SourceCase strip{"strip", kSources[2].crs, 3000, 3, -30000.0, 1000.0, kMoonPixel, SourceCase::None};
    DemInfo info;
    const HeightGrid g = readSource(strip, &info);
    EXPECT_NE(std::string::npos, info.note.find("capped")) << info.note;
    EXPECT_NE(std::string::npos, info.note.find("grid_strip")) << info.note;
    EXPECT_LE(static_cast<double>(g.rows) * g.cols, 1048576.0 * 1.01);
    EXPECT_GT(static_cast<double>(g.rows) * g.cols, 1048576.0 * 0.9);
    EXPECT_GT(checkEveryPost(strip, g).compared, 100);
}

TEST(PolarSource, AGlobalEquirectangularGridKeepsItsSpacing) {
    // The Moon's whole globe in metres, a degree a pixel: its pixels shrink
    // to nothing across near the poles, but their length does not.
    const double degree = kPi * kMoonRadius / 180.0;
    const SourceCase globe{"globe", "IAU_2015:30110", 360, 180, -180.0 * degree, 90.0 * degree, degree,
                           SourceCase::None};
    DemInfo info;
    const HeightGrid g = readSource(globe, &info);
    EXPECT_EQ("", info.note);
    EXPECT_NEAR(1.0, g.stepLat, 1e-6);
    EXPECT_NEAR(1.0, g.stepLng, 1e-6);
    EXPECT_EQ(180, g.rows);
    EXPECT_EQ(360, g.cols);
    EXPECT_NEAR(89.5, g.north, 1e-6);
    EXPECT_GT(checkEveryPost(globe, g).compared, 180 * 359);
}

TEST(AntimeridianSource, OneGridAcrossTheMeridianNotRoundTheBody) {
    const SourceCase& tc = kSources[4];
    DemInfo info;
    const HeightGrid g = readSource(tc, &info);
    // About 100 km of longitude at 40 degrees south: some 1.2 degrees.
    EXPECT_LT(g.cols * g.stepLng, 2.0);
    EXPECT_GT(g.cols * g.stepLng, 1.0);
    const double west = std::remainder(g.west, 360.0), east = west + (g.cols - 1) * g.stepLng;
    EXPECT_LT(west, 180.0);
    EXPECT_GT(east, 180.0);
    // The source's pixels, measured in the angles of latitude and longitude
    // (on the ellipsoid a degree of latitude is a little shorter than on the
    // sphere of its semi-major axis).
    EXPECT_LE(g.stepLat * kPi * 6378137.0 / 180.0, tc.pixel * 1.005);
    EXPECT_GE(g.stepLat * kPi * 6378137.0 / 180.0, tc.pixel * 0.99);
    EXPECT_GT(g.rows, 90);
    EXPECT_GT(g.cols, 90);
}

// The grid spans the source's pixel centres whole: its last row and column
// stand on the southernmost and easternmost of them, not up to a spacing
// short of them. On the Moon's equirectangular grid a pixel centre lies at
// x / R, y / R radians; the grid's columns, a pixel apart where they are
// widest (at 19.6 degrees, 0.94 of its side), do not divide the extent.
TEST(ResampledGrid, ReachesTheLastPixelCentres) {
    const SourceCase tc{"edges", "IAU_2015:30110", 30, 30, 300000.0, 600000.0, 100.0, SourceCase::None};
    DemInfo info;
    const HeightGrid g = readSource(tc, &info);
    const double degPerMetre = 180.0 / (kPi * kMoonRadius);
    EXPECT_NEAR((tc.y0 - 0.5 * tc.pixel) * degPerMetre, g.north, 1e-9);
    EXPECT_NEAR((tc.y0 - 29.5 * tc.pixel) * degPerMetre, g.latOf(g.rows - 1), 1e-9);
    EXPECT_NEAR((tc.x0 + 0.5 * tc.pixel) * degPerMetre, g.west, 1e-9);
    EXPECT_NEAR((tc.x0 + 29.5 * tc.pixel) * degPerMetre, g.lngOf(g.cols - 1), 1e-9);
    // Still no coarser than the pixels.
    EXPECT_LE(g.stepLat, tc.pixel * degPerMetre * (1 + 1e-9));
    EXPECT_LE(g.stepLng * std::cos(g.latOf(g.rows - 1) * kPi / 180.0), tc.pixel * degPerMetre * (1 + 1e-9));
    // The last row's and column's posts hold the source's heights there.
    const Tally t = checkEveryPost(tc, g);
    EXPECT_EQ(g.rows * g.cols, t.compared + t.ambiguous);
    for (int k = 0; k < g.rows; k += 7) EXPECT_FALSE(std::isnan(g.at(k, g.cols - 1))) << k;
    for (int k = 0; k < g.cols; k += 7) EXPECT_FALSE(std::isnan(g.at(g.rows - 1, k))) << k;
}

TEST(PrimeMeridian, ProjectedParisLiesAtItsGreenwichLongitude) {
    DemInfo info;
    const HeightGrid g = readSource(kSources[5], &info);
    // Lambert zone II's origin is on the Paris meridian, 2.337 degrees east
    // of Greenwich; the grid lies a few km around it.
    EXPECT_NEAR(2.337, g.west + 0.5 * (g.cols - 1) * g.stepLng, 0.05);
    EXPECT_NEAR(48.85, g.north, 0.1);
}

TEST(PrimeMeridian, GeographicGradsFromParisAreDegreesFromGreenwich) {
    // NTF (Paris) in latitude/longitude: grads, longitudes from the Paris
    // meridian (2.5969213 grads east of Greenwich).
    SyntheticDem d;
    d.crs = "EPSG:4807";
    d.cols = 5;
    d.rows = 4;
    const double gt[6] = {-1.0, 0.2, 0.0, 54.0, 0.0, -0.1};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    HeightGrid g;
    DemInfo info;
    std::string error;
    ASSERT_TRUE(readBack(d, "ntf_grads", 1, &g, &info, &error)) << error;
    EXPECT_FALSE(info.resampled);
    const double parisDegrees = 2.5969213 * 0.9;
    for (int r = 0; r < d.rows; ++r) {
        for (int c = 0; c < d.cols; ++c) {
            const double lng = parisDegrees + 0.9 * (gt[0] + (c + 0.5) * gt[1]);
            const double lat = 0.9 * (gt[3] + (r + 0.5) * gt[5]);
            EXPECT_NEAR(d.value(c, r, 1), sampleBilinear(g, lat, lng), 1e-6) << c << "," << r;
        }
    }
}

// --- several inputs, mosaicked ----------------------------------------------

// A geographic input whose posts (pixel centres) run from north, west every
// step: height lat * 1000 + lng, or h throughout.
SyntheticDem tile(double north, double west, int rows, int cols, double step, double h = kNaNHeight) {
    SyntheticDem d;
    d.cols = cols;
    d.rows = rows;
    d.type = "Float64";
    const double gt[6] = {west - step / 2, step, 0.0, north + step / 2, 0.0, -step};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    d.value = [=](int c, int r, int) { return std::isnan(h) ? (north - r * step) * 1000.0 + west + c * step : h; };
    return d;
}

struct Probe {
    const char* name;
    double lat, lng;
    double expected;  // NaN: no data
};

struct MosaicCase {
    const char* name;
    std::vector<SyntheticDem> inputs;
    double north, west, step;
    int rows, cols;
    std::vector<Probe> probes;
};

std::vector<MosaicCase> mosaicCases() {
    const double none = kNaNHeight;
    std::vector<MosaicCase> v;
    v.push_back({"side_by_side",
                 {tile(10, 20, 3, 3, 1), tile(10, 23, 3, 3, 1)},
                 10, 20, 1, 3, 6,
                 {{"west_tile", 9, 21, 9021}, {"east_tile", 8, 25, 8025}, {"between", 8.5, 22.5, 8522.5}}});
    v.push_back({"later_wins",
                 {tile(10, 20, 3, 3, 1, 1.0), tile(9, 21, 3, 3, 1, 2.0)},
                 10, 20, 1, 4, 4,
                 {{"only_first", 10, 20, 1.0}, {"both", 9, 21, 2.0}, {"only_second", 7, 23, 2.0},
                  {"neither", 7, 20, none}}});
    {
        SyntheticDem holed = tile(10, 20, 3, 3, 1, 2.0);
        holed.hasNoData = true;
        holed.noData = -5.0;
        holed.value = [](int c, int r, int) { return c == 1 && r == 1 ? -5.0 : 2.0; };
        v.push_back({"hole_shows_through",
                     {tile(10, 20, 3, 3, 1, 1.0), holed},
                     10, 20, 1, 3, 3,
                     {{"filled", 10, 20, 2.0}, {"hole", 9, 21, 1.0}}});
    }
    {
        SyntheticDem masked = tile(10, 20, 3, 3, 1, 2.0);
        masked.bands = 2;
        masked.alpha = true;
        masked.value = [](int c, int r, int b) { return b == 2 ? (c == 1 && r == 1 ? 0.0 : 255.0) : 2.0; };
        v.push_back({"alpha_shows_through",
                     {tile(10, 20, 3, 3, 1, 1.0), masked},
                     10, 20, 1, 3, 3,
                     {{"filled", 10, 20, 2.0}, {"masked", 9, 21, 1.0}}});
    }
    v.push_back({"finest_spacing",
                 {tile(10, 20, 3, 3, 1), tile(12, 22, 3, 3, 0.5)},
                 12, 20, 0.5, 9, 7,
                 {{"coarse_between", 8.5, 20.5, 8520.5}, {"fine", 11.5, 22.5, 11522.5}}});
    v.push_back({"turned_longitudes",
                 {tile(10, -3, 3, 3, 1), tile(10, 360, 3, 3, 1)},
                 10, -3, 1, 3, 6,
                 {{"west_tile", 9, -2, 9000 - 2}, {"east_tile_as_given", 9, 1, 9360 + 1}}});
    v.push_back({"across_the_antimeridian",
                 {tile(10, 178, 3, 3, 1), tile(10, -179, 3, 3, 1)},
                 10, 178, 1, 3, 6,
                 {{"west_of_it", 9, 179, 9179}, {"east_of_it", 9, -178, 9000 - 178},
                  {"on_the_seam", 9, 180.5, (9180 + 9000 - 179) / 2.0}}});
    // Tiles round the whole body: the last one's eastern column is the
    // first one's western.
    v.push_back({"round_the_body",
                 {tile(0, -180, 2, 180, 1, 5.0), tile(0, 0, 2, 181, 1, 7.0)},
                 0, -180, 1, 2, 360,
                 {{"first", 0, -100, 5.0}, {"second", -1, 100, 7.0}, {"second_wraps", 0, -180, 7.0}}});
    return v;
}

void PrintTo(const MosaicCase& c, std::ostream* os) { *os << c.name; }

class Mosaic : public ::testing::TestWithParam<MosaicCase> {};

TEST_P(Mosaic, OneGridOverAllInputsTheLaterWinning) {
    const MosaicCase& tc = GetParam();
    const auto dir = terraintest::freshFolder(std::string("mosaic_") + tc.name);
    std::vector<std::string> paths;
    for (size_t i = 0; i < tc.inputs.size(); ++i) {
        paths.push_back((dir / ("in" + std::to_string(i) + ".tif")).string());
        std::string error;
        ASSERT_TRUE(terraintest::writeSyntheticDem(paths.back(), tc.inputs[i], &error)) << error;
    }
    DemSource source;
    std::string error;
    ASSERT_TRUE(source.open(paths, 1, &error)) << error;
    HeightGrid m = source.grid();
    EXPECT_NEAR(tc.north, m.north, 1e-9);
    EXPECT_NEAR(tc.west, m.west, 1e-9);
    EXPECT_DOUBLE_EQ(tc.step, m.stepLat);
    EXPECT_DOUBLE_EQ(tc.step, m.stepLng);
    ASSERT_EQ(tc.rows, m.rows);
    ASSERT_EQ(tc.cols, m.cols);
    m.heights.resize(static_cast<size_t>(m.rows) * m.cols);
    // In two windows, as the pack writer reads it.
    const int half = m.cols / 2;
    std::vector<double> part(static_cast<size_t>(m.rows) * m.cols);
    for (int w = 0; w < 2; ++w) {
        const int c0 = w ? half : 0, n = w ? m.cols - half : half;
        ASSERT_TRUE(source.readWindow(0, c0, m.rows, n, part.data(), &error)) << error;
        for (int r = 0; r < m.rows; ++r) {
            for (int c = 0; c < n; ++c) m.at(r, c0 + c) = part[static_cast<size_t>(r) * n + c];
        }
    }
    for (const Probe& p : tc.probes) {
        const double h = sampleBilinear(m, p.lat, p.lng);
        if (std::isnan(p.expected)) {
            EXPECT_TRUE(std::isnan(h)) << p.name << ": " << h;
        } else {
            EXPECT_NEAR(p.expected, h, 1e-9) << p.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, Mosaic, ::testing::ValuesIn(mosaicCases()),
                         [](const ::testing::TestParamInfo<MosaicCase>& i) { return std::string(i.param.name); });

// Inputs side by side in the geographic systems of two ellipsoids: put
// together only where they are one body's and datum's, else refused naming
// both files (their latitudes and heights would not meet).
struct EllipsoidPair {
    const char* name;
    const char* first;
    const char* second;
    bool together;
};

void PrintTo(const EllipsoidPair& c, std::ostream* os) { *os << c.name; }

class MosaicEllipsoids : public ::testing::TestWithParam<EllipsoidPair> {};

TEST_P(MosaicEllipsoids, OnlyInputsOfOneEllipsoidArePutTogether) {
    const EllipsoidPair& tc = GetParam();
    const auto dir = terraintest::freshFolder(std::string("ellipsoids_") + tc.name);
    SyntheticDem a = tile(10, 20, 3, 3, 1), b = tile(10, 23, 3, 3, 1);
    a.crs = tc.first;
    b.crs = tc.second;
    const std::string pa = (dir / "first.tif").string(), pb = (dir / "second.tif").string();
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(pa, a, &error)) << error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(pb, b, &error)) << error;
    DemSource source;
    const bool opened = source.open(std::vector<std::string>{pa, pb}, 1, &error);
    EXPECT_EQ(tc.together, opened) << error;
    if (tc.together) {
        EXPECT_EQ(6, source.grid().cols);
    } else {
        EXPECT_NE(std::string::npos, error.find(pb + ": ")) << error;
        EXPECT_NE(std::string::npos, error.find("that of " + pa)) << error;
        EXPECT_NE(std::string::npos, error.find("other bodies or datums")) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, MosaicEllipsoids,
    ::testing::Values(EllipsoidPair{"earth_and_moon", "EPSG:4326", "IAU_2015:30100", false},
                      // NAD 27 on the Clarke 1866 ellipsoid, 69 m longer in its axis.
                      EllipsoidPair{"wgs84_and_clarke_1866", "EPSG:4326", "EPSG:4267", false},
                      // Two spheres 400 m apart in radius.
                      EllipsoidPair{"moon_and_a_smaller_sphere", "IAU_2015:30100", "+proj=longlat +R=1737000 +no_defs",
                                    false},
                      // NAD 83 on GRS 80, whose flattening differs from WGS 84's by 2e-11.
                      EllipsoidPair{"wgs84_and_grs80", "EPSG:4326", "EPSG:4269", true},
                      EllipsoidPair{"moon_twice", "IAU_2015:30100", "IAU_2015:30100", true}),
    [](const ::testing::TestParamInfo<EllipsoidPair>& i) { return std::string(i.param.name); });

// --- global grids as users download them -------------------------------------

// A step of 1/30 degree as a user's file stores it: to ten digits (a turn
// short by 3.6e-7 degrees over 10800 columns) or in single precision (long
// by 1.9e-5 degrees).
const double kTenDigits = 0.0333333333;
const double kSinglePrecision = static_cast<float>(1.0 / 30.0);

struct GlobalCase {
    const char* name;
    int cols, rows;
    double step;
    bool gridLines;    // posts on the grid's lines (ETOPO): on both poles, the first column repeated
    bool round;        // taken as once round the body
    bool poles;        // and as reaching both poles
    const char* says;  // in the note; "" none
};

const GlobalCase kGlobals[] = {
    {"pixel_areas_ten_digits", 10800, 5400, kTenDigits, false, true, true,
     "its 10800 columns of 0.0333333333 degrees span 359.99999964 degrees"},
    {"pixel_areas_ten_digits_poles", 10800, 5400, kTenDigits, false, true, true, "its rows end at 90 N and 89.99999982 S"},
    {"pixel_areas_single_precision", 10800, 5400, kSinglePrecision, false, true, true, "degrees span 360.0000187"},
    {"pixel_areas_exact", 10800, 5400, 1.0 / 30.0, false, true, true, ""},
    {"grid_lines_exact", 10801, 5401, 1.0 / 30.0, true, true, true, "its last column, 360 degrees east of its first"},
    {"grid_lines_ten_digits", 10801, 5401, kTenDigits, true, true, true, "its last column, 359.99999964 degrees east"},
    {"grid_lines_single_precision", 10801, 5401, kSinglePrecision, true, true, true, "360.0000187"},
    // A column or a row too few is no rounding: the grid stays as it is.
    {"a_column_short", 10799, 5400, 1.0 / 30.0, false, false, false, ""},
    {"a_row_short", 10800, 5399, 1.0 / 30.0, false, true, false, ""},
};

void PrintTo(const GlobalCase& c, std::ostream* os) { *os << c.name; }

class GlobalGrid : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(GlobalGrid, IsTakenAsWholeWithinAFractionOfAPixel) {
    const GlobalCase& tc = GetParam();
    SyntheticDem d;
    d.cols = tc.cols;
    d.rows = tc.rows;
    d.type = "Int16";
    d.sparse = true;
    const double half = tc.gridLines ? tc.step / 2 : 0.0;
    const double gt[6] = {-180.0 - half, tc.step, 0.0, 90.0 + half, 0.0, -tc.step};
    for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
    const auto path = terraintest::freshFolder(std::string("global_") + tc.name) / "global.tif";
    std::string error;
    ASSERT_TRUE(terraintest::writeSyntheticDem(path, d, &error)) << error;
    DemSource source;
    ASSERT_TRUE(source.open(path.string(), 1, &error)) << error;
    const HeightGrid& g = source.grid();
    qxpack::PackGrid p;
    ASSERT_EQ("", packLayoutFor(g, "Earth", &p));
    const int cols = tc.gridLines ? tc.cols - 1 : tc.cols;
    EXPECT_EQ(cols, g.cols) << "the repeated column is read once";
    EXPECT_EQ(tc.rows, g.rows);
    EXPECT_EQ(tc.round, qxpack::wrapsInLongitude(p));
    const bool north = qxpack::closesAtNorthPole(p) || qxpack::ringOnNorthPole(p);
    const bool south = qxpack::closesAtSouthPole(p) || qxpack::ringOnSouthPole(p);
    EXPECT_EQ(tc.poles, north && south) << "reaches both poles";
    if (tc.poles) {
        EXPECT_EQ(tc.gridLines, qxpack::ringOnNorthPole(p) && qxpack::ringOnSouthPole(p)) << "posts on the poles";
    }
    if (tc.round) {
        EXPECT_NEAR(360.0, g.cols * g.stepLng, 1e-12);
        EXPECT_NEAR(-180.0 + (tc.gridLines ? 0.0 : g.stepLng / 2), g.west, 1e-12);
    } else {
        EXPECT_DOUBLE_EQ(tc.step, g.stepLng) << "the grid as stored";
    }
    if (tc.says[0]) {
        EXPECT_NE(std::string::npos, source.info().note.find(tc.says)) << source.info().note;
        EXPECT_EQ(0u, source.info().note.find(path.string() + ": ")) << source.info().note;
    } else {
        EXPECT_EQ("", source.info().note);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, GlobalGrid, ::testing::ValuesIn(kGlobals),
                         [](const ::testing::TestParamInfo<GlobalCase>& i) { return std::string(i.param.name); });

// A global grid on grid lines every 10 degrees, its columns run either way:
// the column on 180 W is read, its copy on 180 E (here a height no post may
// take) is not, and the grid goes round from one to the other.
TEST(GlobalGridLines, TheRepeatedColumnIsReadOnce) {
    for (const bool eastToWest : {false, true}) {
        SyntheticDem d;
        d.cols = 37;
        d.rows = 19;
        const double gt[6] = {eastToWest ? 185.0 : -185.0, eastToWest ? -10.0 : 10.0, 0.0, 95.0, 0.0, -10.0};
        for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
        d.value = [eastToWest](int c, int r, int) {
            const int lng = eastToWest ? 180 - 10 * c : -180 + 10 * c;
            return lng == 180 ? -7777.0 : 1000.0 * r + lng;
        };
        HeightGrid g;
        DemInfo info;
        std::string error;
        ASSERT_TRUE(readBack(d, eastToWest ? "grid_lines_east_to_west" : "grid_lines", 1, &g, &info, &error)) << error;
        ASSERT_EQ(36, g.cols);
        ASSERT_EQ(19, g.rows);
        EXPECT_DOUBLE_EQ(-180.0, g.west);
        EXPECT_DOUBLE_EQ(90.0, g.north);
        for (int r = 0; r < g.rows; ++r) {
            for (int c = 0; c < g.cols; ++c) EXPECT_EQ(1000.0 * r - 180 + 10 * c, g.at(r, c)) << r << "," << c;
        }
        // Across 180 degrees: between the last column and the first.
        EXPECT_NEAR(1000.0 * 3 + (170.0 - 180.0) / 2, sampleBilinear(g, 60.0, 175.0), 1e-9);
        EXPECT_NE(std::string::npos, info.note.find("read once")) << info.note;
    }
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
    {"palette",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;  // land cover: class codes with a colour each
         d.type = "Byte";
         d.colourTable = true;
         d.value = [](int c, int r, int) { return static_cast<double>((c + r) % 16); };
         return writeDem(dir, d);
     },
     1, "band 1 holds colours, not heights (its colour interpretation is Palette)"},
    {"red_of_a_photograph",
     [](const std::filesystem::path& dir) {
         SyntheticDem d;
         d.type = "Byte";
         d.bands = 3;
         d.colour = "Red";
         return writeDem(dir, d);
     },
     1, "band 1 holds colours, not heights (its colour interpretation is Red)"},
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
