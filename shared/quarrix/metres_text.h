// A length in metres as a display line shows it: to 0.1 m, what rounds to
// zero as "0.0" (never "-0.0"), and from fixedLimit on in exponent form, where
// "%.1f" would spend hundreds of characters on digits nobody reads. suffix
// follows the number (a unit, a doubt mark); a value that is not a number
// shows as notANumber alone. The core's display and the sample add-on each
// keep their own limit, digits and suffix. The text comes from
// number_text.h, so every build writes the same.
#pragma once

#include <cmath>
#include <cstddef>

#include "quarrix/number_text.h"

struct MetresText {
    double fixedLimit;      // magnitudes at or above it in exponent form
    int exponentDigits;     // digits after the point there
    const char* suffix;
    const char* notANumber;
};

inline void formatMetresText(char* out, size_t size, double v, const MetresText& style) {
    if (!std::isfinite(v)) {
        formatText(out, size, "%s", style.notANumber);
    } else if (std::fabs(v) < 0.05) {
        formatText(out, size, "0.0%s", style.suffix);
    } else if (std::fabs(v) < style.fixedLimit) {
        formatText(out, size, "%.1f%s", v, style.suffix);
    } else {
        formatText(out, size, "%.*e%s", style.exponentDigits, v, style.suffix);
    }
}
