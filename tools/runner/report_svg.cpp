#include "report_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "number_text.h"

namespace {

// Ten colours, none of them the terrain's brown or the mean radius's grey,
// and four dash patterns: 40 vessels each get a line of their own, and the
// legend numbers every vessel, so a larger scenario still reads.
const char* const kColours[] = {"#1f5fbf", "#c0392b", "#218c3a", "#7d3c98", "#d35400",
                                "#00838f", "#c2185b", "#6b8e23", "#283593", "#b8860b"};
const char* const kDashes[] = {"", "9 3", "2 2", "9 3 2 3"};
constexpr size_t kColourCount = sizeof kColours / sizeof kColours[0];
constexpr size_t kDashCount = sizeof kDashes / sizeof kDashes[0];

const char* colourOf(size_t i) { return kColours[i % kColourCount]; }

// The stroke attributes of vessel i's line beyond its colour.
std::string dashOf(size_t i) {
    const char* d = kDashes[(i / kColourCount) % kDashCount];
    return *d ? std::string("stroke-dasharray=\"") + d + "\"" : std::string();
}

// At most `n` characters (UTF-8 aware), cut with "...".
std::string shortened(const std::string& s, size_t n) {
    size_t chars = 0;
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    if (chars <= n) return s;
    std::string cut;
    size_t k = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80 && ++k > n - 3) break;
        cut += static_cast<char>(c);
    }
    return cut + "...";
}

std::string esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string fmt(const char* f, double v) { return numberText(f, v); }

// A data range and its mapping onto pixels.
struct Axis {
    double lo, hi;      // data
    double p0, p1;      // pixels for lo and hi
    double map(double v) const { return p0 + (v - lo) / (hi - lo) * (p1 - p0); }
};

// A round step giving about `count` intervals over the range.
double tickStep(double range, int count) {
    if (!(range > 0.0)) return 1.0;
    const double raw = range / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * mag;
}

void padRange(double* lo, double* hi, double minSpan) {
    if (*hi - *lo < minSpan) {
        const double mid = 0.5 * (*lo + *hi);
        *lo = mid - 0.5 * minSpan;
        *hi = mid + 0.5 * minSpan;
    }
    const double pad = 0.08 * (*hi - *lo);
    *lo -= pad;
    *hi += pad;
}

