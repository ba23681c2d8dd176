// Numbers as the display writes them, the same in every build: the C
// runtimes of our targets do not agree (the system's msvcrt.dll, which the
// host-ABI core has, rounds "%.1f" of 0.25 up to 0.3 and writes "%.2e" of
// 1.2345e10 as 1.23e+010), so the display's lines go through this code
// alone.
//
// formatFixed and formatExponent write "%.Nf" and "%.Ne" as the C library
// defines them: correctly rounded from the double's exact binary value,
// exact ties to even, a sign wherever the sign bit is set (-0.0), the
// exponent with at least two digits; not-a-number as "nan", infinities as
// "inf" and "-inf". At most kMaxTextDigits digits after the point.
//
// formatText is the small printf of the display's lines: %s and %.Ns (also
// %.*s), %d, %.Nf and %.Ne (also %.*f, %.*e; no precision: 6), %%. Any other
// conversion is copied as it stands, and consumes no argument.
//
// All three write at most size - 1 characters and a terminator (nothing
// when size is 0) and answer the length of the whole text, as snprintf does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int kMaxTextDigits = 40;

namespace numbertext {

// An unsigned integer of up to 1280 bits: enough for 10^340 times a
// double's 53 bits, or 2^1074 times ten.
struct Big {
    static constexpr int kLimbs = 40;
    uint32_t limb[kLimbs];
    int used;  // limbs in use; the top one nonzero (0: the value 0)
};

inline void setSmall(Big& a, uint64_t v) {
    a.used = 0;
    while (v != 0) {
        a.limb[a.used++] = static_cast<uint32_t>(v);
        v >>= 32;
    }
}

inline void mulSmall(Big& a, uint32_t f) {
    uint64_t carry = 0;
    for (int i = 0; i < a.used; ++i) {
        const uint64_t p = static_cast<uint64_t>(a.limb[i]) * f + carry;
        a.limb[i] = static_cast<uint32_t>(p);
        carry = p >> 32;
    }
    if (carry != 0 && a.used < Big::kLimbs) a.limb[a.used++] = static_cast<uint32_t>(carry);
}

inline void mulPow10(Big& a, int n) {
    for (; n >= 9; n -= 9) mulSmall(a, 1000000000u);
    static const uint32_t kPow[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) mulSmall(a, kPow[n]);
}

inline void shiftLeft(Big& a, int bits) {
    if (a.used == 0) return;
    const int words = bits / 32, rest = bits % 32;
    int top = a.used + words + 1;
    if (top > Big::kLimbs) top = Big::kLimbs;
    for (int i = top - 1; i >= 0; --i) {
        const int from = i - words;
        uint32_t v = 0;
        if (from >= 0 && from < a.used) v = a.limb[from] << rest;
        if (rest != 0 && from - 1 >= 0 && from - 1 < a.used) v |= a.limb[from - 1] >> (32 - rest);
        a.limb[i] = v;
    }
    a.used = top;
    while (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

inline int compare(const Big& a, const Big& b) {
    if (a.used != b.used) return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    }
    return 0;
}

// a -= b, for a >= b.
inline void subtract(Big& a, const Big& b) {
    uint32_t borrow = 0;
    for (int i = 0; i < a.used; ++i) {
        const uint64_t s = static_cast<uint64_t>(i < b.used ? b.limb[i] : 0) + borrow;
        borrow = a.limb[i] < s ? 1u : 0u;
        a.limb[i] = static_cast<uint32_t>(static_cast<uint64_t>(a.limb[i]) - s);
    }
    while (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

// Where the text goes: as much as fits, and the count of all of it.
struct Sink {
    char* out;
    size_t size;
    size_t length;
};

inline void put(Sink& s, char c) {
    if (s.out != nullptr && s.size != 0 && s.length < s.size - 1) s.out[s.length] = c;
    ++s.length;
}

inline void putText(Sink& s, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) put(s, text[i]);
}

inline void finish(Sink& s) {
    if (s.out == nullptr || s.size == 0) return;
    s.out[s.length < s.size ? s.length : s.size - 1] = '\0';
}

// Decimal digits of a finite double's magnitude, rounded at one place:
// digits[0] is the digit of 10^first; the last is that of 10^(first -
// count + 1), rounded on what follows, ties to even. exponentForm picks the
// leading digit's place as first (first = floor(log10 |v|), and a round-up
// to the next power moves it); otherwise first is that place or 0, whichever
// is higher, and the digits end at 10^-after. Zero has the place 0.
struct Digits {
    char digit[kMaxTextDigits + 320];  // the most: 309 before the point
    int count;
    int first;
};

inline void decimalDigits(double v, bool exponentForm, int after, Digits& d) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
    const int e = biased == 0 ? -1074 : biased - 1075;

    Big num, den;
    setSmall(num, m);
    setSmall(den, 1);
    int place = 0;  // num / den == |v| / 10^place
    if (e > 0) {
        shiftLeft(num, e);
    } else {
        shiftLeft(den, -e);
    }
    int top = e;  // the top bit's place: 2^top <= |v| < 2^(top + 1)
    for (uint64_t t = m; t > 1; t >>= 1) ++top;
    // Below 1 the fixed form starts at the units: place 0 as it is.
    if (m != 0 && (exponentForm || top >= 0)) {
        // The leading digit's place, from the top bit's (log10 2 ~ 1233/4096),
        // then made exact.
        const int estimate = top >= 0 ? (top * 1233) >> 12 : -((-top * 1233 + 4095) >> 12);
        if (estimate > 0) mulPow10(den, estimate);
        if (estimate < 0) mulPow10(num, -estimate);
        place = estimate;
        for (;;) {
            Big ten = den;
            mulSmall(ten, 10);
            if (compare(num, ten) < 0) break;
            den = ten;
            ++place;
        }
        while (compare(num, den) < 0) {
            mulSmall(num, 10);
            --place;
        }
    }
    d.first = place;
    d.count = exponentForm ? after + 1 : place + after + 1;
    for (int i = 0; i < d.count; ++i) {
        char digit = 0;
        while (num.used != 0 && compare(num, den) >= 0) {
            subtract(num, den);
            ++digit;
        }
        d.digit[i] = digit;
        if (i + 1 < d.count) mulSmall(num, 10);
    }
    // Round on the rest: above half up, exactly half to even.
    mulSmall(num, 2);
    const int half = compare(num, den);
    if (half > 0 || (half == 0 && (d.digit[d.count - 1] & 1) != 0)) {
        int i = d.count - 1;
        while (i >= 0 && d.digit[i] == 9) d.digit[i--] = 0;
        if (i >= 0) {
            ++d.digit[i];
        } else {
            // 99.9 to 100.0: one place up, a 1 in front.
            for (int k = d.count; k > 0; --k) d.digit[k] = d.digit[k - 1];
            d.digit[0] = 1;
            ++d.first;
            if (!exponentForm) ++d.count;
        }
    }
}

inline int clampDigits(int digits) {
    return digits < 0 ? 0 : digits > kMaxTextDigits ? kMaxTextDigits : digits;
}

// nan, inf, -inf; false for a finite value.
inline bool special(Sink& s, double v) {
    if (v != v) {
        putText(s, "nan", 3);
        return true;
    }
    if (v - v != 0.0) {
        if (v < 0.0) put(s, '-');
        putText(s, "inf", 3);
        return true;
    }
    return false;
}

inline bool negative(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0;
}

inline void fixed(Sink& s, double v, int digits) {
    if (special(s, v)) return;
    digits = clampDigits(digits);
    if (negative(v)) put(s, '-');
    Digits d;
    decimalDigits(v, false, digits, d);
    const int before = d.first + 1;
    for (int i = 0; i < d.count; ++i) {
        if (i == before) put(s, '.');
        put(s, static_cast<char>('0' + d.digit[i]));
    }
}

inline void exponent(Sink& s, double v, int digits) {
    if (special(s, v)) return;
    digits = clampDigits(digits);
    if (negative(v)) put(s, '-');
    Digits d;
    decimalDigits(v, true, digits, d);
    for (int i = 0; i < d.count; ++i) {
        if (i == 1) put(s, '.');
        put(s, static_cast<char>('0' + d.digit[i]));
    }
    put(s, 'e');
    put(s, d.first < 0 ? '-' : '+');
    const int x = d.first < 0 ? -d.first : d.first;
    if (x >= 100) put(s, static_cast<char>('0' + x / 100));
    put(s, static_cast<char>('0' + x / 10 % 10));
    put(s, static_cast<char>('0' + x % 10));
}

inline void integer(Sink& s, int v) {
    uint32_t u = static_cast<uint32_t>(v);
    if (v < 0) {
        put(s, '-');
        u = 0u - u;
    }
    char text[10];
    int n = 0;
    do {
        text[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n > 0) put(s, text[--n]);
}

}  // namespace numbertext

inline size_t formatFixed(char* out, size_t size, double v, int digits) {
    numbertext::Sink s{out, size, 0};
    numbertext::fixed(s, v, digits);
    numbertext::finish(s);
    return s.length;
}

inline size_t formatExponent(char* out, size_t size, double v, int digits) {
    numbertext::Sink s{out, size, 0};
    numbertext::exponent(s, v, digits);
    numbertext::finish(s);
    return s.length;
}

inline size_t formatTextV(char* out, size_t size, const char* format, va_list args) {
    numbertext::Sink s{out, size, 0};
    for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
        if (*p != '%') {
            numbertext::put(s, *p);
            continue;
        }
        const char* const start = p++;
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                precision = 0;
                while (*p >= '0' && *p <= '9') {
                    if (precision < 1000) precision = precision * 10 + (*p - '0');
                    ++p;
                }
            }
        }
        switch (*p) {
            case '%':
                numbertext::put(s, '%');
                break;
            case 's': {
                const char* text = va_arg(args, const char*);
                if (text == nullptr) text = "(null)";
                for (int i = 0; text[i] != '\0' && (precision < 0 || i < precision); ++i) numbertext::put(s, text[i]);
                break;
            }
            case 'd':
                numbertext::integer(s, va_arg(args, int));
                break;
            case 'f':
                numbertext::fixed(s, va_arg(args, double), precision < 0 ? 6 : precision);
                break;
            case 'e':
                numbertext::exponent(s, va_arg(args, double), precision < 0 ? 6 : precision);
                break;
            default:
                // Not ours: as it stands, up to where the format ends.
                for (const char* q = start; q <= p && *q != '\0'; ++q) numbertext::put(s, *q);
                if (*p == '\0') --p;
                break;
        }
    }
    numbertext::finish(s);
    return s.length;
}

#if defined(__GNUC__)
inline size_t formatText(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
#endif

inline size_t formatText(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = formatTextV(out, size, format, args);
    va_end(args);
    return n;
}
