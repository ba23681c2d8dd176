// terrain_expected_heights SOURCE PACK OUT.csv
//
// Writes the heights the DEM provider must answer over a pack built from
// SOURCE, as GDAL itself reads them from the source, for the real-terrain
// tests on both targets (the Windows tests cannot run GDAL; they read this
// table). Only the pack's grid (where its posts stand) is taken from the
// pack; every height comes from the source through GDAL alone, not through
// the tool's own reading:
//
//   S(place) = the source band at the place: the place carried into the
//              source's coordinate system by GDAL's transformation, then
//              bilinear between the centres of the four pixels around it,
//              scale and offset applied;
//   at a post          S(post);
//   between posts      bilinear between S of the four posts around, in
//                      latitude and longitude (the pack keeps the source's
//                      values at its posts; between them the provider
//                      interpolates).
//
// An alpha band of the source masks its heights as its no-data value does.
// Places whose posts or pixels have data only in part are left out (how far
// data reaches at an edge is the resampler's business, and which side of a
// line of posts a place falls on that of the last bit); places where none
// has data are written as "nodata". Exit status 0, or 1
// with a message.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "terrain_pack.h"

namespace {

struct Source {
    int cols = 0, rows = 0;
    double gt[6] = {0, 1, 0, 0, 0, 1};
    double inv[6] = {0, 1, 0, 0, 0, 1};
    std::vector<double> values;  // NaN: no data
    OGRCoordinateTransformationH toSource = nullptr;
    // The geographic coordinate system's angles: the pack's are degrees from
    // Greenwich.
    double degPerUnit = 1.0, primeMeridian = 0.0;
};

bool openSource(const char* path, Source* s) {
    GDALDatasetH ds = GDALOpen(path, GA_ReadOnly);
    if (!ds) return false;
    s->cols = GDALGetRasterXSize(ds);
    s->rows = GDALGetRasterYSize(ds);
    GDALGetGeoTransform(ds, s->gt);
    if (!GDALInvGeoTransform(s->gt, s->inv)) {
        GDALClose(ds);
        return false;
    }
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    s->values.resize(static_cast<size_t>(s->cols) * s->rows);
    std::vector<unsigned char> mask(s->values.size());
    if (GDALRasterIO(band, GF_Read, 0, 0, s->cols, s->rows, s->values.data(), s->cols, s->rows, GDT_Float64, 0, 0) !=
            CE_None ||
        GDALRasterIO(GDALGetMaskBand(band), GF_Read, 0, 0, s->cols, s->rows, mask.data(), s->cols, s->rows, GDT_Byte,
                     0, 0) != CE_None) {
        GDALClose(ds);
        return false;
    }
    int has = 0;
    double scale = GDALGetRasterScale(band, &has);
    if (!has) scale = 1.0;
    double offset = GDALGetRasterOffset(band, &has);
    if (!has) offset = 0.0;
    // An alpha band masks the heights too, also where GDAL's mask of a band
    // of floating-point heights leaves it out.
    std::vector<double> alpha;
    for (int b = 2; b <= GDALGetRasterCount(ds); ++b) {
        GDALRasterBandH a = GDALGetRasterBand(ds, b);
        if (GDALGetRasterColorInterpretation(a) != GCI_AlphaBand) continue;
        alpha.resize(s->values.size());
        if (GDALRasterIO(a, GF_Read, 0, 0, s->cols, s->rows, alpha.data(), s->cols, s->rows, GDT_Float64, 0, 0) !=
            CE_None) {
            GDALClose(ds);
            return false;
        }
    }
    for (size_t i = 0; i < s->values.size(); ++i) {
        const bool has = mask[i] && (alpha.empty() || alpha[i] > 0.0);
        s->values[i] = has ? s->values[i] * scale + offset : NAN;
    }
    OGRSpatialReferenceH srs = OSRClone(GDALGetSpatialRef(ds));
    OGRSpatialReferenceH geog = OSRCloneGeogCS(srs);
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(geog, OAMS_TRADITIONAL_GIS_ORDER);
    s->degPerUnit = OSRGetAngularUnits(geog, nullptr) * 180.0 / 3.14159265358979323846;
    s->primeMeridian = OSRGetPrimeMeridian(geog, nullptr);
    s->toSource = OCTNewCoordinateTransformation(geog, srs);
    OSRRelease(geog);
    OSRRelease(srs);
    GDALClose(ds);
    return s->toSource != nullptr;
}

// S(place); *partial set when some but not all pixels around have data.
double sourceAt(const Source& s, double lat, double lng, bool* partial) {
    double x = (lng - s.primeMeridian) / s.degPerUnit, y = lat / s.degPerUnit, z = 0.0;
    *partial = false;
    if (!OCTTransform(s.toSource, 1, &x, &y, &z)) return NAN;
    double px = s.inv[0] + x * s.inv[1] + y * s.inv[2] - 0.5;
    double py = s.inv[3] + x * s.inv[4] + y * s.inv[5] - 0.5;
    // On a pixel centre to within rounding: that pixel alone.
    if (std::fabs(px - std::round(px)) < 1e-6) px = std::round(px);
    if (std::fabs(py - std::round(py)) < 1e-6) py = std::round(py);
    const int c0 = static_cast<int>(std::floor(px)), r0 = static_cast<int>(std::floor(py));
    const double wx = px - c0, wy = py - r0;
    double sum = 0.0;
    int have = 0, need = 0;
    for (int dr = 0; dr <= 1; ++dr) {
        for (int dc = 0; dc <= 1; ++dc) {
            const double w = (dr ? wy : 1.0 - wy) * (dc ? wx : 1.0 - wx);
            if (w == 0.0) continue;
            ++need;
            const int r = r0 + dr, c = c0 + dc;
            if (r < 0 || c < 0 || r >= s.rows || c >= s.cols) continue;
            const double v = s.values[static_cast<size_t>(r) * s.cols + c];
            if (std::isnan(v)) continue;
            ++have;
            sum += w * v;
        }
    }
    if (have == need) return sum;
    *partial = have > 0;
    return NAN;
}

struct Writer {
    FILE* f;
    int rows = 0;
    void put(double lat, double lng, double h) {
        if (std::isnan(h)) {
            std::fprintf(f, "%.17g,%.17g,nodata\n", lat, lng);
        } else {
            std::fprintf(f, "%.17g,%.17g,%.17g\n", lat, lng, h);
        }
        ++rows;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: terrain_expected_heights SOURCE PACK OUT.csv\n");
        return 1;
    }
    GDALAllRegister();
    Source src;
    if (!openSource(argv[1], &src)) {
        std::fprintf(stderr, "terrain_expected_heights: cannot read %s with GDAL\n", argv[1]);
        return 1;
    }
    qxpack::PackReader pack;
    if (!pack.open(argv[2])) {
        std::fprintf(stderr, "terrain_expected_heights: %s\n", pack.reason().c_str());
        return 1;
    }
    const qxpack::PackGrid g = pack.header().grid;
    FILE* f = std::fopen(argv[3], "w");
    if (!f) {
        std::fprintf(stderr, "terrain_expected_heights: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(f, "lat_deg,lng_deg,height_m\n");
    Writer out{f};
    auto latOf = [&](double row) { return g.firstLat - row * g.latSpacing; };
    auto lngOf = [&](double col) { return g.firstLng + col * g.lngSpacing; };
    // S at a post; NaN with *partial for a post the table leaves out.
    auto post = [&](int r, int c, bool* partial) { return sourceAt(src, latOf(r), lngOf(c), partial); };

    // About 24 x 24 posts spread over the grid, each with places between it
    // and its neighbours to the south and east. A place is written only where
    // every post that could be asked for it has data, or none has: a place
    // on or next to a line of posts may, by the last bit of its round trip
    // through a point in space, fall on either side of it.
    enum Kind { AllData, NoneHasData, Mixed };
    auto classify = [&](int r0, int r1, int c0, int c1) {
        int data = 0, none = 0;
        for (int r = std::max(r0, 0); r <= std::min(r1, static_cast<int>(g.rows) - 1); ++r) {
            for (int c = std::max(c0, 0); c <= std::min(c1, static_cast<int>(g.cols) - 1); ++c) {
                bool partial;
                const double h = post(r, c, &partial);
                if (partial) return Mixed;
                ++(std::isnan(h) ? none : data);
            }
        }
        return none == 0 ? AllData : data == 0 ? NoneHasData : Mixed;
    };
    const int stepR = std::max(1, static_cast<int>(g.rows) / 24), stepC = std::max(1, static_cast<int>(g.cols) / 24);
    const double fractions[][2] = {{0.5, 0.5}, {0.25, 0.75}, {0.9, 0.1}, {0.0, 0.5}};
    for (int r = stepR / 2; r + 1 < static_cast<int>(g.rows); r += stepR) {
        for (int c = stepC / 2; c + 1 < static_cast<int>(g.cols); c += stepC) {
            bool partial;
            const Kind atPost = classify(r - 1, r + 1, c - 1, c + 1);
            if (atPost != Mixed) out.put(latOf(r), lngOf(c), post(r, c, &partial));
            const Kind inCell = classify(r - 1, r + 2, c - 1, c + 2);
            if (inCell == Mixed) continue;
            const double h00 = post(r, c, &partial), h01 = post(r, c + 1, &partial);
            const double h10 = post(r + 1, c, &partial), h11 = post(r + 1, c + 1, &partial);
            for (const auto& fr : fractions) {
                const double fy = fr[0], fx = fr[1];
                const double top = h00 + (h01 - h00) * fx, bottom = h10 + (h11 - h10) * fx;
                out.put(latOf(r + fy), lngOf(c + fx), inCell == NoneHasData ? NAN : top + (bottom - top) * fy);
            }
        }
    }
    // A grid that goes round with a row of posts on a pole (a polar source's
    // pack): places on the pole at longitudes all round, on a column and
    // between two, and half a row off it. The loop above stops short of the
    // outer rows.
    auto aroundPole = [&](int poleRow, int inward) {
        const int cols = static_cast<int>(g.cols);
        const int columns[] = {0, cols / 5, 2 * cols / 5, 3 * cols / 5, 4 * cols / 5, cols - 1};
        for (int c : columns) {
            const int west = (c + cols - 1) % cols, east = (c + 1) % cols;
            // Every post the places could need (the column to the west too: a
            // longitude on a column may come back a last bit west of it).
            int data = 0, none = 0;
            bool partial = false;
            for (int r : {poleRow, poleRow + inward})
                for (int cc : {west, c, east}) {
                    bool part;
                    const double h = post(r, cc, &part);
                    partial = partial || part;
                    ++(std::isnan(h) ? none : data);
                }
            if (partial || (data && none)) continue;
            for (double fy : {0.0, 0.5})
                for (double fx : {0.0, 0.5}) {
                    bool part;
                    const double pole0 = post(poleRow, c, &part), pole1 = post(poleRow, east, &part);
                    const double next0 = post(poleRow + inward, c, &part), next1 = post(poleRow + inward, east, &part);
                    const double onPole = pole0 + (pole1 - pole0) * fx, next = next0 + (next1 - next0) * fx;
                    out.put(latOf(poleRow + inward * fy), lngOf(c + fx), none ? NAN : onPole + (next - onPole) * fy);
                }
        }
    };
    if (qxpack::ringOnSouthPole(g)) aroundPole(static_cast<int>(g.rows) - 1, -1);
    if (qxpack::ringOnNorthPole(g)) aroundPole(0, 1);
    const int cols = static_cast<int>(g.cols), rows = static_cast<int>(g.rows);
    // A grid that goes round: places across its seam, between its last
    // column and its first (the loop above stops short of the last), where
    // every post they could need (a row and a column more on either side)
    // has data, or none has.
    if (qxpack::wrapsInLongitude(g)) {
        const int last = cols - 1;
        for (int r = stepR / 2; r + 1 < rows; r += stepR) {
            int data = 0, none = 0;
            bool partial = false;
            for (int rr = std::max(r - 1, 0); rr <= std::min(r + 2, rows - 1); ++rr)
                for (int cc : {last - 1, last, 0, 1}) {
                    bool part;
                    const double h = post(rr, cc, &part);
                    partial = partial || part;
                    ++(std::isnan(h) ? none : data);
                }
            if (partial || (data && none)) continue;
            bool part;
            const double h00 = post(r, last, &part), h01 = post(r, 0, &part);
            const double h10 = post(r + 1, last, &part), h11 = post(r + 1, 0, &part);
            for (const auto& fr : fractions) {
                const double fy = fr[0], fx = fr[1];
                const double top = h00 + (h01 - h00) * fx, bottom = h10 + (h11 - h10) * fx;
                out.put(latOf(r + fy), lngOf(last + fx), none ? NAN : top + (bottom - top) * fy);
            }
        }
    }
    // A grid that goes round with its outer row half a row from a pole
    // closes over the cap: from the row's heights to the pole's, the mean
    // of that row, at the pole itself and half way to it, all round.
    auto overCap = [&](int edgeRow, double poleLat) {
        double sum = 0.0;
        for (int c = 0; c < cols; ++c) {
            bool part;
            const double h = post(edgeRow, c, &part);
            if (std::isnan(h)) return;  // a row with a hole has no pole height
            sum += h;
        }
        const double pole = sum / cols, edgeLat = latOf(edgeRow);
        for (int c : {0, cols / 5, 2 * cols / 5, 3 * cols / 5, 4 * cols / 5, cols - 1}) {
            bool part;
            const double a = post(edgeRow, c, &part), b = post(edgeRow, (c + 1) % cols, &part);
            for (double fx : {0.0, 0.5}) {
                const double edge = a + (b - a) * fx;
                out.put(edgeLat + 0.5 * (poleLat - edgeLat), lngOf(c + fx), 0.5 * (edge + pole));
                out.put(poleLat, lngOf(c + fx), pole);
            }
        }
    };
    if (qxpack::closesAtNorthPole(g)) overCap(0, 90.0);
    if (qxpack::closesAtSouthPole(g)) overCap(rows - 1, -90.0);
    // Well outside the grid: no data (north of it only where that is not
    // beyond the pole, east of it only where it does not go round the body).
    if (latOf(-10.0) <= 90.0) out.put(latOf(-10.0), lngOf(g.cols / 2.0), NAN);
    if (!qxpack::wrapsInLongitude(g)) out.put(latOf(g.rows / 2.0), lngOf(g.cols + 10.0), NAN);
    std::fclose(f);
    OCTDestroyCoordinateTransformation(src.toSource);
    std::printf("%s: %d places\n", argv[3], out.rows);
    return 0;
}
