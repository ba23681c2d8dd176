// Reading DEMs with GDAL onto one latitude/longitude height grid.
//
// Any raster GDAL opens is accepted. A source already on a north-up grid of
// its geographic coordinate system is read post for post; any other (a
// projected coordinate system, a rotated grid) is resampled bilinearly onto
// a latitude/longitude grid of the geographic coordinate system of the
// source's own datum, so a Mars or Moon DEM stays on its body. Latitudes and
// longitudes are degrees from the Greenwich meridian, whatever unit and prime
// meridian the source's coordinate system counts in.
//
// The resampled grid is chosen here, not left to GDAL: its spacing is at
// least as fine as the source's pixels where they are finest, it reaches a
// pole the source covers (with a row of posts on the pole itself) and goes
// once round the body there, and it lies across the ±180° meridian in one
// piece. A post takes the bilinear value of the four source pixels around its
// own place, with the exact transformation at every post, and has no data
// when any of the four has none: no height is made up at an edge.
//
// Several inputs are mosaicked by GDAL (a virtual raster over the files,
// inputs on the grid's lattice; the later input wins where both have data);
// an input off that lattice is resampled onto it. Everything is read a
// window at a time: the memory does not grow with the size or number of the
// inputs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "height_grid.h"
#include "progress.h"

struct DemInfo {
    std::string path;
    std::string driver;       // GDAL's short name of the format
    std::string crs;          // the source's coordinate system, by name
    std::string geographic;   // the geographic coordinate system of the grid
    double semiMajor = 0.0;   // of the source's ellipsoid, metres
    double meanRadius = 0.0;  // (2a + b) / 3 of that ellipsoid; a sphere's radius
    double flattening = 0.0;  // (a - b) / a of that ellipsoid; 0 for a sphere
    bool resampled = false;   // true: resampled onto the grid
    double scale = 1.0, offset = 0.0;
    double unitToMetres = 1.0;
    std::string unit;         // the band's unit as given
    int sourceCols = 0, sourceRows = 0;
    HeightGrid grid;          // where this input's own posts stand (no heights)
    std::string note;         // non-empty: what the user should know (a capped grid, a grid taken as
                              // whole), a line each
};

// Posts a resampled grid may have, as a multiple of the source's pixels,
// before its spacing is made coarser (with a note). A grid at the source's
// finest spacing around a pole takes about pi times the source's pixels.
constexpr double kResampledPostsPerPixel = 8.0;
// GDAL's block cache, bytes: enough for a row of the pack's tiles across
// a mosaic, whatever the number of inputs.
constexpr long long kGdalCacheBytes = 64ll << 20;

// The DEMs opened for reading, their grid's place known, its heights read a
// window at a time, so sources larger than memory can be written to a pack.
class DemSource {
public:
    DemSource();
    ~DemSource();
    DemSource(const DemSource&) = delete;
    DemSource& operator=(const DemSource&) = delete;

    // Opens band `band` (from 1) of each path and checks it; false with a
    // message that names the file and says what is wrong. Inputs on
    // different ellipsoids (of other bodies or datums) are refused: their
    // latitudes and heights do not meet.
    bool open(const std::vector<std::string>& paths, int band, std::string* error);
    bool open(const std::string& path, int band, std::string* error) {
        return open(std::vector<std::string>{path}, band, error);
    }

    // Where the grid's posts stand (its heights are left empty).
    const HeightGrid& grid() const;
    // The first input's figures, and every input's.
    const DemInfo& info() const;
    const std::vector<DemInfo>& inputs() const;

    // Heights in metres of rows [row0, row0 + rows) and columns
    // [col0, col0 + cols) of the grid (row 0 the northernmost), row by row,
    // NaN for no data.
    bool readWindow(int row0, int col0, int rows, int cols, double* out, std::string* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads band `band` (from 1) of `path` whole. On failure false and a message that
// names the file and says what is wrong with it.
bool readDem(const std::string& path, int band, Progress* progress, HeightGrid* out, DemInfo* info,
             std::string* error);
