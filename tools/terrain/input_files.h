// The files GDAL reads for an input: the file named and those it reads
// with it (a mask .msk, .aux.xml, a world file, the label of a PDS image,
// a virtual raster's sources and theirs), so that the pack is never written
// over any of them.
#pragma once

#include <string>
#include <vector>

// `path` first, then every other file GDAL lists for it; only `path` when
// GDAL cannot open it (opening it for its heights says why).
std::vector<std::string> filesReadFor(const std::string& path);
