#include "dem_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <limits>
#include <memory>
#include <vector>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "quarrix/math_constants.h"
#include "whole_grid.h"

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
    GDALSetCacheMax64(kGdalCacheBytes);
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

struct TransformDestroyer {
    void operator()(void* ct) const {
        if (ct) OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(ct));
    }
};
typedef std::unique_ptr<void, TransformDestroyer> Transform;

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

// Index positions within this many pixels or posts of a whole number count
// as on it: places come from decimal text, sums of steps and round trips
// through a coordinate transformation.
const double kOnPixel = 1e-6;

// A resampled window reads at most this many source pixels at once; a
// larger one (around a pole, a window of posts spans much of the source) is
// split.
const double kSourceWindowPixels = 4.0 * 1024 * 1024;

double snap(double f) {
    const double r = std::round(f);
    return std::fabs(f - r) < kOnPixel ? r : f;
}

// Great-circle angle between two places, radians.
double angleBetween(double lat1, double lng1, double lat2, double lng2) {
    const double d2r = kPi / 180.0;
    const double sLat = std::sin((lat2 - lat1) * d2r / 2), sLng = std::sin((lng2 - lng1) * d2r / 2);
    const double h = sLat * sLat + std::cos(lat1 * d2r) * std::cos(lat2 * d2r) * sLng * sLng;
    return 2.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// One input, opened and checked.
struct Input {
    DemInfo info;
    int band = 1;
    int cols = 0, rows = 0;
    bool lattice = false;  // a north-up geographic grid: its pixels are posts
    bool flipX = false, flipY = false;
    double gt[6] = {0, 1, 0, 0, 0, 1}, inv[6] = {0, 1, 0, 0, 0, 1};
    double degPerUnit = 1.0;     // of its geographic coordinate system's angles
    double primeMeridian = 0.0;  // degrees east of Greenwich
    double centre = 0.0;         // longitude of its middle, in its own units
    double scale = 1.0, offset = 0.0;  // stored value to metres
    int blockX = 256, blockY = 256;
    std::string type;
    bool ownAlpha = false;  // an alpha band that GDAL's mask of the band leaves out
    Dataset ds;
    Srs srs, geog;
};

// Lat/lng in Greenwich degrees to the input's geographic coordinates, the
// longitude within half a turn of its middle.
void toNative(const Input& in, double lat, double lng, double* x, double* y) {
    const double turn = 360.0 / in.degPerUnit;
    const double v = (lng - in.primeMeridian) / in.degPerUnit;
    *x = in.centre + std::remainder(v - in.centre, turn);
    *y = lat / in.degPerUnit;
}

// Source pixel place (pixel units, 0 the west/north edge) to Greenwich
// degrees; false where the transformation has no answer.
bool pixelToLatLng(const Input& in, OGRCoordinateTransformationH toGeog, double px, double py, double* lat,
                   double* lng) {
    double x = in.gt[0] + px * in.gt[1] + py * in.gt[2];
    double y = in.gt[3] + px * in.gt[4] + py * in.gt[5];
    double z = 0.0;
    if (!OCTTransform(toGeog, 1, &x, &y, &z) || !std::isfinite(x) || !std::isfinite(y)) return false;
    *lng = x * in.degPerUnit + in.primeMeridian;
    *lat = y * in.degPerUnit;
    return std::fabs(*lat) <= 90.0 + 1e-9;
}

// Whether the source's pixel centres surround the pole (lat +90 or -90).
bool coversPole(const Input& in, OGRCoordinateTransformationH toSource, double sign) {
    double x = 0.0, y = sign * 90.0 / in.degPerUnit, z = 0.0;
    if (!OCTTransform(toSource, 1, &x, &y, &z) || !std::isfinite(x) || !std::isfinite(y)) return false;
    const double px = in.inv[0] + x * in.inv[1] + y * in.inv[2];
    const double py = in.inv[3] + x * in.inv[4] + y * in.inv[5];
    return px >= 0.5 && px <= in.cols - 0.5 && py >= 0.5 && py <= in.rows - 0.5;
}

std::string figure(double v) {
    std::ostringstream s;
    s.precision(4);
    s << v;
    return s.str();
}

// The latitude/longitude grid a resampled input goes onto: spacing that of
// its pixels where they are finest (on the ground), the extent of its pixel
// centres, a pole it covers reached by a row of posts and gone round.
bool chooseGrid(Input& in, OGRCoordinateTransformationH toGeog, OGRCoordinateTransformationH toSource,
                std::string* error) {
    const std::string who = in.info.path + ": ";
    // Places over the pixel centres: dense along the edges, where the
    // extremes of latitude and longitude mostly lie, coarser inside.
    struct Place {
        double px, py;
    };
    std::vector<Place> places;
    const int edge = 256, inside = 32;
    const double x0 = 0.5, x1 = in.cols - 0.5, y0 = 0.5, y1 = in.rows - 0.5;
    for (int i = 0; i <= edge; ++i) {
        const double fx = x0 + (x1 - x0) * i / edge, fy = y0 + (y1 - y0) * i / edge;
        places.push_back({fx, y0});
        places.push_back({fx, y1});
        places.push_back({x0, fy});
        places.push_back({x1, fy});
    }
    for (int j = 0; j <= inside; ++j) {
        for (int i = 0; i <= inside; ++i) places.push_back({x0 + (x1 - x0) * i / inside, y0 + (y1 - y0) * j / inside});
    }
    double midLat, midLng;
    if (!pixelToLatLng(in, toGeog, in.cols / 2.0, in.rows / 2.0, &midLat, &midLng)) {
        *error = who + "GDAL cannot place the middle of its grid on the body" + gdalReason();
        return false;
    }
    in.centre = (midLng - in.primeMeridian) / in.degPerUnit;
    double north = -90.0, south = 90.0, west = 1e300, east = -1e300;
    double finest = 1e300;  // radians: the smallest pixel's size
    int placed = 0;
    for (const Place& p : places) {
        double lat, lng;
        if (!pixelToLatLng(in, toGeog, p.px, p.py, &lat, &lng)) continue;
        lng = midLng + std::remainder(lng - midLng, 360.0);
        ++placed;
        north = std::max(north, lat);
        south = std::min(south, lat);
        west = std::min(west, lng);
        east = std::max(east, lng);
        const double nx = p.px + 1.0 <= x1 ? p.px + 1.0 : p.px - 1.0;
        const double ny = p.py + 1.0 <= y1 ? p.py + 1.0 : p.py - 1.0;
        // A pixel's size is its longer side: one squeezed to nothing across
        // (an equirectangular grid near its poles) needs posts no closer
        // than its length.
        double lat2, lng2, size = 0.0;
        if (in.cols > 1 && pixelToLatLng(in, toGeog, nx, p.py, &lat2, &lng2)) {
            size = std::max(size, angleBetween(lat, lng, lat2, lng2));
        }
        if (in.rows > 1 && pixelToLatLng(in, toGeog, p.px, ny, &lat2, &lng2)) {
            size = std::max(size, angleBetween(lat, lng, lat2, lng2));
        }
        if (size > 0.0) finest = std::min(finest, size);
    }
    if (placed == 0 || !(finest < 1e300)) {
        *error = who + "GDAL cannot place its pixels on the body" + gdalReason();
        return false;
    }
    const bool northPole = coversPole(in, toSource, 1.0), southPole = coversPole(in, toSource, -1.0);
    if (northPole) north = 90.0;
    if (southPole) south = -90.0;
    const bool round = northPole || southPole || east - west >= 360.0;
    const double equatorward = south <= 0.0 && north >= 0.0 ? 0.0 : std::min(std::fabs(south), std::fabs(north));
    double stepLat = finest * 180.0 / kPi;
    double stepLng = stepLat / std::max(1e-9, std::cos(equatorward * kPi / 180.0));
    // Enough posts that the last row and column reach the last pixel
    // centres (the spacing is then fitted to the extent, a little finer):
    // counted short, the south and east edges would lose a strip of up to a
    // spacing of the source's data.
    auto count = [&](double* rows, double* cols) {
        *rows = std::max(1.0, std::ceil((north - south) / stepLat - kOnPixel) + 1.0);
        *cols = round ? std::ceil(360.0 / stepLng - kOnPixel) : std::ceil((east - west) / stepLng - kOnPixel) + 1.0;
        *cols = std::max(1.0, *cols);
    };
    double rows, cols;
    count(&rows, &cols);
    const double pixels = static_cast<double>(in.cols) * in.rows;
    const double cap = std::max(kResampledPostsPerPixel * pixels, 1048576.0);
    if (rows * cols > cap) {
        const double wanted = rows * cols, f = std::sqrt(wanted / cap);
        const double fineMetres = finest * in.info.semiMajor;
        stepLat *= f;
        stepLng *= f;
        count(&rows, &cols);
        in.info.note = who + "at its pixels' finest spacing (" + figure(fineMetres) +
                       " m) the latitude/longitude grid would have " + figure(wanted) + " posts, " +
                       figure(wanted / pixels) + " times its pixels; it is capped at " + figure(cap) +
                       " posts, every " + figure(fineMetres * f) + " m of latitude";
    }
    if (rows > 2147483647.0 || cols > 2147483647.0) {
        *error = who + "its latitude/longitude grid would have " + figure(rows) + " x " + figure(cols) +
                 " posts, more than a pack holds";
        return false;
    }
    HeightGrid& g = in.info.grid;
    g.rows = static_cast<int>(rows);
    g.cols = static_cast<int>(cols);
    g.stepLat = g.rows > 1 ? (north - south) / (g.rows - 1) : stepLat;
    g.stepLng = round ? 360.0 / cols : g.cols > 1 ? (east - west) / (g.cols - 1) : stepLng;
    // A pole covered has a row of posts on it.
    g.north = southPole && !northPole ? south + (g.rows - 1) * g.stepLat : north;
    g.west = round ? -180.0 : west;
    return true;
}

// The dataset's alpha band, other than the band read; null if none.
GDALRasterBandH alphaBand(GDALDatasetH ds, int band) {
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) {
        GDALRasterBandH h = GDALGetRasterBand(ds, b);
        if (b != band && GDALGetRasterColorInterpretation(h) == GCI_AlphaBand) return h;
    }
    return nullptr;
}

