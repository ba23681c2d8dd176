/*
 * Creates the tests' small GeoTIFFs through GDAL's C API and works out where a latitude and
 * longitude fall in a projected system. The writer goes from dataset to position, coordinate
 * system, band metadata and then pixels, and closes the dataset on every path after creation. The
 * projector builds its transformation once in the constructor and reuses it for each point. The
 * two halves share no state.
 */
#include "synthetic_dem.h"

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

namespace terraintest {

bool writeSyntheticDem(const std::filesystem::path& path, const SyntheticDem& dem, std::string* error) {
    GDALAllRegister();
    GDALDriverH drv = GDALGetDriverByName("GTiff");
    const GDALDataType type = GDALGetDataTypeByName(dem.type.c_str());
    char** options = nullptr;
    // CSLSetNameValue may move the list, so its result has to be assigned back; it accepts the
    // null start.
    if (dem.alpha) options = CSLSetNameValue(options, "ALPHA", "YES");
    if (dem.sparse) {
        options = CSLSetNameValue(options, "SPARSE_OK", "TRUE");
        options = CSLSetNameValue(options, "TILED", "YES");
    }
    GDALDatasetH ds = GDALCreate(drv, path.string().c_str(), dem.cols, dem.rows, dem.bands, type, options);
    CSLDestroy(options);
    if (!ds) {
        *error = "GDAL cannot create " + path.string();
        return false;
    }
    if (dem.writeGeotransform) {
        double gt[6];
        for (int i = 0; i < 6; ++i) gt[i] = dem.geotransform[i];
        GDALSetGeoTransform(ds, gt);
    }
    if (!dem.crs.empty()) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        if (OSRSetFromUserInput(srs, dem.crs.c_str()) != OGRERR_NONE) {
            OSRRelease(srs);
            GDALClose(ds);
            *error = "unknown coordinate system " + dem.crs;
            return false;
        }
        // The dataset keeps its own copy, so this reference is released straight after.
        GDALSetSpatialRef(ds, srs);
        OSRRelease(srs);
    }
    for (int b = 1; b <= dem.bands; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b);
        // Metadata only: pixels are written as value() gives them, and a reader applies stored *
        // scale + offset.
        if (dem.hasScale) {
            GDALSetRasterScale(band, dem.scale);
            GDALSetRasterOffset(band, dem.offset);
        }
        if (dem.hasNoData) GDALSetRasterNoDataValue(band, dem.noData);
        if (!dem.unit.empty()) GDALSetRasterUnitType(band, dem.unit.c_str());
        if (dem.alpha && b == dem.bands) GDALSetRasterColorInterpretation(band, GCI_AlphaBand);
        if (b == 1 && dem.colourTable) {
            GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
            // Entries run from (0, 255, 0) at index 0 to (240, 15, 0) at index 15.
            for (int i = 0; i < 16; ++i) {
                const GDALColorEntry entry = {static_cast<short>(16 * i), static_cast<short>(255 - 16 * i), 0, 255};
                GDALSetColorEntry(table, i, &entry);
            }
            GDALSetRasterColorTable(band, table);
            GDALDestroyColorTable(table);
        }
        if (b == 1 && !dem.colour.empty()) {
            GDALSetRasterColorInterpretation(band, GDALGetColorInterpretationByName(dem.colour.c_str()));
        }
        if (dem.sparse) continue;
        // Rows go out as doubles and GDAL converts them to the band's type, so an integer band
        // rounds and clamps.
        std::vector<double> row(dem.cols);
        for (int r = 0; r < dem.rows; ++r) {
            for (int c = 0; c < dem.cols; ++c) row[c] = dem.value(c, r, b);
            if (GDALRasterIO(band, GF_Write, 0, r, dem.cols, 1, row.data(), dem.cols, 1, GDT_Float64, 0, 0) !=
                CE_None) {
                GDALClose(ds);
                *error = "GDAL cannot write " + path.string();
                return false;
            }
        }
    }
    GDALClose(ds);
    return true;
}

// Empties what an earlier run left, so two calls with the same name share one folder and the
// second wipes the first's files.
std::filesystem::path freshFolder(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path("terrain-tool-tests") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A system GDAL cannot parse leaves transform_ null, and project() then returns false.
LatLngProjector::LatLngProjector(const std::string& crs) {
    OGRSpatialReferenceH dst = OSRNewSpatialReference(nullptr);
    if (OSRSetFromUserInput(dst, crs.c_str()) == OGRERR_NONE) {
        OGRSpatialReferenceH src = OSRCloneGeogCS(dst);
        // GDAL gives the unit in radians; a grad, for example, becomes 0.9 degrees.
        degPerUnit_ = OSRGetAngularUnits(src, nullptr) * 180.0 / 3.14159265358979323846;
        primeMeridian_ = OSRGetPrimeMeridian(src, nullptr);
        // Longitude goes first on both sides, as project() passes it; this must be set before the
        // transformation is created, which copies both systems.
        OSRSetAxisMappingStrategy(src, OAMS_TRADITIONAL_GIS_ORDER);
        OSRSetAxisMappingStrategy(dst, OAMS_TRADITIONAL_GIS_ORDER);
        transform_ = OCTNewCoordinateTransformation(src, dst);
        OSRRelease(src);
    }
    OSRRelease(dst);
}

LatLngProjector::~LatLngProjector() {
    if (transform_) OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(transform_));
}

bool LatLngProjector::project(double lat, double lng, double* x, double* y) const {
    if (!transform_) return false;
    // The meridian is subtracted in degrees before the unit is applied: with a meridian at 2.3 and
    // 0.9 degrees per unit, longitude 11.3 becomes 10. Locals are needed because OCTTransform
    // overwrites its arguments, and *x and *y stay untouched on failure.
    double px = (lng - primeMeridian_) / degPerUnit_, py = lat / degPerUnit_, pz = 0.0;
    if (!OCTTransform(static_cast<OGRCoordinateTransformationH>(transform_), 1, &px, &py, &pz)) return false;
    *x = px;
    *y = py;
    return true;
}

}  // namespace terraintest
