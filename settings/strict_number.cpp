#include "strict_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
bool looksDecimal(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissaDigits = 0;
    while (i < n && isDigit(s[i])) { ++i; ++mantissaDigits; }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) { ++i; ++mantissaDigits; }
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(s[i])) { ++i; ++expDigits; }
        if (expDigits == 0) return false;
    }
    return i == n;
}

}  // namespace

StrictNumber readStrictDouble(const std::string& text, double* out) {
    // Longer than any sensible number: refuse before strtod sees it.
    if (text.empty() || text.size() > 64 || !looksDecimal(text)) return StrictNumber::NotANumber;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return StrictNumber::NotANumber;
    // Overflow is an error; underflow to a tiny or zero value is harmless.
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) return StrictNumber::OutOfRange;
    *out = v;
    return StrictNumber::Read;
}

bool parseStrictDouble(const std::string& text, double* out) { return readStrictDouble(text, out) == StrictNumber::Read; }

bool parseStrictInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    // Accumulate as a negative number so INT64_MIN fits.
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
        const int d = text[i] - '0';
        if (v < (INT64_MIN + d) / 10) return false;
        v = v * 10 - d;
    }
    if (!negative) {
        if (v == INT64_MIN) return false;
        v = -v;
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}