bool openInput(const std::string& path, int bandIndex, Input* out, std::string* error) {
    Input& in = *out;
    in.info.path = path;
    in.band = bandIndex;
    const std::string who = path + ": ";
    VSIStatBufL st;
    if (VSIStatL(path.c_str(), &st) != 0) {
        *error = who + "no such file";
        return false;
    }
    // A folder may be a raster too (an ESRI grid): GDAL decides below.
    in.ds.reset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!in.ds) {
        *error = who + "not a raster GDAL can read" + gdalReason();
        return false;
    }
    GDALDatasetH ds = in.ds.get();
    const int bands = GDALGetRasterCount(ds);
    if (bands < 1) {
        *error = who + "has no raster band";
        return false;
    }
    if (bandIndex < 1 || bandIndex > bands) {
        *error = who + "has no band " + std::to_string(bandIndex) + " (it has " + std::to_string(bands) + ")";
        return false;
    }
    // Class codes of a land cover, or a colour channel, would pass for
    // heights: only a band of grey (or undefined) values holds them.
    GDALRasterBandH chosen = GDALGetRasterBand(ds, bandIndex);
    const GDALColorInterp colour = GDALGetRasterColorInterpretation(chosen);
    if ((colour != GCI_GrayIndex && colour != GCI_Undefined) || GDALGetRasterColorTable(chosen)) {
        *error = who + "band " + std::to_string(bandIndex) + " holds colours, not heights (" +
                 (colour != GCI_GrayIndex && colour != GCI_Undefined
                      ? std::string("its colour interpretation is ") + GDALGetColorInterpretationName(colour)
                      : std::string("it has a colour table")) +
                 "): a DEM's heights are in a band of grey or undefined colour interpretation";
        return false;
    }
    OGRSpatialReferenceH dsSrs = GDALGetSpatialRef(ds);
    if (!dsSrs) {
        *error = who + "has no coordinate system: GDAL cannot tell where on the body it lies";
        return false;
    }
    if (!OSRIsGeographic(dsSrs) && !OSRIsProjected(dsSrs)) {
        *error = who + "its coordinate system (" + srsName(dsSrs) + ") is neither geographic nor projected";
        return false;
    }
    if (GDALGetGeoTransform(ds, in.gt) != CE_None) {
        *error = who + "has a coordinate system but no grid position (geotransform)";
        return false;
    }
    if (!GDALInvGeoTransform(in.gt, in.inv)) {
        *error = who + "its grid position (geotransform) cannot be inverted";
        return false;
    }
    in.srs.reset(OSRClone(dsSrs));
    OSRSetAxisMappingStrategy(in.srs.get(), OAMS_TRADITIONAL_GIS_ORDER);

    GDALRasterBandH band = GDALGetRasterBand(ds, bandIndex);
    DemInfo& di = in.info;
    di.driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds));
    di.crs = srsName(dsSrs);
    in.cols = di.sourceCols = GDALGetRasterXSize(ds);
    in.rows = di.sourceRows = GDALGetRasterYSize(ds);
    GDALGetBlockSize(band, &in.blockX, &in.blockY);
    in.ownAlpha = !(GDALGetMaskFlags(band) & GMF_ALPHA) && alphaBand(ds, bandIndex) != nullptr;
    in.type = GDALGetDataTypeName(GDALGetRasterDataType(band));
    int has = 0;
    di.scale = GDALGetRasterScale(band, &has);
    if (!has) di.scale = 1.0;
    di.offset = GDALGetRasterOffset(band, &has);
    if (!has) di.offset = 0.0;
    if (!std::isfinite(di.scale) || !std::isfinite(di.offset) || di.scale == 0.0) {
        *error = who + "band " + std::to_string(bandIndex) + " has an unusable scale or offset";
        return false;
    }
    const char* unit = GDALGetRasterUnitType(band);
    di.unit = unit ? unit : "";
    if (!unitFactor(unit, &di.unitToMetres)) {
        *error = who + "heights are in '" + di.unit + "', which is not a unit of length this tool knows";
        return false;
    }
    in.scale = di.scale * di.unitToMetres;
    in.offset = di.offset * di.unitToMetres;
    OGRErr err = OGRERR_NONE;
    di.semiMajor = OSRGetSemiMajor(dsSrs, &err);
    const double semiMinor = OSRGetSemiMinor(dsSrs, &err);
    di.meanRadius = semiMinor > 0.0 ? (2.0 * di.semiMajor + semiMinor) / 3.0 : di.semiMajor;
    di.flattening = semiMinor > 0.0 && di.semiMajor > 0.0 ? (di.semiMajor - semiMinor) / di.semiMajor : 0.0;

    in.geog.reset(OSRCloneGeogCS(dsSrs));
    if (!in.geog) {
        *error = who + "has no geographic coordinate system under " + di.crs + gdalReason();
        return false;
    }
    OSRSetAxisMappingStrategy(in.geog.get(), OAMS_TRADITIONAL_GIS_ORDER);
    di.geographic = srsName(in.geog.get());
    // Its angles may be grads and count from Paris: the grid is in degrees
    // from Greenwich.
    in.degPerUnit = OSRGetAngularUnits(in.geog.get(), nullptr) * 180.0 / kPi;
    in.primeMeridian = OSRGetPrimeMeridian(in.geog.get(), nullptr);
    if (!(in.degPerUnit > 0.0) || !std::isfinite(in.primeMeridian)) {
        *error = who + "its geographic coordinate system has an unusable angle unit or prime meridian";
        return false;
    }

    const bool northUp = in.gt[2] == 0.0 && in.gt[4] == 0.0 && in.gt[1] != 0.0 && in.gt[5] != 0.0;
    in.lattice = OSRIsGeographic(dsSrs) && northUp;
    if (in.lattice) {
        // Posts at pixel centres; rows north to south, columns west to east.
        const double stepX = in.gt[1] * in.degPerUnit, stepY = in.gt[5] * in.degPerUnit;
        const double px0 = (in.gt[0] + 0.5 * in.gt[1]) * in.degPerUnit + in.primeMeridian;
        const double py0 = (in.gt[3] + 0.5 * in.gt[5]) * in.degPerUnit;
        HeightGrid& g = di.grid;
        g.cols = in.cols;
        g.rows = in.rows;
        g.stepLng = std::fabs(stepX);
        g.stepLat = std::fabs(stepY);
        g.west = stepX > 0 ? px0 : px0 + (in.cols - 1) * stepX;
        g.north = stepY < 0 ? py0 : py0 + (in.rows - 1) * stepY;
        in.flipX = stepX < 0;
        in.flipY = stepY > 0;
        std::vector<std::string> notes;
        takeAsWhole(&g, who, &notes);
        for (const std::string& n : notes) di.note += (di.note.empty() ? "" : "\n") + n;
        const double south = g.north - (g.rows - 1) * g.stepLat;
        if (!(g.north <= 90.0 + 1e-9) || !(south >= -90.0 - 1e-9) || !std::isfinite(g.west) ||
            !(g.stepLng * (g.cols - 1) <= 360.0 + 1e-9)) {
            *error = who + "its grid does not fit on the globe (latitudes beyond 90 degrees or more than a turn of "
                           "longitude): is the coordinate system right?";
            return false;
        }
        in.centre = (g.west + 0.5 * (in.cols - 1) * g.stepLng - in.primeMeridian) / in.degPerUnit;
        return true;
    }
    di.resampled = true;
    Transform toGeog(OCTNewCoordinateTransformation(in.srs.get(), in.geog.get()));
    Transform toSource(OCTNewCoordinateTransformation(in.geog.get(), in.srs.get()));
    if (!toGeog || !toSource) {
        *error = who + "GDAL cannot turn its coordinates into latitude and longitude" + gdalReason();
        return false;
    }
    return chooseGrid(in, static_cast<OGRCoordinateTransformationH>(toGeog.get()),
                      static_cast<OGRCoordinateTransformationH>(toSource.get()), error);
}

