#include "dem_reader.h"

#include <algorithm>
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

#include "quarrix/math_constants.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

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

std::string srsName(OGRSpatialReferenceH srs) {
    const char* name = OSRGetName(srs);
    return name && *name ? name : "(unnamed)";
}

}  // namespace

struct DemSource::Impl {
    std::string path;
    Dataset ds, only, warped;
    GDALRasterBandH band = nullptr;
    GDALRasterBandH mask = nullptr;  // null: every pixel has data
    int cols = 0, rows = 0;          // of the dataset read, the grid's too
    bool flipX = false, flipY = false;
    double scale = 1.0, offset = 0.0;  // metres per stored unit, metres
    HeightGrid grid;
    DemInfo info;
    std::vector<double> raw;
    std::vector<unsigned char> valid;
};

DemSource::DemSource() : impl_(new Impl) {}
DemSource::~DemSource() = default;

const HeightGrid& DemSource::grid() const { return impl_->grid; }
const DemInfo& DemSource::info() const { return impl_->info; }

bool DemSource::open(const std::string& path, int bandIndex, std::string* error) {
    initGdal();
    lastGdalMessage().clear();
    impl_.reset(new Impl);
    Impl& m = *impl_;
    m.path = path;
    const std::string who = path + ": ";
    VSIStatBufL st;
    if (VSIStatL(path.c_str(), &st) != 0) {
        *error = who + "no such file";
        return false;
    }
    // A folder may be a raster too (an ESRI grid): GDAL decides below.
    m.ds.reset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!m.ds) {
        *error = who + "not a raster GDAL can read" + gdalReason();
        return false;
    }
    GDALDatasetH ds = m.ds.get();
    const int bands = GDALGetRasterCount(ds);
    if (bands < 1) {
        *error = who + "has no raster band";
        return false;
    }
    if (bandIndex < 1 || bandIndex > bands) {
        *error = who + "has no band " + std::to_string(bandIndex) + " (it has " + std::to_string(bands) + ")";
        return false;
    }
    OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
    if (!srs) {
        *error = who + "has no coordinate system: GDAL cannot tell where on the body it lies";
        return false;
    }
    if (!OSRIsGeographic(srs) && !OSRIsProjected(srs)) {
        *error = who + "its coordinate system (" + srsName(srs) + ") is neither geographic nor projected";
        return false;
    }
    double gt[6];
    if (GDALGetGeoTransform(ds, gt) != CE_None) {
        *error = who + "has a coordinate system but no grid position (geotransform)";
        return false;
    }

    GDALRasterBandH srcBand = GDALGetRasterBand(ds, bandIndex);
    DemInfo& di = m.info;
    di.driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
    di.crs = srsName(srs);
    di.sourceCols = GDALGetRasterXSize(ds);
    di.sourceRows = GDALGetRasterYSize(ds);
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
    GDALDatasetH grid = ds;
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
        // coarser (that would average, not sample). The warped dataset is a
        // virtual one: windows of it are warped as they are read, so a large
        // source is never held whole.
        char* wkt = nullptr;
        const char* wktOptions[] = {"FORMAT=WKT2_2018", nullptr};
        if (OSRExportToWktEx(geog.get(), &wkt, wktOptions) != OGRERR_NONE || !wkt) {
            CPLFree(wkt);
            *error = who + "cannot describe its geographic coordinate system" + gdalReason();
            return false;
        }
        std::string bandText = std::to_string(bandIndex);
        GDALDatasetH src = ds;
        if (bands > 1) {
            // The warper takes every band; hand it only the one asked for.
            char** topts = nullptr;
            topts = CSLAddString(topts, "-of");
            topts = CSLAddString(topts, "VRT");
            topts = CSLAddString(topts, "-b");
            topts = CSLAddString(topts, bandText.c_str());
            GDALTranslateOptions* to = GDALTranslateOptionsNew(topts, nullptr);
            CSLDestroy(topts);
            m.only.reset(GDALTranslate("", ds, to, nullptr));
            GDALTranslateOptionsFree(to);
            if (!m.only) {
                CPLFree(wkt);
                *error = who + "cannot take band " + bandText + " apart" + gdalReason();
                return false;
            }
            src = m.only.get();
        }
        char** wopts = nullptr;
        const char* words[] = {"-of", "VRT", "-t_srs", wkt, "-r", "bilinear", "-ot", "Float64", "-dstnodata", "nan",
                               "-et", "0", "-wo", "XSCALE=1", "-wo", "YSCALE=1"};
        for (const char* w : words) wopts = CSLAddString(wopts, w);
        CPLFree(wkt);
        GDALWarpAppOptions* wo = GDALWarpAppOptionsNew(wopts, nullptr);
        CSLDestroy(wopts);
        int usageError = 0;
        GDALDatasetH sources[] = {src};
        m.warped.reset(GDALWarp("", nullptr, 1, sources, wo, &usageError));
        GDALWarpAppOptionsFree(wo);
        if (!m.warped) {
            *error = who + "cannot be resampled to latitude/longitude" + gdalReason();
            return false;
        }
        grid = m.warped.get();
        band = 1;
        if (GDALGetGeoTransform(grid, gridGt) != CE_None) {
            *error = who + "the resampled grid has no position" + gdalReason();
            return false;
        }
        di.resampled = true;
    }

    m.cols = GDALGetRasterXSize(grid);
    m.rows = GDALGetRasterYSize(grid);
    m.band = GDALGetRasterBand(grid, band);
    // The band's mask covers its no-data value, a per-dataset mask and alpha.
    m.mask = (GDALGetMaskFlags(m.band) & GMF_ALL_VALID) ? nullptr : GDALGetMaskBand(m.band);

    // Posts at pixel centres; rows north to south, columns west to east.
    const double stepX = gridGt[1] * degreesPerUnit, stepY = gridGt[5] * degreesPerUnit;
    const double x0 = (gridGt[0] + 0.5 * gridGt[1]) * degreesPerUnit;
    const double y0 = (gridGt[3] + 0.5 * gridGt[5]) * degreesPerUnit;
    HeightGrid& g = m.grid;
    g.cols = m.cols;
    g.rows = m.rows;
    g.stepLng = std::fabs(stepX);
    g.stepLat = std::fabs(stepY);
    g.west = stepX > 0 ? x0 : x0 + (m.cols - 1) * stepX;
    g.north = stepY < 0 ? y0 : y0 + (m.rows - 1) * stepY;
    m.flipX = stepX < 0;
    m.flipY = stepY > 0;
    const double south = g.north - (m.rows - 1) * g.stepLat;
    if (!(g.north <= 90.0 + 1e-9) || !(south >= -90.0 - 1e-9) || !std::isfinite(g.west) ||
        !(g.stepLng * (m.cols - 1) <= 360.0 + 1e-9)) {
        *error = who + "its grid does not fit on the globe (latitudes beyond 90 degrees or more than a turn of "
                       "longitude): is the coordinate system right?";
        return false;
    }
    m.scale = di.scale * di.unitToMetres;
    m.offset = di.offset * di.unitToMetres;
    return true;
}

