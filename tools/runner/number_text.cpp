/*
 * Prints one double with a caller's format and takes the minus sign off a negative zero.
 */
#include "number_text.h"

#include <cstdio>

std::string numberText(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    std::string s = buf;
    const size_t sign = s.find_first_not_of(' ');
    if (sign == std::string::npos || s[sign] != '-' || s.find_first_of("123456789") != std::string::npos) return s;
    // Keep the field's width when it was padded.
    if (sign > 0) {
        // With "%8.1f", -0.04 stays eight characters wide.
        s[sign] = ' ';
    } else {
        s.erase(0, 1);
    }
    return s;
}