// Ellipsoids this close are one: WGS 84's and GRS 80's flattenings differ
// by 2e-11, another datum's ellipsoid by metres in its axis or 1e-6 and
// more in its flattening, another body's by far more.
const double kSameSemiMajor = 1e-7;   // of the axis
const double kSameFlattening = 1e-9;

bool sameEllipsoid(const DemInfo& a, const DemInfo& b) {
    return std::fabs(a.semiMajor - b.semiMajor) <= kSameSemiMajor * std::max(a.semiMajor, b.semiMajor) &&
           std::fabs(a.flattening - b.flattening) <= kSameFlattening;
}

std::string ellipsoidText(const DemInfo& d) {
    char text[160];
    if (d.flattening == 0.0) {
        std::snprintf(text, sizeof text, "a sphere of radius %.10g m", d.semiMajor);
    } else {
        std::snprintf(text, sizeof text, "an ellipsoid of semi-major axis %.10g m and flattening 1/%.12g",
                      d.semiMajor, 1.0 / d.flattening);
    }
    return text;
}

bool sameLattice(const HeightGrid& a, const HeightGrid& t) {
    auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)); };
    if (!same(a.stepLat, t.stepLat) || !same(a.stepLng, t.stepLng)) return false;
    const double r = (t.north - a.north) / t.stepLat, c = (a.west - t.west) / t.stepLng;
    return std::fabs(r - std::round(r)) < kOnPixel && std::fabs(c - std::round(c)) < kOnPixel;
}

