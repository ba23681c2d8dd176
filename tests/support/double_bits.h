// The bit pattern of a double, for checks that must hold to the last bit
// (and tell +0 from -0, or one NaN from another).
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
