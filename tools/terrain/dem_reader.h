// Reading a DEM with GDAL into a latitude/longitude height grid.
//
// Any raster GDAL opens is accepted. A source already on a north-up grid of
// its geographic coordinate system is read post for post; any other (a
// projected coordinate system, a rotated or flipped grid) is first resampled
// by GDAL's warper, bilinearly, onto a latitude/longitude grid of the
// geographic coordinate system of the source's own datum, so a Mars or Moon
// DEM stays on its body. The band's scale and offset are applied after the
// warp (they are linear, so the order does not change the heights), and its
// no-data value, mask or alpha become NaN.
#pragma once

#include <memory>
#include <string>

#include "height_grid.h"
#include "progress.h"

struct DemInfo {
    std::string driver;       // GDAL's short name of the format
    std::string crs;          // the source's coordinate system, by name
    std::string geographic;   // the geographic coordinate system of the grid
    double semiMajor = 0.0;   // of the source's ellipsoid, metres
    bool resampled = false;   // true: warped onto the grid
    double scale = 1.0, offset = 0.0;
    double unitToMetres = 1.0;
    std::string unit;         // the band's unit as given
    int sourceCols = 0, sourceRows = 0;
};

// One DEM opened for reading, its grid's place known, its heights read a
// window at a time, so a source larger than memory can be written to a pack.
class DemSource {
public:
    DemSource();
    ~DemSource();
    DemSource(const DemSource&) = delete;
    DemSource& operator=(const DemSource&) = delete;

    // Opens band `band` (from 1) of `path` and checks it; false with a
    // message that names the file and says what is wrong.
    bool open(const std::string& path, int band, std::string* error);

    // Where the grid's posts stand (its heights are left empty) and what
    // was read.
    const HeightGrid& grid() const;
    const DemInfo& info() const;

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