// The eight points of the compass for an azimuth in degrees from north.
const char* compassPoint(double azimuth) {
    static const char* const points[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const double a = std::isfinite(azimuth) ? azimuth : 0.0;
    const long i = std::lround(std::floor((a + 22.5) / 45.0));
    return points[((i % 8) + 8) % 8];
}

// The range of the heights drawn, from the data alone.
struct Range {
    double lo = 0.0, hi = 0.0;
    bool any = false;
    void add(double v) {
        if (!std::isfinite(v)) return;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
};

// How much taller heights are drawn than they are, said so that a factor
// below one reads as what it is.
std::string exaggerationText(double factor) {
    std::string t = "vertical exaggeration " + fmt(factor >= 10.0 ? "%.0f" : "%.1f", factor) + "x";
    if (factor < 0.95) t += " (drawn flatter)";
    return t;
}

struct Svg {
    std::string s;
    void line(double x1, double y1, double x2, double y2, const char* stroke, double width, const char* extra = "") {
        s += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
             "\" stroke=\"" + stroke + "\" stroke-width=\"" + fmt("%.2g", width) + "\" " + extra + "/>\n";
    }
    void text(double x, double y, const std::string& t, const char* extra = "") {
        s += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + extra + ">" + esc(t) + "</text>\n";
    }
};

// Grid lines and labels of both axes of a plot area, and the y axis's name
// with its unit, turned along the axis left of the tick labels.
void drawGrid(Svg& g, const Axis& x, const Axis& y, double xUnit, const char* xFormat, const char* yFormat,
              const std::string& yName) {
    const double ymid = 0.5 * (y.p0 + y.p1), yx = x.p0 - 50;
    g.text(yx, ymid, yName,
           ("text-anchor=\"middle\" class=\"tick\" transform=\"rotate(-90 " + num(yx) + " " + num(ymid) + ")\"").c_str());
    const double ys = tickStep(y.hi - y.lo, 5);
    for (double v = std::ceil(y.lo / ys) * ys; v <= y.hi + 1e-9; v += ys) {
        const double py = y.map(v);
        g.line(x.p0, py, x.p1, py, "#e4e4e4", 1);
        g.text(x.p0 - 6, py + 4, fmt(yFormat, std::fabs(v) < 1e-9 ? 0.0 : v), "text-anchor=\"end\" class=\"tick\"");
    }
    const double xs = tickStep((x.hi - x.lo) / xUnit, 6) * xUnit;
    for (double v = std::ceil(x.lo / xs) * xs; v <= x.hi + 1e-9; v += xs) {
        const double px = x.map(v);
        g.line(px, y.p0, px, y.p1, "#e4e4e4", 1);
        g.text(px, y.p0 + 15, fmt(xFormat, std::fabs(v) < 1e-9 ? 0.0 : v / xUnit), "text-anchor=\"middle\" class=\"tick\"");
    }
    g.s += "<rect x=\"" + num(x.p0) + "\" y=\"" + num(y.p1) + "\" width=\"" + num(x.p1 - x.p0) + "\" height=\"" +
           num(y.p0 - y.p1) + "\" fill=\"none\" stroke=\"#888\"/>\n";
}

// The most characters of 11 px text that fit across a vessel's panel.
constexpr size_t kPanelLineChars = 76;

std::string vesselCaption(const VesselResult& v) {
    return shortened(v.name, 30) + ": " + (v.landed ? "landed" : "in flight") + ", terrain contact " + (v.contact ? "on" : "off");
}

// The x axis's name: which way the profile runs.
std::string profileAxisName(const VesselResult& v, bool km) {
    const std::string unit = km ? ", km" : ", m";
    const std::string toward = std::string("toward ") + compassPoint(v.profileAzimuth) + " (" +
                               fmt("%.0f", v.profileAzimuth) + "\u00b0)";
    switch (v.profileWay) {
        case VesselResult::kAlongTheWay: return "along its way, " + toward + unit;
        case VesselResult::kSteepest: return "down the steepest way (" + fmt("%.1f", v.profileSlope) + "\u00b0), " + toward + unit;
        default: return "along the ground, west to east" + unit;
    }
}

void drawProfilePanel(Svg& g, const VesselResult& v, size_t index, double left, double top, double width,
                      double height, bool terrain) {
    const double pl = left + 62, pr = left + width - 12, pt = top + 56, pb = top + height - 34;
    const double rest = v.cogelev + restingTerrain(v);
    g.text(left + 4, top + 16, std::to_string(index + 1) + ". " + vesselCaption(v), "class=\"cap\"");
    const std::string restsOn =
        v.contact && terrain ? "terrain " + fmt("%.1f", restingTerrain(v)) : std::string("the sphere, 0");
    std::string second = "centre of gravity at " + fmt("%.1f m", v.alt) + "; rests at " + restsOn + " + cogelev " +
                         fmt("%.1f", v.cogelev) + " = " + fmt("%.1f m", rest);
    // Large figures: the short form, so the line stays within its panel.
    if (second.size() > kPanelLineChars) {
        second = "at " + fmt("%.1f m", v.alt) + "; rests at " + restsOn + " + cogelev " + fmt("%.1f", v.cogelev) +
                 " = " + fmt("%.1f m", rest);
    }
    g.text(left + 4, top + 32, second, "class=\"tick\"");

    // Both axes from the data: the terrain, the path and the resting height.
    double xlo = 0.0, xhi = 0.0;
    Range heights;
    for (const ProfilePoint& p : v.profile) {
        xlo = std::min(xlo, p.along);
        xhi = std::max(xhi, p.along);
        heights.add(p.height);
    }
    // A vessel put down on the sphere is held on the terrain from the step
    // after Quarrix first sees it. That first sample is left out of the plot
    // (and said so) where it would stretch the heights down to the sphere.
    const bool tracked = !v.track.empty() && v.trackAlong.size() == v.track.size();
    const size_t from = tracked && v.track.size() > 1 && v.track[0].landed &&
                                std::fabs(v.track[0].alt - v.track[1].alt) > 1.0
                            ? 1
                            : 0;
    for (size_t i = from; i < v.track.size() && i < v.trackAlong.size(); ++i) {
        xlo = std::min(xlo, v.trackAlong[i]);
        xhi = std::max(xhi, v.trackAlong[i]);
        heights.add(v.track[i].alt);
    }
    heights.add(v.alt);
    heights.add(rest);
    double ylo = heights.lo, yhi = heights.hi;
    padRange(&xlo, &xhi, 100.0);
    padRange(&ylo, &yhi, 20.0);
    const Axis x{xlo, xhi, pl, pr};
    const Axis y{ylo, yhi, pb, pt};
    const bool km = xhi - xlo > 2500.0;
    drawGrid(g, x, y, km ? 1000.0 : 1.0, km ? "%.1f" : "%.0f", "%.0f", "height above mean radius, m");
    g.text(0.5 * (pl + pr), pb + 29, profileAxisName(v, km), "text-anchor=\"middle\" class=\"tick\"");
    // The compass point each end of the profile lies toward.
    g.text(pl, pb + 29, compassPoint(v.profileAzimuth + 180.0), "text-anchor=\"start\" class=\"tick\"");
    g.text(pr, pb + 29, compassPoint(v.profileAzimuth), "text-anchor=\"end\" class=\"tick\"");
    // Pixels per metre up over pixels per metre along: how much taller the
    // terrain is drawn than it is.
    const double exaggeration = ((pb - pt) / (yhi - ylo)) / ((pr - pl) / (xhi - xlo));
    std::string third = exaggerationText(exaggeration);
    if (from > 0) {
        const std::string note = "; path from t = " + fmt("%g s", v.track[from].t) + ", on the sphere at " +
                                 fmt("%g s", v.track[0].t);
        third += third.size() + note.size() <= kPanelLineChars ? note : "; path from t = " + fmt("%g s", v.track[from].t);
    } else if (tracked && std::fabs(v.track.front().alt - v.alt) > 1.0) {
        const TrackSample& first = v.track.front();
        const std::string starts = std::string("; path starts ") + (first.landed ? "on the sphere" : "in flight");
        const std::string when = ", t = " + fmt("%g s", first.t);
        third += third.size() + starts.size() + when.size() <= kPanelLineChars ? starts + when : starts;
    }
    g.text(left + 4, top + 46, third, "class=\"tick\"");

    // Terrain: filled from the bottom of the plot up to the profile. Without
    // terrain there is only the smooth sphere, drawn as its line.
    if (terrain && !v.profile.empty()) {
        std::string pts = num(x.map(v.profile.front().along)) + "," + num(pb);
        for (const ProfilePoint& p : v.profile) pts += " " + num(x.map(p.along)) + "," + num(y.map(p.height));
        pts += " " + num(x.map(v.profile.back().along)) + "," + num(pb);
        g.s += "<polygon points=\"" + pts + "\" fill=\"#d9c29b\" stroke=\"#8a6a3a\" stroke-width=\"1.5\"/>\n";
    }
    // The smooth sphere the host rests vessels on (named on the y axis),
    // where it lies within the plot.
    if (ylo <= 0.0 && yhi >= 0.0) {
        const double y0 = y.map(0.0);
        if (terrain) {
            g.line(pl, y0, pr, y0, "#555", 1, "stroke-dasharray=\"6 4\"");
        } else {
            g.line(pl, y0, pr, y0, "#555", 2);
        }
    }

    const char* colour = colourOf(index);
    if (tracked && v.track.size() > from + 1) {
        std::string pts;
        for (size_t i = from; i < v.track.size(); ++i) {
            pts += (i > from ? " " : "") + num(x.map(v.trackAlong[i])) + "," + num(y.map(v.track[i].alt));
        }
        g.s += std::string("<polyline points=\"") + pts + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2\" " + dashOf(index) + "/>\n";
    }
    // Where the vessel ends up (dot), and the height it rests at (dashed):
    // its centre of gravity's elevation above the highest terrain under its points.
    const double ex = v.trackAlong.empty() ? x.map(0.0) : x.map(v.trackAlong.back());
    g.line(ex - 40, y.map(rest), ex + 40, y.map(rest), "#000", 1.5, "stroke-dasharray=\"3 2\"");
    g.s += "<circle cx=\"" + num(ex) + "\" cy=\"" + num(y.map(v.alt)) + "\" r=\"5\" fill=\"" + colour +
           "\" stroke=\"#000\" stroke-width=\"1\"/>\n";
}

// The legend of the time plot: below it, in columns, one numbered entry
// per vessel with its line's colour and dashes, and under it the note on
// lines that coincide.
constexpr double kLegendColumn = 240, kLegendRow = 17;
constexpr size_t kNoteChars = 150;  // of the small text across the picture

size_t legendColumns(double width) { return std::max<size_t>(1, static_cast<size_t>((width - 20) / kLegendColumn)); }

// A path as the time plot draws it, in pixels.
struct PlotPath {
    std::vector<double> x, y;
};

// Paths that coincide within a pixel at every sample.
bool coincide(const PlotPath& a, const PlotPath& b) {
    if (a.x.empty() || a.x.size() != b.x.size()) return false;
    for (size_t k = 0; k < a.x.size(); ++k) {
        if (std::fabs(a.x[k] - b.x[k]) > 1.0 || std::fabs(a.y[k] - b.y[k]) > 1.0) return false;
    }
    return true;
}

// Vessels whose paths coincide, in groups of two or more by their index.
std::vector<std::vector<size_t>> coincidingGroups(const std::vector<PlotPath>& paths) {
    std::vector<std::vector<size_t>> groups;
    std::vector<bool> taken(paths.size(), false);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (taken[i]) continue;
        std::vector<size_t> group{i};
        for (size_t j = i + 1; j < paths.size(); ++j) {
            if (!taken[j] && coincide(paths[i], paths[j])) {
                group.push_back(j);
                taken[j] = true;
            }
        }
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

// The note's lines: the vessels of each group of coinciding paths, wrapped
// between numbers.
std::vector<std::string> coincidenceNote(const std::vector<std::vector<size_t>>& groups) {
    std::vector<std::string> lines;
    if (groups.empty()) return lines;
    std::string line = "Paths that coincide, drawn in turns of their colours:";
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (size_t k = 0; k < groups[gi].size(); ++k) {
            const bool last = k + 1 == groups[gi].size();
            const std::string part =
                " " + std::to_string(groups[gi][k] + 1) + (!last ? "," : gi + 1 < groups.size() ? ";" : ".");
            if (line.size() + part.size() > kNoteChars) {
                lines.push_back(line);
                line.clear();
            }
            line += line.empty() ? part.substr(1) : part;
        }
    }
    lines.push_back(line);
    return lines;
}

// Each time plot's path and resting height, and the groups that coincide.
struct TimePlot {
    Axis x, y;
    std::vector<PlotPath> paths;
    std::vector<std::vector<size_t>> groups;
};

TimePlot timePlot(const RunResult& r, double left, double top, double width, double height) {
    const double pl = left + 62, pr = left + width - 12, pt = top + 30, pb = top + height - 34;
    double tmax = r.steps * r.dt;
    Range heights;
    for (const VesselResult& v : r.vessels) {
        for (const TrackSample& p : v.track) {
            tmax = std::max(tmax, p.t);
            heights.add(p.alt);
        }
        heights.add(v.cogelev + restingTerrain(v));
    }
    double ylo = heights.lo, yhi = heights.hi;
    padRange(&ylo, &yhi, 20.0);
    TimePlot plot{Axis{0.0, tmax > 0.0 ? tmax : 1.0, pl, pr}, Axis{ylo, yhi, pb, pt}, {}, {}};
    for (const VesselResult& v : r.vessels) {
        PlotPath path;
        for (const TrackSample& p : v.track) {
            path.x.push_back(plot.x.map(p.t));
            path.y.push_back(plot.y.map(p.alt));
        }
        plot.paths.push_back(path);
    }
    plot.groups = coincidingGroups(plot.paths);
    return plot;
}

double legendHeight(const RunResult& r, double left, double top, double width, double height) {
    const size_t vessels = r.vessels.size();
    const size_t cols = legendColumns(width);
    const size_t notes = coincidenceNote(timePlot(r, left, top, width, height).groups).size();
    return 12 + kLegendRow * static_cast<double>((vessels + cols - 1) / cols + notes);
}

void drawTimePanel(Svg& g, const RunResult& r, double left, double top, double width, double height) {
    const TimePlot plot = timePlot(r, left, top, width, height);
    const Axis& x = plot.x;
    const Axis& y = plot.y;
    const double pl = x.p0, pr = x.p1, pb = y.p0;
    g.text(left + 4, top + 16,
           "Altitude of the centre of gravity over time (the host's altitude); dashed over each line: the height it rests at",
           "class=\"cap\"");
    drawGrid(g, x, y, 1.0, "%g", "%.0f", "altitude above mean radius, m");
    g.text(0.5 * (pl + pr), pb + 29, "simulated time, s", "text-anchor=\"middle\" class=\"tick\"");
    if (y.lo <= 0.0 && y.hi >= 0.0) g.line(pl, y.map(0.0), pr, y.map(0.0), "#555", 1, "stroke-dasharray=\"6 4\"");
    // A path that coincides with others takes its turn in dashes as long as
    // its group's gaps: each colour shows along the common line.
    const double turn = 12.0;
    std::vector<std::string> turns(r.vessels.size());
    for (const std::vector<size_t>& group : plot.groups) {
        for (size_t m = 0; m < group.size(); ++m) {
            turns[group[m]] = "stroke-dasharray=\"" + fmt("%g", turn) + " " + fmt("%g", turn * (group.size() - 1)) +
                              "\" stroke-dashoffset=\"" + fmt("%g", turn * m) + "\"";
        }
    }
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const PlotPath& path = plot.paths[i];
        std::string pts;
        for (size_t k = 0; k < path.x.size(); ++k) pts += (k ? " " : "") + num(path.x[k]) + "," + num(path.y[k]);
        if (!pts.empty()) {
            g.s += std::string("<polyline points=\"") + pts + "\" fill=\"none\" stroke=\"" + colourOf(i) +
                   "\" stroke-width=\"2\" " + (turns[i].empty() ? dashOf(i) : turns[i]) + "/>\n";
        }
    }
    // The resting heights over every path, where a vessel that has come to
    // rest lies on its own: white gaps with a thin dash of its colour, so the
    // marks show on a line of the same colour as well as on the background.
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const VesselResult& v = r.vessels[i];
        const double ry = y.map(v.cogelev + restingTerrain(v));
        g.line(pl, ry, pr, ry, "#fff", 4, "stroke-dasharray=\"5 7\"");
        g.line(pl, ry, pr, ry, colourOf(i), 1.5, "stroke-dasharray=\"5 7\"");
    }
    const size_t cols = legendColumns(width);
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const VesselResult& v = r.vessels[i];
        const double lx = left + 10 + kLegendColumn * static_cast<double>(i % cols);
        const double ly = top + height + 14 + kLegendRow * static_cast<double>(i / cols);
        g.line(lx, ly - 4, lx + 30, ly - 4, colourOf(i), 2.5, dashOf(i).c_str());
        const std::string suffix = v.contact ? "" : " (contact off)";
        g.text(lx + 36, ly, std::to_string(i + 1) + ". " + shortened(v.name, 30 - suffix.size()) + suffix, "class=\"tick\"");
    }
    const std::vector<std::string> note = coincidenceNote(plot.groups);
    const size_t rows = (r.vessels.size() + cols - 1) / cols;
    for (size_t k = 0; k < note.size(); ++k) {
        g.text(left + 10, top + height + 14 + kLegendRow * static_cast<double>(rows + k), note[k], "class=\"note\"");
    }
}

}  // namespace

