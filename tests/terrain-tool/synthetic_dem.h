// Small rasters made with GDAL for the tool's tests, with heights the test
// knows in advance: a grid of values, its coordinate system and position,
// and the band's scale, offset, no-data value and unit.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace terraintest {

struct SyntheticDem {
    int cols = 4, rows = 3;
    double geotransform[6] = {10.0, 0.5, 0.0, 50.0, 0.0, -0.5};
    std::string crs = "EPSG:4326";  // empty: none written
    bool writeGeotransform = true;
    std::string type = "Float32";   // GDAL data type name
    bool hasScale = false;
    double scale = 1.0, offset = 0.0;
    bool hasNoData = false;
    double noData = 0.0;
    std::string unit;
    int bands = 1;
    bool alpha = false;   // the last band is an alpha band (0: no data)
    bool sparse = false;  // no pixel written (a large raster in a small file)
    bool colourTable = false;  // band 1 of bytes with a colour table (a palette raster: land cover)
    std::string colour;        // band 1's colour interpretation by GDAL's name ("Red"); empty: GDAL's own
    // Stored value of pixel (col, row) of band b (from 1).
    std::function<double(int col, int row, int band)> value = [](int c, int r, int) { return 100.0 * r + c; };
};

// Writes the raster as a GeoTIFF; false with a message if GDAL cannot.
bool writeSyntheticDem(const std::filesystem::path& path, const SyntheticDem& dem, std::string* error);

// Where a test writes its files: a fresh folder under the working directory.
std::filesystem::path freshFolder(const std::string& name);

// Projected (x, y) of latitudes/longitudes in a coordinate system, by GDAL's
// own transformation from the geographic coordinate system under it;
// latitudes and longitudes in degrees from Greenwich, whatever the angle unit
// and prime meridian of that geographic coordinate system.
class LatLngProjector {
public:
    explicit LatLngProjector(const std::string& crs);
    ~LatLngProjector();
    LatLngProjector(const LatLngProjector&) = delete;
    LatLngProjector& operator=(const LatLngProjector&) = delete;
    bool project(double lat, double lng, double* x, double* y) const;

private:
    void* transform_ = nullptr;
    double degPerUnit_ = 1.0, primeMeridian_ = 0.0;
};

}  // namespace terraintest
