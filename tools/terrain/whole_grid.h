// Global grids as users download them, taken as whole: a grid whose columns
// span a turn to within rounding goes once round the body, and one whose
// outer rows lie on the poles (or half a row from them) to within rounding
// reaches them.
//
// A step stored to ten digits (0.0333333333 degrees) or in single precision
// misses a whole turn by a millionth of a pixel or more across 10800
// columns: taken as stored, the grid would neither close at +-180 nor reach
// the poles, and vessels there would rest on the plain sphere. A grid
// registered on grid lines (ETOPO: 10801 columns, the first and the last on
// one meridian; 5401 rows, posts on both poles) repeats its first column as
// its last; that column is read once.
#pragma once

#include <string>
#include <vector>

#include "height_grid.h"

// How near a whole turn or a pole a grid must come, in pixels, to be taken
// as reaching it: far beyond any rounding of the step (single precision
// misses by 0.08 pixels only across 1.3 million columns), far short of the
// half pixel that tells a grid registered on grid lines from one of pixel
// areas, or of a column too few.
constexpr double kWholeSlack = 0.1;

// The grid g of posts at pixel centres, as a north-up source in degrees
// stores it, made whole where it comes within kWholeSlack pixels of going
// round or of a pole: its steps fitted exactly, a repeated last column
// dropped (g.cols one fewer; the source's columns from the first are read).
// Each thing taken so, beyond the rounding that a pack itself takes as
// whole, is said in a sentence in *notes, after `who`.
void takeAsWhole(HeightGrid* g, const std::string& who, std::vector<std::string>* notes);