std::string xmlText(const std::string& s) {
    char* e = CPLEscapeString(s.c_str(), -1, CPLES_XML);
    std::string out = e ? e : "";
    CPLFree(e);
    return out;
}

}  // namespace

// Something that fills a window of the grid with heights (NaN for none).
struct Layer {
    enum Kind { Pixels, Mosaic, Resampled } kind = Pixels;
    std::string path;          // for messages
    Dataset ds;                // Pixels, Resampled: the input; Mosaic: the virtual raster
    GDALRasterBandH band = nullptr;
    GDALRasterBandH mask = nullptr;  // null: every pixel has data (or NaN marks none)
    GDALRasterBandH alpha = nullptr; // an alpha band beside the mask: 0 is no data
    int cols = 0, rows = 0;    // of the dataset read
    bool flipX = false, flipY = false;
    double scale = 1.0, offset = 0.0;
    Input in;                  // Resampled: the input's place
    Transform toSource;        // Resampled: Greenwich lat/lng to the source
    std::vector<double> raw;
    std::vector<unsigned char> valid;
    std::vector<double> alphaValues;
};

struct DemSource::Impl {
    HeightGrid grid;
    std::vector<DemInfo> inputs;
    std::vector<std::unique_ptr<Layer>> layers;
    std::vector<double> layerOut;

