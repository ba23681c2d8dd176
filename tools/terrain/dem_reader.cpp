#include "dem_reader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

// GDAL reports through an error handler; the last message of a failed call
// goes into the tool's own message instead of onto stderr.
std::string& lastGdalMessage() {
    static std::string text;
    return text;
}

void CPL_STDCALL keepMessage(CPLErr level, CPLErrorNum, const char* msg) {
    if (level >= CE_Failure && msg) lastGdalMessage() = msg;
}

void initGdal() {
    static bool done = false;
    if (done) return;
    done = true;
    GDALAllRegister();
    CPLSetErrorHandler(keepMessage);
}

std::string gdalReason() {
    std::string m = lastGdalMessage();
    lastGdalMessage().clear();
    return m.empty() ? std::string() : " (" + m + ")";
}

struct DatasetCloser {
    void operator()(void* ds) const {
        if (ds) GDALClose(ds);
    }
};
typedef std::unique_ptr<void, DatasetCloser> Dataset;

struct SrsReleaser {
    void operator()(void* srs) const {
        if (srs) OSRRelease(srs);
    }
};
typedef std::unique_ptr<void, SrsReleaser> Srs;

// Metres per unit of the band's heights. Unknown units are taken as metres
// and said so by the caller.
bool unitFactor(const char* unit, double* factor) {
    const std::string u = unit ? unit : "";
    *factor = 1.0;
    if (u.empty() || EQUAL(u.c_str(), "m") || EQUAL(u.c_str(), "metre") || EQUAL(u.c_str(), "meter") ||
        EQUAL(u.c_str(), "metres") || EQUAL(u.c_str(), "meters")) {
        return true;
    }
    if (EQUAL(u.c_str(), "km") || EQUAL(u.c_str(), "kilometre") || EQUAL(u.c_str(), "kilometer")) {
        *factor = 1000.0;
        return true;
    }
    if (EQUAL(u.c_str(), "ft") || EQUAL(u.c_str(), "foot") || EQUAL(u.c_str(), "feet")) {
        *factor = 0.3048;
        return true;
    }
    if (EQUAL(u.c_str(), "us-ft") || EQUAL(u.c_str(), "US survey foot")) {
        *factor = 1200.0 / 3937.0;
        return true;
    }
    return false;
}

// Reads one band into rows of doubles, no data (by the band's mask, which
// covers the no-data value, per-dataset masks and alpha) as NaN, values as
// stored (no scale or offset yet).
bool readBand(GDALRasterBandH band, int cols, int rows, Progress* progress, std::vector<double>* values,
              std::string* error) {
    values->assign(static_cast<size_t>(cols) * rows, 0.0);
    const int maskFlags = GDALGetMaskFlags(band);
    GDALRasterBandH mask = (maskFlags & GMF_ALL_VALID) ? nullptr : GDALGetMaskBand(band);
    std::vector<unsigned char> valid;
    int blockCols = 0, blockRows = 0;
    GDALGetBlockSize(band, &blockCols, &blockRows);
    const int chunk = blockRows > 0 && blockRows < rows ? blockRows : rows;
    for (int row = 0; row < rows; row += chunk) {
        const int n = row + chunk <= rows ? chunk : rows - row;
        double* dst = values->data() + static_cast<size_t>(row) * cols;
        if (GDALRasterIO(band, GF_Read, 0, row, cols, n, dst, cols, n, GDT_Float64, 0, 0) != CE_None) {
            *error = "cannot read rows " + std::to_string(row) + ".." + std::to_string(row + n - 1) + gdalReason();
            return false;
        }
        if (mask) {
            valid.resize(static_cast<size_t>(cols) * n);
            if (GDALRasterIO(mask, GF_Read, 0, row, cols, n, valid.data(), cols, n, GDT_Byte, 0, 0) != CE_None) {
                *error = "cannot read the no-data mask" + gdalReason();
                return false;
            }
            for (size_t i = 0; i < valid.size(); ++i) {
                if (valid[i] == 0) dst[i] = kNaN;
            }
        }
        if (progress) progress->update(static_cast<double>(row + n) / rows);
    }
    return true;
}

std::string srsName(OGRSpatialReferenceH srs) {
    const char* name = OSRGetName(srs);
    return name && *name ? name : "(unnamed)";
}

}  // namespace

