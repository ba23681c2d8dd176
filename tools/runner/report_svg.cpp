#include "report_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "number_text.h"

namespace {

const char* const kColours[] = {"#1f5fbf", "#c0392b", "#218c3a", "#7d3c98", "#d35400", "#6e4b2a", "#c2185b", "#00838f"};

const char* colourOf(size_t i) { return kColours[i % (sizeof kColours / sizeof kColours[0])]; }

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

// Grid lines and labels of both axes of a plot area.
void drawGrid(Svg& g, const Axis& x, const Axis& y, double xUnit, const char* xFormat, const char* yFormat) {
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

std::string vesselCaption(const VesselResult& v) {
    return v.name + ": " + (v.landed ? "landed" : "in flight") + ", terrain contact " + (v.contact ? "on" : "off");
}

void drawProfilePanel(Svg& g, const VesselResult& v, size_t index, double left, double top, double width,
                      double height) {
    const double pl = left + 52, pr = left + width - 12, pt = top + 42, pb = top + height - 34;
    const double rest = v.cogelev + restingTerrain(v);
    g.text(left + 4, top + 16, vesselCaption(v), "class=\"cap\"");
    g.text(left + 4, top + 32,
           "centre of gravity at " + fmt("%.1f m", v.alt) + "; rests at " +
               (v.contact ? "terrain " + fmt("%.1f", restingTerrain(v)) : std::string("the sphere, 0")) +
               " + cogelev " + fmt("%.1f", v.cogelev) + " = " + fmt("%.1f m", rest),
           "class=\"tick\"");

    double xlo = 0.0, xhi = 0.0, ylo = 0.0, yhi = 0.0;
    for (const ProfilePoint& p : v.profile) {
        xlo = std::min(xlo, p.along);
        xhi = std::max(xhi, p.along);
        ylo = std::min(ylo, p.height);
        yhi = std::max(yhi, p.height);
    }
    for (size_t i = 0; i < v.track.size() && i < v.trackAlong.size(); ++i) {
        xlo = std::min(xlo, v.trackAlong[i]);
        xhi = std::max(xhi, v.trackAlong[i]);
        ylo = std::min(ylo, v.track[i].alt);
        yhi = std::max(yhi, v.track[i].alt);
    }
    padRange(&xlo, &xhi, 100.0);
    padRange(&ylo, &yhi, 20.0);
    const Axis x{xlo, xhi, pl, pr};
    const Axis y{ylo, yhi, pb, pt};
    const bool km = xhi - xlo > 2500.0;
    drawGrid(g, x, y, km ? 1000.0 : 1.0, km ? "%.1f" : "%.0f", "%.0f");
    g.text(0.5 * (pl + pr), pb + 29, km ? "along the track, km" : "along the track, m", "text-anchor=\"middle\" class=\"tick\"");

    // Terrain: filled from the bottom of the plot up to the profile.
    if (!v.profile.empty()) {
        std::string pts = num(x.map(v.profile.front().along)) + "," + num(pb);
        for (const ProfilePoint& p : v.profile) pts += " " + num(x.map(p.along)) + "," + num(y.map(p.height));
        pts += " " + num(x.map(v.profile.back().along)) + "," + num(pb);
        g.s += "<polygon points=\"" + pts + "\" fill=\"#d9c29b\" stroke=\"#8a6a3a\" stroke-width=\"1.5\"/>\n";
    }
    // The smooth sphere the host rests vessels on.
    const double y0 = y.map(0.0);
    g.line(pl, y0, pr, y0, "#555", 1, "stroke-dasharray=\"6 4\"");
    g.text(pr - 4, y0 + 13, "mean radius", "text-anchor=\"end\" class=\"note\"");

    const char* colour = colourOf(index);
    if (v.track.size() > 1 && v.trackAlong.size() == v.track.size()) {
        std::string pts;
        for (size_t i = 0; i < v.track.size(); ++i) {
            pts += (i ? " " : "") + num(x.map(v.trackAlong[i])) + "," + num(y.map(v.track[i].alt));
        }
        g.s += std::string("<polyline points=\"") + pts + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2\"/>\n";
    }
    // Where the vessel ends up (dot), and the height it rests at (dashed):
    // its centre of gravity's elevation above the highest terrain under its points.
    const double ex = v.trackAlong.empty() ? x.map(0.0) : x.map(v.trackAlong.back());
    g.line(ex - 40, y.map(rest), ex + 40, y.map(rest), "#000", 1.5, "stroke-dasharray=\"3 2\"");
    g.s += "<circle cx=\"" + num(ex) + "\" cy=\"" + num(y.map(v.alt)) + "\" r=\"5\" fill=\"" + colour +
           "\" stroke=\"#000\" stroke-width=\"1\"/>\n";
    if (!v.track.empty() && v.trackAlong.size() == v.track.size() && std::fabs(v.track.front().alt - v.alt) > 1.0) {
        // A vessel put down on the sphere is held on the terrain from the step
        // after Quarrix first sees it: its path starts with that jump.
        const TrackSample& first = v.track.front();
        g.text(x.map(v.trackAlong.front()) - 6, y.map(first.alt) + 4,
               std::string(first.landed ? "on the sphere" : "start") + ", t = " + fmt("%g s", first.t),
               "text-anchor=\"end\" class=\"note\"");
    }
}

void drawTimePanel(Svg& g, const RunResult& r, double left, double top, double width, double height) {
    const double pl = left + 52, pr = left + width - 200, pt = top + 30, pb = top + height - 34;
    g.text(left + 4, top + 16, "Altitude of the centre of gravity in metres over time (the host's altitude); dashed: the resting height",
           "class=\"cap\"");
    double tmax = r.steps * r.dt, ylo = 0.0, yhi = 0.0;
    for (const VesselResult& v : r.vessels) {
        for (const TrackSample& p : v.track) {
            tmax = std::max(tmax, p.t);
            ylo = std::min(ylo, p.alt);
            yhi = std::max(yhi, p.alt);
        }
        const double rest = v.cogelev + restingTerrain(v);
        ylo = std::min(ylo, rest);
        yhi = std::max(yhi, rest);
    }
    padRange(&ylo, &yhi, 20.0);
    const Axis x{0.0, tmax > 0.0 ? tmax : 1.0, pl, pr};
    const Axis y{ylo, yhi, pb, pt};
    drawGrid(g, x, y, 1.0, "%g", "%.0f");
    g.text(0.5 * (pl + pr), pb + 29, "simulated time, s", "text-anchor=\"middle\" class=\"tick\"");
    g.line(pl, y.map(0.0), pr, y.map(0.0), "#555", 1, "stroke-dasharray=\"6 4\"");
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const VesselResult& v = r.vessels[i];
        const char* colour = colourOf(i);
        const double ry = y.map(v.cogelev + restingTerrain(v));
        g.line(pl, ry, pr, ry, colour, 1, "stroke-dasharray=\"4 3\" opacity=\"0.7\"");
        std::string pts;
        for (size_t k = 0; k < v.track.size(); ++k) {
            pts += (k ? " " : "") + num(x.map(v.track[k].t)) + "," + num(y.map(v.track[k].alt));
        }
        if (!pts.empty()) {
            g.s += std::string("<polyline points=\"") + pts + "\" fill=\"none\" stroke=\"" + colour +
                   "\" stroke-width=\"2\"/>\n";
        }
        const double ly = pt + 14 + 20.0 * static_cast<double>(i);
        g.line(pr + 14, ly - 4, pr + 40, ly - 4, colour, 3);
        g.text(pr + 46, ly, v.name + (v.contact ? "" : " (contact off)"), "class=\"tick\"");
    }
}

}  // namespace

std::string resultSvg(const RunResult& r) {
    const double width = 1000, panelW = 490, panelH = 272, gap = 10, header = 70, timeH = 300;
    const size_t rows = (r.vessels.size() + 1) / 2;
    const double height = header + rows * (panelH + gap) + timeH + 16;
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
    g.text(10, 42,
           "Terrain under each vessel's track (brown; heights in metres above the mean radius of " + fmt("%.0f m", r.radius) +
               "), the path of its centre of gravity (line) and where it ends (dot).",
           "class=\"sub\"");
    g.text(10, 56, "Heights are drawn larger than distances along the ground. The dashed line marks the height the vessel rests at.",
           "class=\"sub\"");
    for (size_t i = 0; i < r.vessels.size(); ++i) {
        const double left = 5 + (i % 2) * (panelW + gap);
        const double top = header + (i / 2) * (panelH + gap);
        drawProfilePanel(g, r.vessels[i], i, left, top, panelW, panelH);
    }
    drawTimePanel(g, r, 5, header + rows * (panelH + gap), width - 10, timeH);
    g.s += "</svg>\n";
    return g.s;
}