    bool readPixels(Layer& l, int row0, int col0, int rows, int cols, double* out, std::string* error);
    bool resample(Layer& l, int row0, int col0, int rows, int cols, double* out, size_t stride, std::string* error);
};

DemSource::DemSource() : impl_(new Impl) {}
DemSource::~DemSource() = default;

const HeightGrid& DemSource::grid() const { return impl_->grid; }
const DemInfo& DemSource::info() const { return impl_->inputs.front(); }
const std::vector<DemInfo>& DemSource::inputs() const { return impl_->inputs; }

namespace {

// The band and masks read of a dataset: GDAL's mask covers the band's
// no-data value and a per-dataset mask, but an alpha band only beside bands
// of bytes; another alpha band is read beside it.
void takeBand(Layer& l, GDALDatasetH ds, int band) {
    l.cols = GDALGetRasterXSize(ds);
    l.rows = GDALGetRasterYSize(ds);
    l.band = GDALGetRasterBand(ds, band);
    const int flags = GDALGetMaskFlags(l.band);
    l.mask = (flags & GMF_ALL_VALID) ? nullptr : GDALGetMaskBand(l.band);
    l.alpha = (flags & GMF_ALPHA) ? nullptr : alphaBand(ds, band);
}

// Which pixels of the window have data by the masks, into l.valid (1: data);
// false with a message if they cannot be read.
bool readMasks(Layer& l, int x, int y, int w, int h, std::string* error) {
    const size_t n = static_cast<size_t>(w) * h;
    if (!l.mask && !l.alpha) return true;
    l.valid.assign(n, 1);
    if (l.mask && GDALRasterIO(l.mask, GF_Read, x, y, w, h, l.valid.data(), w, h, GDT_Byte, 0, 0) != CE_None) {
        *error = l.path + ": cannot read the no-data mask" + gdalReason();
        return false;
    }
    if (l.alpha) {
        l.alphaValues.resize(n);
        if (GDALRasterIO(l.alpha, GF_Read, x, y, w, h, l.alphaValues.data(), w, h, GDT_Float64, 0, 0) != CE_None) {
            *error = l.path + ": cannot read the alpha band" + gdalReason();
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!(l.alphaValues[i] > 0.0)) l.valid[i] = 0;
        }
    }
    return true;
}

// The grid over several inputs' own grids: the finest spacing, the extent
// of all, later inputs' longitudes shifted by whole turns next to the
// first's.
HeightGrid unionGrid(const std::vector<Input>& inputs, std::vector<double>* shifts) {
    size_t finest = 0;
    for (size_t i = 1; i < inputs.size(); ++i) {
        const HeightGrid& g = inputs[i].info.grid;
        const HeightGrid& f = inputs[finest].info.grid;
        if (g.stepLat * g.stepLng < f.stepLat * f.stepLng) finest = i;
    }
    const HeightGrid& ref = inputs[finest].info.grid;
    double north = -1e300, south = 1e300, west = 1e300, east = -1e300;
    shifts->assign(inputs.size(), 0.0);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const HeightGrid& g = inputs[i].info.grid;
        // The nearer turn; of two as near, the one east of the first.
        (*shifts)[i] = 360.0 * std::floor((inputs[0].info.grid.west - g.west) / 360.0 + 0.5);
        north = std::max(north, g.north);
        south = std::min(south, g.latOf(g.rows - 1));
        west = std::min(west, g.west + (*shifts)[i]);
        east = std::max(east, g.lngOf(g.cols - 1) + (*shifts)[i]);
    }
    HeightGrid out;
    const double refWest = ref.west + (*shifts)[finest];
    double above = std::ceil((north - ref.north) / ref.stepLat - kOnPixel);
    while (above > 0 && ref.north + above * ref.stepLat > 90.0 + 1e-9) --above;
    const double before = std::ceil((refWest - west) / ref.stepLng - kOnPixel);
    out.stepLat = ref.stepLat;
    out.stepLng = ref.stepLng;
    out.north = ref.north + above * ref.stepLat;
    out.west = refWest - before * ref.stepLng;
    south = std::max(south, -90.0);
    out.rows = static_cast<int>(std::floor((out.north - south) / out.stepLat + kOnPixel)) + 1;
    out.cols = static_cast<int>(std::floor((east - out.west) / out.stepLng + kOnPixel)) + 1;
    if (out.cols * out.stepLng > 360.0 + kOnPixel * out.stepLng) {
        out.cols = static_cast<int>(std::floor(360.0 / out.stepLng + kOnPixel));
    }
    return out;
}

}  // namespace

