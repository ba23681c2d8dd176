// Sine, cosine and arctangent in long double, computed by this code alone
// rather than by the platform's maths library: the C runtimes of our two
// targets disagree in the last bits, and the 32-bit Windows one, which uses
// the x87 fsin and fcos instructions, reduces its argument with a 66-bit pi
// and is wrong in all but a few bits near multiples of pi/2. The same
// operations in the same order give the same bits on every target, given
// what every module entry sets: the x87 unit at 64-bit precision, rounding
// to nearest. Each result is within 0.75 ulp of the true value, and in
// most cases the long double nearest it.
//
// Special values as the C library gives them: a sine or cosine of an
// infinity or of not-a-number is not-a-number, the sine keeps the sign of
// zero, and qxatan2 follows the IEEE cases for zeros and infinities.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if LDBL_MANT_DIG == 64

#include "quarrix/two_over_pi_bits.h"

namespace qxtrig {

typedef long double ext;

// ---- exact building blocks ------------------------------------------------------------

// s + e == a + b exactly; needs |a| >= |b| (or a == 0).
inline void fastsum(ext a, ext b, ext& s, ext& e) {
    s = a + b;
    e = b - (s - a);
}

// s + e == a + b exactly, for any order of magnitude.
inline void twosum(ext a, ext b, ext& s, ext& e) {
    s = a + b;
    const ext bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// hi + lo == a, each with at most 32 significant bits, so that products of
// the halves are exact.
inline void split(ext a, ext& hi, ext& lo) {
    const ext t = 0x1.00000001p32L * a;
    hi = t - (t - a);
    lo = a - hi;
}

// p + e == a * b exactly (no fused multiply-add on the x87 unit).
inline void twoprod(ext a, ext b, ext& p, ext& e) {
    p = a * b;
    ext ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    e = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
}

// 2^k for k in the normal range, built from its bits.
inline ext pow2(int k) {
    const uint64_t mantissa = 0x8000000000000000ull;
    const uint16_t exponent = static_cast<uint16_t>(k + 16383);
    unsigned char b[sizeof(ext)] = {};
    std::memcpy(b, &mantissa, 8);
    std::memcpy(b + 8, &exponent, 2);
    ext r;
    std::memcpy(&r, b, sizeof r);
    return r;
}

// ---- constants ------------------------------------------------------------------------

inline constexpr ext kPi = 0xC90FDAA22168C235p-62L;
inline constexpr ext kPio2 = 0xC90FDAA22168C235p-63L;
inline constexpr ext kPio2Lo = -0xECE675D1FC8F8CBBp-129L;  // pi/2 - kPio2
inline constexpr ext kPio4 = 0xC90FDAA22168C235p-64L;
inline constexpr ext k3Pio4 = 0x96CBE3F9990E91A8p-62L;
inline constexpr ext kTwoOverPiLd = 0xA2F9836E4E44152Ap-64L;

// pi/2 in four parts; the first three have at most 42 significant bits, so
// n times each is exact for |n| < 2^22. Together they miss pi/2 by 2.5e-60.
inline constexpr ext kPio2Part1 = 0xC90FDAA221800000p-63L;
inline constexpr ext kPio2Part2 = -0xB9EE59D9CD000000p-106L;
inline constexpr ext kPio2Part3 = 0xA2E0370734400000p-149L;
inline constexpr ext kPio2Part4 = 0xA4093822299F31D0p-193L;

// Taylor coefficients: the first few the long double nearest the exact
// fraction, the rest the nearest double (their terms are small enough that
// a double's rounding stays below 2^-70 of the result, and a double operand
// loads far faster on the x87 unit). On |r| <= pi/4 the terms left out are
// below 2^-70 of the result.
inline constexpr ext kSinHead[3] = {  // (-1)^k / (2k+1)!, k = 1..3
    -0xAAAAAAAAAAAAAAABp-66L, 0x8888888888888889p-70L, -0xD00D00D00D00D00Dp-76L};
inline constexpr double kSinTail[7] = {  // k = 4..10
    0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41,
    0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66};
inline constexpr ext kCosHead[2] = {  // (-1)^k / (2k)!, k = 2..3
    0xAAAAAAAAAAAAAAABp-68L, -0xB60B60B60B60B60Bp-73L};
inline constexpr double kCosTail[7] = {  // k = 4..10
    0x1.a01a01a01a01ap-16, -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37,
    0x1.ae7f3e733b81fp-45, -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62};
// On |u| <= 3/16 the arctangent's terms left out are below 2^-70 of it.
inline constexpr ext kAtanHead[3] = {  // (-1)^k / (2k+1), k = 1..3
    -0xAAAAAAAAAAAAAAABp-65L, 0xCCCCCCCCCCCCCCCDp-66L, -0x9249249249249249p-66L};
inline constexpr double kAtanTail[10] = {  // k = 4..13
    0x1.c71c71c71c71cp-4, -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4, -0x1.1111111111111p-4,
    0x1.e1e1e1e1e1e1ep-5, -0x1.af286bca1af28p-5, 0x1.8618618618618p-5, -0x1.642c8590b2164p-5,
    0x1.47ae147ae147bp-5, -0x1.2f684bda12f68p-5};

// ---- sine and cosine near zero ------------------------------------------------------

// c[0] + c[1] z + ... + c[n-1] z^(n-1), as Horner's rule in z^2 over pairs
// of terms: half the chain of dependent operations of plain Horner, the
// same accuracy for these small corrections.
template <int n>
inline ext polynomial(const double (&c)[n], ext z) {
    const ext z2 = z * z;
    ext p = n % 2 ? c[n - 1] : c[n - 2] + c[n - 1] * z;
    for (int i = n % 2 ? n - 3 : n - 4; i >= 0; i -= 2) p = (c[i] + c[i + 1] * z) + z2 * p;
    return p;
}

// sin(hi + lo) for |hi| <= pi/4 (a hair more) and |lo| <= half an ulp of hi.
inline ext sinkernel(ext hi, ext lo) {
    const ext z = hi * hi;
    const ext p = kSinHead[0] + z * (kSinHead[1] + z * (kSinHead[2] + z * polynomial(kSinTail, z)));
    return hi + ((hi * z) * p + lo * (1.0L - 0.5L * z));
}

// cos(hi + lo), same range. 1 - z/2 is formed with its rounding error
// carried, and z = hi * hi exactly, which keeps the result within an ulp
// where cos is close to 1.
inline ext coskernel(ext hi, ext lo) {
    ext z, zlo;
    twoprod(hi, hi, z, zlo);
    const ext hz = 0.5L * z;
    const ext w = 1.0L - hz;
    const ext p = kCosHead[0] + z * (kCosHead[1] + z * polynomial(kCosTail, z));
    return w + (((1.0L - w) - hz) + ((z * z) * p - (0.5L * zlo + hi * lo)));
}

// ---- argument reduction -------------------------------------------------------------

// |x| >= 2^22: x * 2/pi from the bits of 2/pi that matter (Payne and Hanek),
// in integer arithmetic. Returns n mod 4 and x - n*pi/2 as hi + lo.
inline unsigned reducelarge(ext x, ext& hi, ext& lo) {
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, &x, 8);
    std::memcpy(&se, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    const int e = static_cast<int>(se & 0x7FFF) - 16383 - 63;  // |x| = m * 2^e, e >= -41
    // Words before k0 only add multiples of 4 to x * 2/pi.
    const int k0 = e >= 34 ? (e - 34) / 32 + 1 : 0;

    // p = m * (words k0 .. k0+7), ten 32-bit limbs, least significant first.
    uint32_t p[10] = {};
    const uint64_t ml[2] = {m & 0xFFFFFFFFu, m >> 32};
    for (int j = 0; j < 8; ++j) {
        const uint64_t w = kTwoOverPi[k0 + 7 - j];
        uint64_t carry = 0;
        for (int i = 0; i < 2; ++i) {
            const uint64_t t = w * ml[i] + p[i + j] + carry;
            p[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        for (int k = j + 2; carry != 0 && k < 10; ++k) {
            const uint64_t t = p[k] + carry;
            p[k] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    // Bit s of p has weight 1; at least 222 bits lie below it.
    const int s = 32 * (k0 + 8) - e;
    auto bit = [&p](int i) -> unsigned { return i < 0 || i >= 320 ? 0u : (p[i >> 5] >> (i & 31)) & 1u; };
    unsigned n = bit(s) | (bit(s + 1) << 1);
    const bool above = bit(s - 1) != 0;  // fraction >= 1/2: round n up
    auto keepfraction = [&p, s]() {
        for (int i = 0; i < 10; ++i) {
            if (32 * i >= s) p[i] = 0;
            else if (32 * (i + 1) > s) p[i] &= (1u << (s - 32 * i)) - 1u;
        }
    };
    keepfraction();
    if (above) {
        n = (n + 1) & 3u;
        // 1 - fraction: the two's complement below bit s.
        uint64_t carry = 1;
        for (uint32_t& limb : p) {
            const uint64_t t = static_cast<uint64_t>(static_cast<uint32_t>(~limb)) + carry;
            limb = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        keepfraction();
    }
    int lead = 319;
    while (lead >= 0 && bit(lead) == 0) --lead;
    if (lead < 0) {
        hi = lo = 0.0L;
    } else {
        auto bits64 = [&bit](int from) {
            uint64_t r = 0;
            for (int i = 63; i >= 0; --i) r = (r << 1) | bit(from + i);
            return r;
        };
        const ext fhi = static_cast<ext>(bits64(lead - 63)) * pow2(lead - 63 - s);
        const ext flo = static_cast<ext>(bits64(lead - 127)) * pow2(lead - 127 - s);
        ext ph, pl;
        twoprod(fhi, kPio2, ph, pl);
        fastsum(ph, pl + (fhi * kPio2Lo + flo * kPio2), hi, lo);
        if (above) {
            hi = -hi;
            lo = -lo;
        }
    }
    if (x < 0) {
        hi = -hi;
        lo = -lo;
        n = (4u - n) & 3u;
    }
    return n;
}

// Returns n mod 4, with n the integer nearest x * 2/pi, and x - n*pi/2 as
// hi + lo to about 2^-125 relative.
inline unsigned reduce(ext x, ext& hi, ext& lo) {
    if (!(std::fabs(x) < 0x1p22L)) return reducelarge(x, hi, lo);
    // Adding and taking away 1.5 * 2^63 rounds to an integer. It has at
    // most 22 bits: a double holds it, and the SSE conversion to int needs
    // no change of the x87 rounding mode.
    const ext n = (x * kTwoOverPiLd + 0x1.8p63L) - 0x1.8p63L;
    const int quadrant = static_cast<int>(static_cast<double>(n));
    // x and n * part 1 lie within a factor of 2: the difference is exact,
    // and each later step keeps its rounding error.
    const ext t = x - n * kPio2Part1;
    ext s1, e1, s2, e2;
    twosum(t, -(n * kPio2Part2), s1, e1);
    twosum(s1, -(n * kPio2Part3), s2, e2);
    twosum(s2, (e1 + e2) - n * kPio2Part4, hi, lo);
    return static_cast<unsigned>(quadrant) & 3u;
}

// ---- arctangent ---------------------------------------------------------------------

// angle = hi + lo for each (case, centre): the centres 0, atan(1/4),
// atan(1/2), pi/4, and the cases angle = centre, pi/2 - centre,
// pi - centre, pi/2 + centre.
struct Split {
    ext hi, lo;
};
inline constexpr Split kAtanBase[4][4] = {
    {{0.0L, 0.0L},
     {0xFADBAFC96406EB15p-66L, 0xDB8F3DEBEF442FCBp-131L},
     {0xED63382B0DDA7B45p-65L, 0xDFC88BD978751A07p-130L},
     {0xC90FDAA22168C235p-64L, -0xECE675D1FC8F8CBBp-130L}},
    {{0xC90FDAA22168C235p-63L, -0xECE675D1FC8F8CBBp-129L},
     {0xA9B464A8F4E7E4D2p-63L, 0xB86B75660F3ECEA4p-130L},
     {0x8DB70C975DF22363p-63L, 0xD19AA220A39AF321p-128L},
     {0xC90FDAA22168C235p-64L, -0xECE675D1FC8F8CBBp-130L}},
    {{0xC90FDAA22168C235p-62L, -0xECE675D1FC8F8CBBp-128L},
     {0xB9621FA58B285383p-62L, 0xDBD3D13842C3F6A6p-127L},
     {0xAB63739CBFAD72CCp-62L, 0xB64ECE6F4AA65986p-129L},
     {0x96CBE3F9990E91A8p-62L, -0xD8D66C2EBEB5D4C6p-127L}},
    {{0xC90FDAA22168C235p-63L, -0xECE675D1FC8F8CBBp-129L},
     {0xE86B509B4DE99F97p-63L, 0xE4FEACD47FA0BF9Cp-128L},
     {0x82345456726FB083p-62L, 0x82FDD01ABFAB0048p-129L},
     {0x96CBE3F9990E91A8p-62L, -0xD8D66C2EBEB5D4C6p-127L}}};

// atan2(a, b) for finite a > 0, b >= 0, or of (a, -b) when xnegative.
inline ext atan2positive(ext a, ext b, bool xnegative) {
    const bool steep = a > b;
    ext num = steep ? b : a, den = steep ? a : b;  // num <= den, den > 0
    const int kase = (steep ? 1 : 0) + (xnegative ? 2 : 0);
    const bool add = kase == 0 || kase == 3;

    int centre = 0;
    ext uhi, ulo = 0.0L, tail = 0.0L;
    if (num < 0x1p-40L * den) {
        uhi = num / den;  // atan q is q to the last bit
    } else {
        // Bring den near 1 (exactly, by powers of 2) so that nothing below
        // overflows or loses bits to underflow; num >= 2^-40 den.
        while (den > 0x1p8000L) {
            num *= 0x1p-8000L;
            den *= 0x1p-8000L;
        }
        while (den < 0x1p-8000L) {
            num *= 0x1p8000L;
            den *= 0x1p8000L;
        }
        // atan(q) = atan(c) + atan(u), u = (q - c) / (1 + q c) for q =
        // num / den, formed from num and den: the numerator is exact (the
        // centre lies within a factor of 2 of q), the denominator kept as a
        // sum.
        ext N = num, Dhi = den, Dlo = 0.0L;
        if (num >= 0.6875L * den) {
            centre = 3;
            N = num - den;
            fastsum(den, num, Dhi, Dlo);
        } else if (num >= 0.4375L * den) {
            centre = 2;
            N = 2.0L * num - den;
            fastsum(2.0L * den, num, Dhi, Dlo);
        } else if (num >= 0.1875L * den) {
            centre = 1;
            N = 4.0L * num - den;
            fastsum(4.0L * den, num, Dhi, Dlo);
        }
        // One division: u to within an ulp, then what it misses, from the
        // remainder (near-exact: N - p is, and pe is p's error).
        const ext inv = 1.0L / Dhi;
        uhi = N * inv;
        ext p, pe;
        twoprod(uhi, Dhi, p, pe);
        ulo = (((N - p) - pe) - uhi * Dlo) * inv;
        const ext z = uhi * uhi;
        const ext poly = kAtanHead[0] + z * (kAtanHead[1] + z * (kAtanHead[2] + z * polynomial(kAtanTail, z)));
        tail = (uhi * z) * poly;
    }
    const Split& base = kAtanBase[kase][centre];
    const ext sign = add ? 1.0L : -1.0L;
    ext s, se;
    fastsum(base.hi, sign * uhi, s, se);
    return s + (se + (base.lo + sign * (ulo + tail)));
}

}  // namespace qxtrig

inline long double qxsin(long double x) {
    using namespace qxtrig;
    const ext a = std::fabs(x);
    if (!(a <= LDBL_MAX)) return x - x;
    if (a < 0x1p-33L) return x;  // x^3/6 is below half an ulp of x
    if (a <= kPio4) return sinkernel(x, 0.0L);
    ext hi, lo;
    switch (reduce(x, hi, lo)) {
        case 0: return sinkernel(hi, lo);
        case 1: return coskernel(hi, lo);
        case 2: return -sinkernel(hi, lo);
        default: return -coskernel(hi, lo);
    }
}

inline long double qxcos(long double x) {
    using namespace qxtrig;
    const ext a = std::fabs(x);
    if (!(a <= LDBL_MAX)) return x - x;
    if (a < 0x1p-33L) return 1.0L;  // x^2/2 is below half an ulp of 1
    if (a <= kPio4) return coskernel(x, 0.0L);
    ext hi, lo;
    switch (reduce(x, hi, lo)) {
        case 0: return coskernel(hi, lo);
        case 1: return -sinkernel(hi, lo);
        case 2: return -coskernel(hi, lo);
        default: return sinkernel(hi, lo);
    }
}

// Both at once, with one argument reduction; the same bits as qxsin and qxcos.
inline void qxsincos(long double x, long double& s, long double& c) {
    using namespace qxtrig;
    const ext a = std::fabs(x);
    if (!(a <= LDBL_MAX)) {
        s = c = x - x;
        return;
    }
    if (a < 0x1p-33L) {
        s = x;
        c = 1.0L;
        return;
    }
    ext hi = x, lo = 0.0L;
    const unsigned n = a <= kPio4 ? 0u : reduce(x, hi, lo);
    const ext sk = sinkernel(hi, lo), ck = coskernel(hi, lo);
    switch (n) {
        case 0: s = sk; c = ck; break;
        case 1: s = ck; c = -sk; break;
        case 2: s = -sk; c = -ck; break;
        default: s = -ck; c = sk; break;
    }
}

inline long double qxatan2(long double y, long double x) {
    using namespace qxtrig;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool xnegative = std::signbit(x);
    const ext a = std::fabs(y), b = std::fabs(x);
    ext r;
    if (a == 0.0L) r = xnegative ? kPi : 0.0L;  // atan2(+-0, -0) is +-pi
    else if (a > LDBL_MAX) r = b > LDBL_MAX ? (xnegative ? k3Pio4 : kPio4) : kPio2;
    else if (b > LDBL_MAX) r = xnegative ? kPi : 0.0L;
    else r = atan2positive(a, b, xnegative);
    return std::signbit(y) ? -r : r;
}

#else

// Without an 80-bit long double (the host's own compiler on Windows builds
// the core module so) the platform's functions stand in; their results are
// accurate but need not match the other builds bit for bit.
inline long double qxsin(long double x) { return std::sin(x); }
inline long double qxcos(long double x) { return std::cos(x); }
inline void qxsincos(long double x, long double& s, long double& c) {
    s = std::sin(x);
    c = std::cos(x);
}
inline long double qxatan2(long double y, long double x) { return std::atan2(y, x); }

#endif
