/*
 * Asks GDAL which files it reads for a raster and gathers them behind the path itself, each name
 * once. Virtual rasters found on the way are followed recursively into their own sources, with
 * GDAL's error messages silenced throughout.
 */
#include "input_files.h"

#include <algorithm>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

namespace {

void addFilesOf(const std::string& path, std::vector<std::string>* files) {
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!ds) return;
    char** list = GDALGetFileList(ds);
    std::vector<std::string> virtualSources;
    for (char** f = list; f && *f; ++f) {
        const std::string file = *f;
        // Skipping names already held also ends the recursion when virtual rasters refer to each
        // other, since a file is queued for a visit only when first added.
        if (std::find(files->begin(), files->end(), file) != files->end()) continue;
        files->push_back(file);
        // A virtual raster lists its own sources but not those of a
        // virtual raster among them.
        GDALDriverH driver = GDALIdentifyDriverEx(file.c_str(), GDAL_OF_RASTER, nullptr, nullptr);
        if (driver && EQUAL(GDALGetDriverShortName(driver), "VRT")) virtualSources.push_back(file);
    }
    CSLDestroy(list);
    GDALClose(ds);
    for (const std::string& v : virtualSources) {
        if (v != path) addFilesOf(v, files);
    }
}

}  // namespace

std::vector<std::string> filesReadFor(const std::string& path) {
    GDALAllRegister();
    std::vector<std::string> files{path};
    CPLPushErrorHandler(CPLQuietErrorHandler);
    addFilesOf(path, &files);
    CPLPopErrorHandler();
    return files;
}