bool DemSource::open(const std::vector<std::string>& paths, int bandIndex, std::string* error) {
    initGdal();
    lastGdalMessage().clear();
    impl_.reset(new Impl);
    Impl& m = *impl_;
    if (paths.empty()) {
        *error = "no input given";
        return false;
    }
    std::vector<Input> inputs(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!openInput(paths[i], bandIndex, &inputs[i], error)) return false;
        if (i > 0 && !sameEllipsoid(inputs[i].info, inputs[0].info)) {
            *error = paths[i] + ": its coordinate system (" + inputs[i].info.geographic + ") lies on " +
                     ellipsoidText(inputs[i].info) + ", that of " + paths[0] + " (" + inputs[0].info.geographic +
                     ") on " + ellipsoidText(inputs[0].info) +
                     ": inputs of other bodies or datums cannot be put together";
            return false;
        }
        // Inputs read through the mosaic are opened by GDAL as it needs
        // them, a few at a time.
        if (paths.size() > 1 && inputs[i].lattice) inputs[i].ds.reset();
        m.inputs.push_back(inputs[i].info);
    }
    auto resampledLayer = [&](Input& in) -> bool {
        std::unique_ptr<Layer> l(new Layer);
        l->kind = Layer::Resampled;
        l->path = in.info.path;
        if (!in.ds) {
            in.ds.reset(GDALOpenEx(in.info.path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
            if (!in.ds) {
                *error = in.info.path + ": cannot be opened again" + gdalReason();
                return false;
            }
        }
        l->toSource.reset(OCTNewCoordinateTransformation(in.geog.get(), in.srs.get()));
        if (!l->toSource) {
            *error = in.info.path + ": GDAL cannot turn latitude and longitude into its coordinates" + gdalReason();
            return false;
        }
        takeBand(*l, in.ds.get(), in.band);
        l->scale = in.scale;
        l->offset = in.offset;
        l->ds = std::move(in.ds);
        l->in = std::move(in);
        m.layers.push_back(std::move(l));
        return true;
    };

    if (inputs.size() == 1) {
        Input& in = inputs[0];
        m.grid = in.info.grid;
        if (in.lattice) {
            std::unique_ptr<Layer> l(new Layer);
            l->path = in.info.path;
            takeBand(*l, in.ds.get(), in.band);
            l->flipX = in.flipX;
            l->flipY = in.flipY;
            l->scale = in.scale;
            l->offset = in.offset;
            l->ds = std::move(in.ds);
            m.layers.push_back(std::move(l));
            return true;
        }
        return resampledLayer(in);
    }

    std::vector<double> shifts;
    m.grid = unionGrid(inputs, &shifts);
    const HeightGrid& t = m.grid;
    const bool wraps = std::fabs(t.cols * t.stepLng - 360.0) < kOnPixel * t.stepLng;
    // Runs of inputs on the grid's lattice with the same scale become one
    // virtual raster of the grid's size, GDAL putting each file in its place
    // (the later over the earlier where it has data, its mask or no-data
    // value letting the earlier show through); any other input is resampled.
    size_t i = 0;
    while (i < inputs.size()) {
        auto onLattice = [&](const Input& in) {
            HeightGrid g = in.info.grid;
            g.west += shifts[&in - inputs.data()];
            return in.lattice && !in.flipX && !in.flipY && !in.ownAlpha && sameLattice(g, t);
        };
        if (!onLattice(inputs[i])) {
            if (!resampledLayer(inputs[i])) return false;
            m.inputs[i].resampled = true;
            ++i;
            continue;
        }
        std::ostringstream vrt;
        vrt.precision(17);
        vrt << "<VRTDataset rasterXSize=\"" << t.cols << "\" rasterYSize=\"" << t.rows << "\">\n"
            << "  <VRTRasterBand dataType=\"Float64\" band=\"1\">\n    <NoDataValue>nan</NoDataValue>\n";
        const double scale = inputs[i].scale, offset = inputs[i].offset;
        size_t j = i;
        for (; j < inputs.size() && onLattice(inputs[j]) && inputs[j].scale == scale && inputs[j].offset == offset;
             ++j) {
            const Input& in = inputs[j];
            const HeightGrid& g = in.info.grid;
            const long long row = std::llround((t.north - g.north) / t.stepLat);
            const long long col = std::llround((g.west + shifts[j] - t.west) / t.stepLng);
            std::vector<long long> cols{col};
            if (wraps && col + g.cols > t.cols) cols.push_back(col - t.cols);
            if (wraps && col < 0) cols.push_back(col + t.cols);
            std::error_code ec;
            const std::string file = std::filesystem::absolute(in.info.path, ec).string();
            // The grid's own columns of the source: a repeated last column
            // is left out.
            for (long long c : cols) {
                vrt << "    <ComplexSource>\n"
                    << "      <SourceFilename relativeToVRT=\"0\">" << xmlText(ec ? in.info.path : file)
                    << "</SourceFilename>\n"
                    << "      <SourceBand>" << in.band << "</SourceBand>\n"
                    << "      <SourceProperties RasterXSize=\"" << in.cols << "\" RasterYSize=\"" << in.rows
                    << "\" DataType=\"" << in.type << "\" BlockXSize=\"" << in.blockX << "\" BlockYSize=\""
                    << in.blockY << "\"/>\n"
                    << "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << g.cols << "\" ySize=\"" << g.rows
                    << "\"/>\n"
                    << "      <DstRect xOff=\"" << c << "\" yOff=\"" << row << "\" xSize=\"" << g.cols
                    << "\" ySize=\"" << g.rows << "\"/>\n"
                    << "      <UseMaskBand>true</UseMaskBand>\n"
                    << "    </ComplexSource>\n";
            }
        }
        vrt << "  </VRTRasterBand>\n</VRTDataset>\n";
        std::unique_ptr<Layer> l(new Layer);
        l->kind = Layer::Mosaic;
        l->path = inputs[i].info.path + (j - i > 1 ? " and the " + std::to_string(j - i - 1) + " inputs after it" : "");
        l->ds.reset(GDALOpen(vrt.str().c_str(), GA_ReadOnly));
        if (!l->ds) {
            *error = l->path + ": GDAL cannot mosaic them" + gdalReason();
            return false;
        }
        l->cols = t.cols;
        l->rows = t.rows;
        l->band = GDALGetRasterBand(l->ds.get(), 1);
        l->mask = nullptr;  // NaN where no input has data
        l->scale = scale;
        l->offset = offset;
        m.layers.push_back(std::move(l));
        i = j;
    }
    return true;
}

bool DemSource::Impl::readPixels(Layer& l, int row0, int col0, int rows, int cols, double* out,
                                 std::string* error) {
    // The same window in the dataset's own rows and columns.
    const int srcRow = l.flipY ? l.rows - row0 - rows : row0;
    const int srcCol = l.flipX ? l.cols - col0 - cols : col0;
    const size_t n = static_cast<size_t>(rows) * cols;
    l.raw.resize(n);
    if (GDALRasterIO(l.band, GF_Read, srcCol, srcRow, cols, rows, l.raw.data(), cols, rows, GDT_Float64, 0, 0) !=
        CE_None) {
        *error = l.path + ": cannot read rows " + std::to_string(srcRow) + ".." + std::to_string(srcRow + rows - 1) +
                 gdalReason();
        return false;
    }
    if (!readMasks(l, srcCol, srcRow, cols, rows, error)) return false;
    const bool masked = l.mask || l.alpha;
    for (int r = 0; r < rows; ++r) {
        const int sr = l.flipY ? rows - 1 - r : r;
        for (int c = 0; c < cols; ++c) {
            const size_t at = static_cast<size_t>(sr) * cols + (l.flipX ? cols - 1 - c : c);
            const double v = l.raw[at];
            const bool has = std::isfinite(v) && (!masked || l.valid[at] != 0);
            out[static_cast<size_t>(r) * cols + c] = has ? v * l.scale + l.offset : kNaN;
        }
    }
    return true;
}

bool DemSource::Impl::resample(Layer& l, int row0, int col0, int rows, int cols, double* out, size_t stride,
                               std::string* error) {
    const Input& in = l.in;
    const size_t n = static_cast<size_t>(rows) * cols;
    std::vector<double> x(n), y(n);
    std::vector<int> ok(n);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t k = static_cast<size_t>(r) * cols + c;
            toNative(in, grid.latOf(row0 + r), grid.lngOf(col0 + c), &x[k], &y[k]);
        }
    }
    OCTTransformEx(static_cast<OGRCoordinateTransformationH>(l.toSource.get()), static_cast<int>(n), x.data(),
                   y.data(), nullptr, ok.data());
    lastGdalMessage().clear();  // places off the projection are no data, not a failure
    // Pixel places, 0 at the centre of pixel 0; the source window they need.
    long long c0 = l.cols, c1 = -1, r0 = l.rows, r1 = -1;
    for (size_t k = 0; k < n; ++k) {
        if (!ok[k] || !std::isfinite(x[k]) || !std::isfinite(y[k])) {
            ok[k] = 0;
            continue;
        }
        const double px = snap(in.inv[0] + x[k] * in.inv[1] + y[k] * in.inv[2] - 0.5);
        const double py = snap(in.inv[3] + x[k] * in.inv[4] + y[k] * in.inv[5] - 0.5);
        x[k] = px;
        y[k] = py;
        const double lastX = l.cols - 1, lastY = l.rows - 1;
        if (!(px >= 0.0 && px <= lastX && py >= 0.0 && py <= lastY)) {
            ok[k] = 0;
            continue;
        }
        const long long fx = static_cast<long long>(std::floor(px)), fy = static_cast<long long>(std::floor(py));
        c0 = std::min(c0, fx);
        r0 = std::min(r0, fy);
        c1 = std::max(c1, std::min<long long>(fx + 1, l.cols - 1));
        r1 = std::max(r1, std::min<long long>(fy + 1, l.rows - 1));
    }
    if (c1 < c0 || r1 < r0) {
        for (int r = 0; r < rows; ++r) std::fill(out + r * stride, out + r * stride + cols, kNaN);
        return true;
    }
    const long long w = c1 - c0 + 1, h = r1 - r0 + 1;
    if (static_cast<double>(w) * h > kSourceWindowPixels && n > 1) {
        // Halves of the window of posts need smaller windows of the source.
        if (rows >= cols) {
            const int half = rows / 2;
            return resample(l, row0, col0, half, cols, out, stride, error) &&
                   resample(l, row0 + half, col0, rows - half, cols, out + half * stride, stride, error);
        }
        const int half = cols / 2;
        return resample(l, row0, col0, rows, half, out, stride, error) &&
               resample(l, row0, col0 + half, rows, cols - half, out + half, stride, error);
    }
    const size_t area = static_cast<size_t>(w) * h;
    l.raw.resize(area);
    if (GDALRasterIO(l.band, GF_Read, static_cast<int>(c0), static_cast<int>(r0), static_cast<int>(w),
                     static_cast<int>(h), l.raw.data(), static_cast<int>(w), static_cast<int>(h), GDT_Float64, 0,
                     0) != CE_None) {
        *error = l.path + ": cannot read rows " + std::to_string(r0) + ".." + std::to_string(r1) + gdalReason();
        return false;
    }
    if (!readMasks(l, static_cast<int>(c0), static_cast<int>(r0), static_cast<int>(w), static_cast<int>(h), error)) {
        return false;
    }
    const bool masked = l.mask || l.alpha;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t k = static_cast<size_t>(r) * cols + c;
            double& dst = out[r * stride + c];
            dst = kNaN;
            if (!ok[k]) continue;
            const long long fx = static_cast<long long>(std::floor(x[k])), fy = static_cast<long long>(std::floor(y[k]));
            const double wx = x[k] - fx, wy = y[k] - fy;
            // Every pixel with a share in the post must have data: none is
            // made up from its neighbours.
            double sum = 0.0;
            bool have = true;
            for (int dy = 0; dy <= 1 && have; ++dy) {
                for (int dx = 0; dx <= 1 && have; ++dx) {
                    const double weight = (dy ? wy : 1.0 - wy) * (dx ? wx : 1.0 - wx);
                    if (weight == 0.0) continue;
                    const size_t at = static_cast<size_t>(fy + dy - r0) * w + static_cast<size_t>(fx + dx - c0);
                    const double v = l.raw[at];
                    if (!std::isfinite(v) || (masked && l.valid[at] == 0)) {
                        have = false;
                    } else {
                        sum += weight * v;
                    }
                }
            }
            if (have) dst = sum * l.scale + l.offset;
        }
    }
    return true;
}

bool DemSource::readWindow(int row0, int col0, int rows, int cols, double* out, std::string* error) {
    Impl& m = *impl_;
    if (m.layers.empty() || row0 < 0 || col0 < 0 || rows < 1 || cols < 1 || row0 + rows > m.grid.rows ||
        col0 + cols > m.grid.cols) {
        *error = (m.inputs.empty() ? std::string("the inputs") : m.inputs.front().path) + ": no such window of the grid";
        return false;
    }
    const size_t n = static_cast<size_t>(rows) * cols;
    auto fill = [&](Layer& l, double* to) {
        if (l.kind == Layer::Resampled) return m.resample(l, row0, col0, rows, cols, to, cols, error);
        return m.readPixels(l, row0, col0, rows, cols, to, error);
    };
    if (m.layers.size() == 1) return fill(*m.layers.front(), out);
    // The later layer over the earlier where it has data.
    std::fill(out, out + n, kNaN);
    m.layerOut.resize(n);
    for (auto& l : m.layers) {
        if (!fill(*l, m.layerOut.data())) return false;
        for (size_t k = 0; k < n; ++k) {
            if (!std::isnan(m.layerOut[k])) out[k] = m.layerOut[k];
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
