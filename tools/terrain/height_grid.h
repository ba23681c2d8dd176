// Heights on a latitude/longitude grid of one body, in memory: what the tool
// reads from its inputs, for the tests and the statistics of a pack.
//
// Posts lie at lat = north - row * step_lat, lng = west + col * step_lng
// (degrees), row 0 the northernmost. A post carries the value of the source
// pixel whose centre it is, as GDAL reads it; NaN where the source has no data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct HeightGrid {
    int cols = 0, rows = 0;
    double north = 0.0;     // latitude of row 0, degrees
    double west = 0.0;      // longitude of column 0, degrees
    double stepLat = 0.0;   // degrees between rows (> 0, rows go south)
    double stepLng = 0.0;   // degrees between columns (> 0, columns go east)
    std::vector<double> heights;  // rows * cols, row by row; NaN: no data

    double at(int row, int col) const { return heights[static_cast<size_t>(row) * cols + col]; }
    double& at(int row, int col) { return heights[static_cast<size_t>(row) * cols + col]; }
    double latOf(int row) const { return north - row * stepLat; }
    double lngOf(int col) const { return west + col * stepLng; }
    bool empty() const { return cols <= 0 || rows <= 0; }
};

// Bilinear height between the four posts around (lat, lng), degrees; NaN
// outside the grid or where one of the four has no data. Longitudes are taken
// modulo 360 so that a grid given in 0..360 answers for -180..180 and back.
double sampleBilinear(const HeightGrid& g, double lat, double lng);

// Counts of posts with and without data, and the range of heights.
struct GridStats {
    size_t valid = 0, nodata = 0;
    double min = 0.0, max = 0.0;
};
GridStats gridStats(const HeightGrid& g);
// Adds count heights (NaN for no data) to s, for a grid read a window at a time.
void addToStats(GridStats& s, const double* heights, size_t count);
