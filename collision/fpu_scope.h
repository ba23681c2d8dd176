// The host may run the x87 unit at 53-bit precision, under which long double
// arithmetic silently rounds like double. Every entry from outside (initint,
// maincall, the terrain API) holds one of these for its whole call: it sets
// full extended precision and round-to-nearest, and restores the caller's
// settings on the way out.
#pragma once

class ExtendedPrecisionScope {
public:
    ExtendedPrecisionScope();
    ~ExtendedPrecisionScope();
    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

private:
    unsigned short x87control_ = 0;
    unsigned int mxcsr_ = 0;
};
