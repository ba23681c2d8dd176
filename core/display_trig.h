// Sine and cosine of the display's angles (headings, bearings, its drawn
// circles) from the tangent of the half angle: the host-ABI build takes its
// trigonometry from the system's C runtime, which gives it tan and atan2
// alone, and these figures need no more than a pixel's accuracy.
#pragma once

#include <cmath>

inline void displaySinCos(double angle, double& s, double& c) {
    const double t = std::tan(0.5 * angle);
    const double q = 1.0 + t * t;
    s = 2.0 * t / q;
    c = (1.0 - t * t) / q;
}

inline double displayHypot(double x, double y) { return std::sqrt(x * x + y * y); }

inline int displayPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }
