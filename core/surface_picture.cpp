#include "surface_picture.h"

#include <algorithm>
#include <cmath>

#include "display_trig.h"
#include "quarrix/math_constants.h"

namespace {

using namespace picturecolours;

// Below this the picture cannot be read.
const int kSmallest = 24;

// Higher than any terrain: the start of a search for the lowest.
const double kFarAbove = 1e300;

// Speeds drawn on two scales: up to 1 m/s over the inner third, 1 to 5 m/s
// over the rest; more shows at the edge, in the colour of too fast.
const double kInnerSpeed = 1.0, kOuterSpeed = 5.0;

double speedShare(double speed) {
    if (!(speed > 0.0)) return 0.0;
    if (speed <= kInnerSpeed) return speed / kInnerSpeed / 3.0;
    return std::min(1.0, 1.0 / 3.0 + (speed - kInnerSpeed) / (kOuterSpeed - kInnerSpeed) * 2.0 / 3.0);
}

struct Box {
    double left, top, right, bottom;
};

// The part of the line from a to b inside the box (Liang and Barsky); false
// where none is.
bool clip(const Box& box, double& ax, double& ay, double& bx, double& by) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.left, box.right - ax, ay - box.top, box.bottom - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double x0 = ax + t0 * dx, y0 = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = x0;
    ay = y0;
    return true;
}

int pixel(double v) { return displayPixel(v); }

class Pen {
public:
    Pen(MfdCanvas& canvas, const Box& box) : canvas_(canvas), box_(box) {}

    // The same canvas, its lines cut at another box.
    Pen within(const Box& box) const { return Pen(canvas_, box); }

    void line(double ax, double ay, double bx, double by, unsigned colour) {
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
        if (!clip(box_, ax, ay, bx, by)) return;
        canvas_.line(pixel(ax), pixel(ay), pixel(bx), pixel(by), colour);
    }

    // Dashes of about 4 pixels with gaps as long.
    void dashed(double ax, double ay, double bx, double by, unsigned colour) {
        const double length = displayHypot(bx - ax, by - ay);
        if (!std::isfinite(length)) return;
        const int dashes = std::max(1, static_cast<int>(length / 8.0));
        for (int i = 0; i < dashes; ++i) {
            const double s = static_cast<double>(i) / dashes, e = (i + 0.5) / dashes;
            line(ax + (bx - ax) * s, ay + (by - ay) * s, ax + (bx - ax) * e, ay + (by - ay) * e, colour);
        }
    }

    void rectangle(const Box& r, unsigned colour) {
        line(r.left, r.top, r.right, r.top, colour);
        line(r.right, r.top, r.right, r.bottom, colour);
        line(r.right, r.bottom, r.left, r.bottom, colour);
        line(r.left, r.bottom, r.left, r.top, colour);
    }

    void circle(double cx, double cy, double r, unsigned colour) {
        const int n = 24;
        for (int i = 0; i < n; ++i) {
            double sa = 0.0, ca = 1.0, sb = 0.0, cb = 1.0;
            displaySinCos(2.0 * kPi * i / n, sa, ca);
            displaySinCos(2.0 * kPi * (i + 1) / n, sb, cb);
            line(cx + r * sa, cy - r * ca, cx + r * sb, cy - r * cb, colour);
        }
    }

    // An arrow from (ax, ay) to (bx, by), its head size pixels long.
    void arrow(double ax, double ay, double bx, double by, double size, unsigned colour) {
        line(ax, ay, bx, by, colour);
        const double l = displayHypot(bx - ax, by - ay);
        if (!(l > 0.0)) return;
        const double ux = (bx - ax) / l, uy = (by - ay) / l;
        const double h = std::min(size, l);
        line(bx, by, bx - h * (ux + 0.5 * uy), by - h * (uy - 0.5 * ux), colour);
        line(bx, by, bx - h * (ux - 0.5 * uy), by - h * (uy + 0.5 * ux), colour);
    }

private:
    MfdCanvas& canvas_;
    Box box_;
};