bool readDem(const std::string& path, int bandIndex, Progress* progress, HeightGrid* out, DemInfo* info,
             std::string* error) {
    initGdal();
    lastGdalMessage().clear();
    const std::string who = path + ": ";
    VSIStatBufL st;
    if (VSIStatL(path.c_str(), &st) != 0) {
        *error = who + "no such file";
        return false;
    }
    // A folder may be a raster too (an ESRI grid): GDAL decides below.
    Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) {
        *error = who + "not a raster GDAL can read" + gdalReason();
        return false;
    }
    const int bands = GDALGetRasterCount(ds.get());
    if (bands < 1) {
        *error = who + "has no raster band";
        return false;
    }
    if (bandIndex < 1 || bandIndex > bands) {
        *error = who + "has no band " + std::to_string(bandIndex) + " (it has " + std::to_string(bands) + ")";
        return false;
    }
    OGRSpatialReferenceH srs = GDALGetSpatialRef(ds.get());
    if (!srs) {
        *error = who + "has no coordinate system: GDAL cannot tell where on the body it lies";
        return false;
    }
    if (!OSRIsGeographic(srs) && !OSRIsProjected(srs)) {
        *error = who + "its coordinate system (" + srsName(srs) + ") is neither geographic nor projected";
        return false;
    }
    double gt[6];
    if (GDALGetGeoTransform(ds.get(), gt) != CE_None) {
        *error = who + "has a coordinate system but no grid position (geotransform)";
        return false;
    }

    GDALRasterBandH srcBand = GDALGetRasterBand(ds.get(), bandIndex);
    DemInfo di;
    di.driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds.get()));
    di.crs = srsName(srs);
    di.sourceCols = GDALGetRasterXSize(ds.get());
    di.sourceRows = GDALGetRasterYSize(ds.get());
    int has = 0;
    di.scale = GDALGetRasterScale(srcBand, &has);
    if (!has) di.scale = 1.0;
    di.offset = GDALGetRasterOffset(srcBand, &has);
    if (!has) di.offset = 0.0;
    if (!std::isfinite(di.scale) || !std::isfinite(di.offset) || di.scale == 0.0) {
        *error = who + "band " + std::to_string(bandIndex) + " has an unusable scale or offset";
        return false;
    }
    const char* unit = GDALGetRasterUnitType(srcBand);
    di.unit = unit ? unit : "";
    if (!unitFactor(unit, &di.unitToMetres)) {
        *error = who + "heights are in '" + di.unit + "', which is not a unit of length this tool knows";
        return false;
    }
    OGRErr err = OGRERR_NONE;
    di.semiMajor = OSRGetSemiMajor(srs, &err);

    Srs geog(OSRCloneGeogCS(srs));
    if (!geog) {
        *error = who + "has no geographic coordinate system under " + di.crs + gdalReason();
        return false;
    }
    OSRSetAxisMappingStrategy(geog.get(), OAMS_TRADITIONAL_GIS_ORDER);
    di.geographic = srsName(geog.get());

    const bool northUp = gt[2] == 0.0 && gt[4] == 0.0 && gt[1] != 0.0 && gt[5] != 0.0;
    Dataset warped;
    GDALDatasetH grid = ds.get();
    int band = bandIndex;
    double gridGt[6];
    std::memcpy(gridGt, gt, sizeof gt);
    double degreesPerUnit = 1.0;
    if (OSRIsGeographic(srs) && northUp) {
        degreesPerUnit = OSRGetAngularUnits(srs, nullptr) * 180.0 / kPi;
    } else {
        // Onto latitude/longitude of the same datum: each post takes the
        // bilinear value of the source at its own place, with the exact
        // transformation at every post rather than GDAL's approximation, and
        // without the warper widening its kernel where the new grid is
        // coarser (that would average, not sample).
        char* wkt = nullptr;
        const char* wktOptions[] = {"FORMAT=WKT2_2018", nullptr};
        if (OSRExportToWktEx(geog.get(), &wkt, wktOptions) != OGRERR_NONE || !wkt) {
            CPLFree(wkt);
            *error = who + "cannot describe its geographic coordinate system" + gdalReason();
            return false;
        }
        std::string bandText = std::to_string(bandIndex);
        Dataset only;
        GDALDatasetH src = ds.get();
        if (bands > 1) {
            // The warper takes every band; hand it only the one asked for.
            char** topts = nullptr;
            topts = CSLAddString(topts, "-of");
            topts = CSLAddString(topts, "VRT");
            topts = CSLAddString(topts, "-b");
            topts = CSLAddString(topts, bandText.c_str());
            GDALTranslateOptions* to = GDALTranslateOptionsNew(topts, nullptr);
            CSLDestroy(topts);
            only.reset(GDALTranslate("", ds.get(), to, nullptr));
            GDALTranslateOptionsFree(to);
            if (!only) {
                CPLFree(wkt);
                *error = who + "cannot take band " + bandText + " apart" + gdalReason();
                return false;
            }
            src = only.get();
        }
        char** wopts = nullptr;
        const char* words[] = {"-of", "MEM", "-t_srs", wkt, "-r", "bilinear", "-ot", "Float64", "-dstnodata", "nan",
                               "-et", "0", "-wo", "XSCALE=1", "-wo", "YSCALE=1"};
        for (const char* w : words) wopts = CSLAddString(wopts, w);
        CPLFree(wkt);
        GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(wopts, nullptr);
        CSLDestroy(wopts);
        if (progress) {
            progress->begin("resampling " + path + " to latitude/longitude");
            GDALWarpAppOptionsSetProgress(wo, Progress::gdalCallback, progress);
        }
        int usageError = 0;
        GDALDatasetH sources[] = {src};
        warped.reset(GDALWarp("", nullptr, 1, sources, wo, &usageError));
        GDALWarpAppOptionsFree(wo);
        if (progress) progress->done();
        if (!warped) {
            *error = who + "cannot be resampled to latitude/longitude" + gdalReason();
            return false;
        }
        grid = warped.get();
        band = 1;
        if (GDALGetGeoTransform(grid, gridGt) != CE_None) {
            *error = who + "the resampled grid has no position" + gdalReason();
            return false;
        }
        di.resampled = true;
    }

    const int cols = GDALGetRasterXSize(grid), rows = GDALGetRasterYSize(grid);
    std::vector<double> raw;
    if (progress) progress->begin("reading " + path);
    const bool ok = readBand(GDALGetRasterBand(grid, band), cols, rows, progress, &raw, error);
    if (progress) progress->done();
    if (!ok) {
        *error = who + *error;
        return false;
    }

    // Posts at pixel centres; rows north to south, columns west to east.
    const double stepX = gridGt[1] * degreesPerUnit, stepY = gridGt[5] * degreesPerUnit;
    const double x0 = (gridGt[0] + 0.5 * gridGt[1]) * degreesPerUnit;
    const double y0 = (gridGt[3] + 0.5 * gridGt[5]) * degreesPerUnit;
    HeightGrid g;
    g.cols = cols;
    g.rows = rows;
    g.stepLng = std::fabs(stepX);
    g.stepLat = std::fabs(stepY);
    g.west = stepX > 0 ? x0 : x0 + (cols - 1) * stepX;
    g.north = stepY < 0 ? y0 : y0 + (rows - 1) * stepY;
    const double south = g.north - (rows - 1) * g.stepLat;
    if (!(g.north <= 90.0 + 1e-9) || !(south >= -90.0 - 1e-9) || !std::isfinite(g.west) ||
        !(g.stepLng * (cols - 1) <= 360.0 + 1e-9)) {
        *error = who + "its grid does not fit on the globe (latitudes beyond 90 degrees or more than a turn of "
                       "longitude): is the coordinate system right?";
        return false;
    }
    g.heights.resize(raw.size());
    const double scale = di.scale * di.unitToMetres, offset = di.offset * di.unitToMetres;
    for (int r = 0; r < rows; ++r) {
        const int sr = stepY < 0 ? r : rows - 1 - r;
        for (int c = 0; c < cols; ++c) {
            const int sc = stepX > 0 ? c : cols - 1 - c;
            const double v = raw[static_cast<size_t>(sr) * cols + sc];
            g.at(r, c) = std::isfinite(v) ? v * scale + offset : kNaN;
        }
    }
    *out = std::move(g);
    if (info) *info = di;
    return true;
}
