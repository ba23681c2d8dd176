// From a latitude/longitude grid of heights to a terrain pack: the pack's
// grid and height quantum chosen for the heights, then written tile by tile.
#pragma once

#include <string>

#include "dem_reader.h"
#include "height_grid.h"
#include "progress.h"
#include "terrain_pack.h"

// Heights are kept to the millimetre (far finer than the collision module's
// 0.1 m grid) unless their range needs a coarser step to fit 32 bits.
constexpr double kPackHeightQuantum = 0.001;
// Posts along a tile's side: 16 KiB tiles, unless the grid needs more tiles
// than a pack indexes; then the smallest power of two up to the format's
// largest side that keeps them within it.
constexpr uint32_t kPackTileSide = 64;

// Where a pack of the grid g would put its posts (its body, tiles and
// heights left as a PackGrid has them): for the pack's view of the grid.
qxpack::PackGrid packPlacesOf(const HeightGrid& g);

// The pack's layout for a grid g of this body, its heights not looked at:
// its posts' places and tiles, stored in millimetres; "" or why no pack
// can hold it.
std::string packLayoutFor(const HeightGrid& g, const std::string& body, qxpack::PackGrid* out);

// The pack grid for heights of this body on the grid g (its heights are
// not looked at) with these figures; "" or what is wrong.
std::string packGridFor(const HeightGrid& g, const GridStats& stats, const std::string& body,
                        qxpack::PackGrid* out);

// The source (one input or several) into a pack a window at a time: its
// heights are read twice
// (for their range, then tile by tile) and never held whole. *stats gets
// their figures.
bool buildPack(DemSource& source, const std::string& body, const std::string& path, Progress* progress,
               GridStats* stats, std::string* error);