// The side view: metres along the heading to the right, metres up, at one
// scale for both, so that slopes look as steep as they are.
struct SideView {
    double cx, base, bottom, scale;  // pixel of the centre, metres at the bottom edge, its pixel, pixels per metre
    double x(double along) const { return cx + along * scale; }
    double y(double height) const { return bottom - (height - base) * scale; }
};

void drawSide(Pen& pen, const SurfaceView& v, const Box& inner);

void drawProfile(Pen& pen, const SurfaceView& v, const Box& box) {
    pen.rectangle(box, kFrame);
    const Box inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    Pen inside = pen.within(inner);
    drawSide(inside, v, inner);
}

void drawSide(Pen& pen, const SurfaceView& v, const Box& inner) {
    const double width = inner.right - inner.left, height = inner.bottom - inner.top;
    if (!(v.span > 0.0)) return;
    SideView s{};
    s.cx = 0.5 * (inner.left + inner.right);
    s.scale = width / (2.0 * v.span);
    s.bottom = inner.bottom;
    // The lowest ground shown a sixth of the height above the bottom edge.
    double lowest = kFarAbove;
    for (int i = 0; i < kProfileSamples; ++i)
        if (v.profileData[i]) lowest = std::min(lowest, v.profile[i]);
    for (const SurfaceView::Leg& leg : v.legs) {
        if (leg.groundData) lowest = std::min(lowest, leg.ground);
    }
    if (lowest >= kFarAbove) lowest = std::min(0.0, v.centre - v.reach);
    // The vessel at most two thirds of the way up.
    const double room = height / s.scale;
    s.base = std::max(lowest - room / 6.0, v.centre - room * 2.0 / 3.0);
    bool any = false;
    for (int i = 0; i + 1 < kProfileSamples; ++i) {
        const double a = -v.span + 2.0 * v.span * i / (kProfileSamples - 1);
        const double b = -v.span + 2.0 * v.span * (i + 1) / (kProfileSamples - 1);
        if (v.profileData[i] && v.profileData[i + 1]) {
            pen.line(s.x(a), s.y(v.profile[i]), s.x(b), s.y(v.profile[i + 1]), kTerrain);
            any = true;
        }
    }
    // Without terrain the mean radius stands in for the ground, as the
    // contact does.
    if (!any) pen.dashed(inner.left, s.y(0.0), inner.right, s.y(0.0), kDatum);
    if (!v.vessel) return;
    const double cx = s.x(0.0), cy = s.y(v.centre);
    double lowestFoot = kFarAbove;
    for (const SurfaceView::Leg& leg : v.legs) {
        const double fx = s.x(leg.along), fy = s.y(leg.foot);
        pen.line(cx, cy, fx, fy, kVessel);
        pen.line(fx - 2, fy, fx + 3, fy, kVessel);
        lowestFoot = std::min(lowestFoot, leg.foot);
        if (!leg.groundData) continue;
        const double gy = s.y(leg.ground);
        pen.line(fx - 3, gy, fx + 4, gy, kGround);
        if (gy - fy >= 2.0) pen.line(fx, fy + 1, fx, gy, kClearance);
    }
    // The vessel itself: a small diamond at its centre of gravity.
    const double d = 3.0;
    pen.line(cx - d, cy, cx, cy - d, kVessel);
    pen.line(cx, cy - d, cx + d, cy, kVessel);
    pen.line(cx + d, cy, cx, cy + d, kVessel);
    pen.line(cx, cy + d, cx - d, cy, kVessel);
    // The present descent, from the lowest foot down to the ground under
    // the centre: where it meets it at the present rates.
    if (!v.landed && v.up < 0.0 && std::isfinite(lowestFoot)) {
        double ground = lowestFoot;
        for (const SurfaceView::Leg& leg : v.legs) {
            if (leg.groundData && leg.foot == lowestFoot) ground = leg.ground;
        }
        const double fall = lowestFoot - ground;
        if (fall > 0.0) {
            const double t = fall / -v.up;
            double sh = 0.0, ch = 1.0;
            displaySinCos(v.heading, sh, ch);
            const double ahead = (v.north * ch + v.east * sh) * t;
            pen.dashed(cx, s.y(lowestFoot), s.x(ahead), s.y(ground), kPath);
            const double tx = s.x(ahead), ty = s.y(ground);
            pen.line(tx - 3, ty - 3, tx + 4, ty + 4, kPath);
            pen.line(tx - 3, ty + 3, tx + 4, ty - 4, kPath);
        }
    }
}

