// qx_terrain_bench_tiles: synthetic DEMs for the terrain tool's benchmark
// (scripts/bench-terrain.sh), written with GDAL.
//
//   qx_terrain_bench_tiles tiles FOLDER ACROSS DOWN POSTS
//       ACROSS x DOWN tiles of POSTS x POSTS Int16 posts, one degree each,
//       the edges shared with the neighbours as SRTM's are (POSTS 1201: SRTM-3),
//       no data (-32768) in a small void of each
//   qx_terrain_bench_tiles global FILE COLS ROWS
//       one latitude/longitude grid round the whole body
//
// Heights are a smooth function of the place (a few hundred metres of hills),
// the same in every tile's shared edges.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

namespace {

double heightAt(double lat, double lng) {
    return 500.0 + 300.0 * std::sin(lat * 0.7) * std::cos(lng * 0.9) + 40.0 * std::sin(lat * 13.0 + lng * 7.0);
}

bool writeGrid(const std::string& path, int cols, int rows, const double gt[6], bool withVoid) {
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), cols, rows, 1, GDT_Int16, options);
    CSLDestroy(options);
    if (!ds) return false;
    GDALSetGeoTransform(ds, const_cast<double*>(gt));
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(srs, "EPSG:4326");
    GDALSetSpatialRef(ds, srs);
    OSRRelease(srs);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, -32768);
    std::vector<short> row(cols);
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r) {
        const double lat = gt[3] + (r + 0.5) * gt[5];
        for (int c = 0; c < cols; ++c) {
            const double lng = gt[0] + (c + 0.5) * gt[1];
            const bool hole = withVoid && r > rows / 3 && r < rows / 3 + rows / 20 && c > cols / 2 && c < cols / 2 + cols / 20;
            row[c] = hole ? -32768 : static_cast<short>(std::lround(heightAt(lat, lng)));
        }
        ok = GDALRasterIO(band, GF_Write, 0, r, cols, 1, row.data(), cols, 1, GDT_Int16, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    GDALAllRegister();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tiles" && argc == 6) {
        const std::string folder = argv[2];
        const int across = std::atoi(argv[3]), down = std::atoi(argv[4]), posts = std::atoi(argv[5]);
        if (across < 1 || down < 1 || posts < 2) return 2;
        const double step = 1.0 / (posts - 1);
        for (int j = 0; j < down; ++j) {
            for (int i = 0; i < across; ++i) {
                const int lat = 40 + j, lng = 5 + i;  // the south-west corner, as SRTM names it
                char name[64];
                std::snprintf(name, sizeof name, "/N%02dE%03d.tif", lat, lng);
                const double gt[6] = {lng - step / 2, step, 0.0, lat + 1 + step / 2, 0.0, -step};
                if (!writeGrid(folder + name, posts, posts, gt, true)) {
                    std::fprintf(stderr, "qx_terrain_bench_tiles: cannot write %s%s\n", folder.c_str(), name);
                    return 1;
                }
            }
        }
        return 0;
    }
    if (mode == "global" && argc == 5) {
        const int cols = std::atoi(argv[3]), rows = std::atoi(argv[4]);
        if (cols < 2 || rows < 2) return 2;
        const double gt[6] = {-180.0, 360.0 / cols, 0.0, 90.0, 0.0, -180.0 / rows};
        if (!writeGrid(argv[2], cols, rows, gt, false)) {
            std::fprintf(stderr, "qx_terrain_bench_tiles: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: qx_terrain_bench_tiles tiles FOLDER ACROSS DOWN POSTS | global FILE COLS ROWS\n");
    return 2;
}
