#include "whole_grid.h"

#include <cmath>
#include <cstdio>

#include "pack_build.h"
#include "terrain_pack.h"

namespace {

// A span this close to a turn is one to the last bits: its figures are kept
// as they are, so a pack of an exact grid does not change.
const double kExactTurn = 360.0 * 1e-12;

std::string figure(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

std::string latitude(double lat) { return figure(std::fabs(lat)) + (lat < 0.0 ? " S" : " N"); }

// Round the body in longitude: true when taken so (the grid's step fitted,
// a repeated column dropped).
bool goRound(HeightGrid& g, const std::string& who, std::vector<std::string>* notes) {
    const HeightGrid stored = g;
    const double step = g.stepLng;
    const double areas = g.cols * step;        // posts half a column in from either edge
    const double lines = (g.cols - 1) * step;  // the last post a turn east of the first
    if (std::fabs(areas - 360.0) <= kWholeSlack * step) {
        if (std::fabs(areas - 360.0) <= kExactTurn) return true;
        const double westEdge = g.west - step / 2;
        g.stepLng = 360.0 / g.cols;
        g.west = westEdge + g.stepLng / 2;
        // What a pack takes as round itself needs no word.
        if (!qxpack::wrapsInLongitude(packPlacesOf(stored))) {
            notes->push_back(who + "its " + std::to_string(g.cols) + " columns of " + figure(step) +
                             " degrees span " + figure(areas) +
                             " degrees, within a tenth of a column of a whole turn: taken as once round the body, "
                             "a column every " +
                             figure(g.stepLng) + " degrees");
        }
        return true;
    }
    if (g.cols > 2 && std::fabs(lines - 360.0) <= kWholeSlack * step) {
        g.cols -= 1;
        g.stepLng = 360.0 / g.cols;
        notes->push_back(who + "its last column, " + figure(lines) +
                         " degrees east of its first, stands on the same meridian: read once, the grid once round "
                         "the body in " +
                         std::to_string(g.cols) + " columns, every " + figure(g.stepLng) + " degrees");
        return true;
    }
    return false;
}

// How far in from the pole a grid's outer row stands, in rows (0: on it,
// as on grid lines; 0.5: half a row, as pixel areas reach it), when it is
// within kWholeSlack of one of the two.
bool rowsFromPole(double degreesFromPole, double step, double* rows) {
    for (double k : {0.0, 0.5}) {
        if (std::fabs(degreesFromPole - k * step) <= kWholeSlack * step) {
            *rows = k;
            return true;
        }
    }
    return false;
}

void reachPoles(HeightGrid& g, bool round, const std::string& who, std::vector<std::string>* notes) {
    if (g.rows < 2) return;
    const double step = g.stepLat;
    const double north = g.north, south = g.north - (g.rows - 1) * step;
    // A grid that does not go round has no cap to close: it is only kept
    // from reaching past a pole by rounding.
    if (!round && north <= 90.0 + 1e-9 && south >= -90.0 - 1e-9) return;
    double inN = 0.0, inS = 0.0;
    const bool toNorth = rowsFromPole(90.0 - north, step, &inN);
    const bool toSouth = rowsFromPole(south + 90.0, step, &inS);
    if (!toNorth && !toSouth) return;
    const qxpack::PackGrid stored = packPlacesOf(g);
    const bool reachedN = round && (qxpack::closesAtNorthPole(stored) || qxpack::ringOnNorthPole(stored));
    const bool reachedS = round && (qxpack::closesAtSouthPole(stored) || qxpack::ringOnSouthPole(stored));
    if (toNorth && toSouth) {
        g.stepLat = 180.0 / (g.rows - 1 + inN + inS);
        g.north = 90.0 - inN * g.stepLat;
    } else if (toNorth) {
        g.north = 90.0 - inN * step;
    } else {
        g.north = -90.0 + inS * step + (g.rows - 1) * step;
    }
    if ((!toNorth || reachedN) && (!toSouth || reachedS)) return;
    // Where its rows end: their outer edges, or the outer posts of a grid
    // on grid lines.
    const double endN = north + inN * step, endS = south - inS * step;
    const std::string ends = toNorth && toSouth ? latitude(endN) + " and " + latitude(endS)
                             : toNorth          ? latitude(endN)
                                                : latitude(endS);
    const std::string poles = toNorth && toSouth ? "the poles" : toNorth ? "the north pole" : "the south pole";
    notes->push_back(who + "its rows end at " + ends + ", within a tenth of a row of " + poles +
                     ": taken as reaching " + (toNorth && toSouth ? "them" : "it") + ", a row every " +
                     figure(g.stepLat) + " degrees");
}

}  // namespace

void takeAsWhole(HeightGrid* g, const std::string& who, std::vector<std::string>* notes) {
    if (g->cols < 2 || !(g->stepLng > 0.0) || !(g->stepLat > 0.0)) return;
    const bool round = goRound(*g, who, notes);
    reachPoles(*g, round, who, notes);
}