void drawDescent(Pen& pen, const SurfaceView& v, const Box& box) {
    pen.rectangle(box, kFrame);
    const double barWidth = std::max(4.0, (box.right - box.left) / 8.0);
    const double cxBar = box.right - barWidth;
    const double height = box.bottom - box.top;
    const double cy = 0.5 * (box.top + box.bottom);
    const double cx = 0.5 * (box.left + cxBar - barWidth);
    const double r = std::min(0.5 * (cxBar - barWidth - box.left), 0.5 * height) - 3.0;
    if (r > 4.0) {
        pen.circle(cx, cy, r, kFrame);
        pen.circle(cx, cy, r / 3.0, kFrame);
        // The nose, up.
        pen.line(cx, cy - r - 2.0, cx, cy - r + 3.0, kVessel);
        const double speed = displayHypot(v.east, v.north);
        const double share = speedShare(speed);
        if (share > 0.0 && std::isfinite(speed)) {
            // Drift seen from above with the nose up: its azimuth less the heading.
            double sa = 0.0, ca = 1.0;
            displaySinCos(std::atan2(v.east, v.north) - v.heading, sa, ca);
            const double l = share * r;
            pen.arrow(cx, cy, cx + l * sa, cy - l * ca, std::max(3.0, r / 5.0),
                      speed > kOuterSpeed ? kFast : kSpeed);
        }
    }
    // The vertical speed: up or down from the middle.
    const double half = 0.5 * height - 3.0;
    if (half > 4.0) {
        pen.line(cxBar - barWidth / 2, cy, cxBar + barWidth / 2, cy, kFrame);
        const double marks[2] = {kInnerSpeed, kOuterSpeed};
        for (const double mark : marks) {
            const double m = speedShare(mark) * half;
            pen.line(cxBar - 2, cy - m, cxBar + 3, cy - m, kFrame);
            pen.line(cxBar - 2, cy + m, cxBar + 3, cy + m, kFrame);
        }
        const double m = speedShare(std::fabs(v.up)) * half;
        if (m > 0.0 && std::isfinite(v.up)) {
            const unsigned colour = std::fabs(v.up) > kOuterSpeed ? kFast : kSpeed;
            pen.arrow(cxBar, cy, cxBar, v.up > 0.0 ? cy - m : cy + m, std::max(3.0, barWidth / 2), colour);
        }
    }
}

}  // namespace

double profileSpan(double reach, double clearance, double aspect) {
    double span = std::max(10.0, 2.5 * (std::isfinite(reach) ? reach : 0.0));
    // The whole height of the vessel above the ground at two thirds of the
    // picture's height, up to 2 km each way.
    if (std::isfinite(clearance) && clearance > 0.0 && aspect > 0.0)
        span = std::max(span, 0.5 * aspect * (clearance + reach) * 1.5);
    return std::min(span, 2000.0);
}

void drawSurfacePicture(MfdCanvas& canvas, const SurfaceView& view, int left, int top, int right, int bottom) {
    if (right - left < 2 * kSmallest || bottom - top < kSmallest) return;
    const Box whole{static_cast<double>(left), static_cast<double>(top), right - 1.0, bottom - 1.0};
    Pen pen(canvas, whole);
    // Two thirds of the width for the side view, the rest for the descent.
    const double split = left + std::floor((right - left) * 2.0 / 3.0);
    drawProfile(pen, view, Box{whole.left, whole.top, split - 2.0, whole.bottom});
    drawDescent(pen, view, Box{split + 2.0, whole.top, whole.right, whole.bottom});
}
