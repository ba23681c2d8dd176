// terrain_synthetic_sources FOLDER
//
// Writes the synthetic DEMs that join the real ones in the real-terrain
// tests (packs made by the staged tool, heights read by GDAL, answered
// through the DEM provider on both targets): sources whose place on the body
// takes more than a projection, each with hills and a hole without data.
//
//   moon_south_polar.tif  polar stereographic round the Moon's south pole
//   utm60s.tif            UTM zone 60 S across the 180th meridian
//   ntf_paris.tif         NTF (Paris) / Lambert zone II: grads from Paris
//   utm_alpha.tif         heights in floating point beside an alpha band
//   globe_ten_digits.tif  a whole Earth every 1/6 degree, the step stored to
//                         ten digits: its rows end short of the south pole
//   globe_grid_lines.tif  a whole Earth on grid lines, as ETOPO's: its
//                         first column repeated as its last, posts on both
//                         poles
#include <cmath>
#include <cstdio>
#include <string>

#include "synthetic_dem.h"

namespace {

struct Source {
    const char* file;
    const char* crs;
    int cols, rows;
    double x0, y0, pixel;
    bool alpha;
    bool globe;  // in latitude and longitude: heights that go round the body
};

const double kDegree = 3.14159265358979323846 / 180.0;

const Source kSources[] = {
    {"moon_south_polar.tif", "+proj=stere +lat_0=-90 +lon_0=0 +k=1 +R=1737400 +units=m +no_defs", 120, 120, -6000.0,
     6000.0, 100.0, false, false},
    {"utm60s.tif", "EPSG:32760", 100, 100, 700000.0, 5600000.0, 1000.0, false, false},
    {"ntf_paris.tif", "EPSG:27572", 80, 80, 596000.0, 2434000.0, 100.0, false, false},
    {"utm_alpha.tif", "EPSG:32632", 80, 80, 500000.0, 5500000.0, 100.0, true, false},
    {"globe_ten_digits.tif", "EPSG:4326", 2160, 1080, -180.0, 90.0, 0.1666666666, false, true},
    {"globe_grid_lines.tif", "EPSG:4326", 2161, 1081, -180.0 - 1.0 / 12.0, 90.0 + 1.0 / 12.0, 1.0 / 6.0, false,
     true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: terrain_synthetic_sources FOLDER\n");
        return 1;
    }
    for (const Source& s : kSources) {
        terraintest::SyntheticDem d;
        d.crs = s.crs;
        d.cols = s.cols;
        d.rows = s.rows;
        const double gt[6] = {s.x0, s.pixel, 0.0, s.y0, 0.0, -s.pixel};
        for (int i = 0; i < 6; ++i) d.geotransform[i] = gt[i];
        d.type = "Float32";
        const bool alpha = s.alpha;
        if (alpha) {
            d.bands = 2;
            d.alpha = true;
        } else {
            d.hasNoData = true;
            d.noData = -9999.0;
        }
        const int cols = s.cols, rows = s.rows;
        const Source src = s;
        d.value = [=](int c, int r, int band) {
            // A hole of a tenth of the grid across, a little off its middle.
            const bool hole = c > cols / 3 && c <= cols / 3 + cols / 10 && r > rows / 2 && r <= rows / 2 + rows / 10;
            if (band == 2) return hole ? 0.0 : 255.0;
            if (hole) return alpha ? 0.0 : -9999.0;
            if (src.globe) {
                // The same on 180 W as on 180 E, one height on each pole.
                const double lat = (src.y0 - (r + 0.5) * src.pixel) * kDegree;
                const double lng = (src.x0 + (c + 0.5) * src.pixel) * kDegree;
                return 400.0 + 300.0 * std::sin(lat) + 150.0 * std::sin(3.0 * lng) * std::cos(lat);
            }
            return 400.0 + 150.0 * std::sin(c * 0.21) * std::cos(r * 0.17) + 2.5 * c - 1.5 * r;
        };
        std::string error;
        if (!terraintest::writeSyntheticDem(std::string(argv[1]) + "/" + s.file, d, &error)) {
            std::fprintf(stderr, "terrain_synthetic_sources: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