std::string resultSvg(const RunResult& r) {
    const double width = 1000, panelW = 490, panelH = 286, gap = 10, header = 70, timeH = 300;
    const size_t rows = (r.vessels.size() + 1) / 2;
    const double timeTop = header + rows * (panelH + gap);
    const double height = timeTop + timeH + legendHeight(r, 5, timeTop, width - 10, timeH) + 8;
    Svg g;
    g.s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    g.s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    g.s += "<style>.title{font-size:18px;font-weight:bold}.sub{font-size:12px;fill:#444}"
           ".cap{font-size:13px;font-weight:bold}.tick{font-size:11px;fill:#333}.note{font-size:11px;fill:#222}</style>\n";
    g.s += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    g.text(10, 24, "Quarrix scenario '" + r.name + "' on " + r.bodyName +
                       (r.terrain ? ": " + r.terrainName : std::string(": no terrain provider (smooth sphere)")),
           "class=\"title\"");
    if (r.terrain) {
        g.text(10, 42,
               "Terrain under each vessel's track (brown; heights in metres above the mean radius of " +
                   fmt("%.0f m", r.radius) + "), the path of its centre of gravity (line) and where it ends (dot).",
               "class=\"sub\"");
        g.text(10, 56, "Height axes fit each panel's data; each caption states how much larger heights are drawn. "
                   "Black dashes: resting height; grey: mean radius.",
               "class=\"sub\"");
    } else {
        g.text(10, 42,
               "No terrain: under each vessel the smooth sphere of radius " + fmt("%.0f m", r.radius) +
                   " (solid grey line), the path of its centre of gravity (line) and where it ends (dot).",
               "class=\"sub\"");
        g.text(10, 56, "Height axes fit each panel's data; each caption states how much larger heights are drawn. "
                   "Black dashes: resting height.",
               "class=\"sub\"");
    }
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const double left = 5 + (i % 2) * (panelW + gap);
        const double top = header + (i / 2) * (panelH + gap);
        drawProfilePanel(g, r.vessels[i], i, left, top, panelW, panelH, r.terrain);
    }
    drawTimePanel(g, r, 5, timeTop, width - 10, timeH);
    g.s += "</svg>\n";
    return g.s;
}
