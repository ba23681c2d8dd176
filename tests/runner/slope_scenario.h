// Pieces of runner scenarios on sloping ground, shared by the tests that
// put vessels on the sample provider's hills.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "quarrix/math_constants.h"

namespace runnertest {

// A number as a scenario line takes it, to the nanometre.
inline std::string number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9f", v);
    return b;
}

// Where a smooth hill is as steep as asked. A Gaussian hill of height H and
// width W is steepest at W / sqrt(2) from its top, where it is H e^-1/2
// high and its slope is sqrt(2) H e^-1/2 / W; there the slope changes
// least along the way down.
struct HillSlope {
    double width = 0.0;   // the hill's width for that slope
    double ground = 0.0;  // the hill's height at the steepest place
    double offset = 0.0;  // the steepest place's distance from the top, degrees of arc on the body
};

inline HillSlope hillSlope(double slopeDeg, double height, double radius) {
    HillSlope s;
    s.width = std::sqrt(2.0) * height * std::exp(-0.5) / std::tan(slopeDeg * kPi / 180.0);
    s.ground = height * std::exp(-0.5);
    s.offset = s.width / std::sqrt(2.0) / radius * 180.0 / kPi;
    return s;
}

}  // namespace runnertest