bool DemSource::readWindow(int row0, int col0, int rows, int cols, double* out, std::string* error) {
    Impl& m = *impl_;
    if (!m.band || row0 < 0 || col0 < 0 || rows < 1 || cols < 1 || row0 + rows > m.rows || col0 + cols > m.cols) {
        *error = m.path + ": no such window of the grid";
        return false;
    }
    // The same window in the dataset's own rows and columns.
    const int srcRow = m.flipY ? m.rows - row0 - rows : row0;
    const int srcCol = m.flipX ? m.cols - col0 - cols : col0;
    const size_t n = static_cast<size_t>(rows) * cols;
    m.raw.resize(n);
    if (GDALRasterIO(m.band, GF_Read, srcCol, srcRow, cols, rows, m.raw.data(), cols, rows, GDT_Float64, 0, 0) !=
        CE_None) {
        *error = m.path + ": cannot read rows " + std::to_string(srcRow) + ".." + std::to_string(srcRow + rows - 1) +
                 gdalReason();
        return false;
    }
    if (m.mask) {
        m.valid.resize(n);
        if (GDALRasterIO(m.mask, GF_Read, srcCol, srcRow, cols, rows, m.valid.data(), cols, rows, GDT_Byte, 0, 0) !=
            CE_None) {
            *error = m.path + ": cannot read the no-data mask" + gdalReason();
            return false;
        }
    }
    for (int r = 0; r < rows; ++r) {
        const int sr = m.flipY ? rows - 1 - r : r;
        for (int c = 0; c < cols; ++c) {
            const size_t at = static_cast<size_t>(sr) * cols + (m.flipX ? cols - 1 - c : c);
            const double v = m.raw[at];
            const bool has = std::isfinite(v) && (!m.mask || m.valid[at] != 0);
            out[static_cast<size_t>(r) * cols + c] = has ? v * m.scale + m.offset : kNaN;
        }
    }
    return true;
}

bool readDem(const std::string& path, int bandIndex, Progress* progress, HeightGrid* out, DemInfo* info,
             std::string* error) {
    DemSource source;
    if (!source.open(path, bandIndex, error)) return false;
    HeightGrid g = source.grid();
    g.heights.assign(static_cast<size_t>(g.rows) * g.cols, kNaN);
    if (progress) progress->begin((source.info().resampled ? "resampling " : "reading ") + path);
    const int chunk = 256;
    for (int row = 0; row < g.rows; row += chunk) {
        const int n = std::min(chunk, g.rows - row);
        if (!source.readWindow(row, 0, n, g.cols, &g.heights[static_cast<size_t>(row) * g.cols], error)) {
            if (progress) progress->done();
            return false;
        }
        if (progress) progress->update(static_cast<double>(row + n) / g.rows);
    }
    if (progress) progress->done();
    *out = std::move(g);
    if (info) *info = source.info();
    return true;
}
