// Sine, cosine and arctangent in long double, computed by this code alone
// rather than by the platform's maths library: the C runtimes of our two
// targets disagree in the last bits, and the 32-bit Windows one, which uses
// the x87 fsin and fcos instructions, reduces its argument with a 66-bit pi
// and is wrong in all but a few bits near multiples of pi/2. The same
// operations in the same order give the same bits on every target, given
// what every module entry sets: the x87 unit at 64-bit precision, rounding
// to nearest. Each result is within about half an ulp of the true value
// (a correction of a few hundredths of an ulp comes on top of the one
// rounding).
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

// Taylor coefficients, each the long double nearest the exact fraction.
// On |r| <= pi/4 the terms left out are below 2^-70 of the result.
inline constexpr ext kSinTerms[10] = {  // (-1)^k / (2k+1)!, k = 1..10
    -0xAAAAAAAAAAAAAAABp-66L, 0x8888888888888889p-70L,  -0xD00D00D00D00D00Dp-76L,
    0xB8EF1D2AB6399C7Dp-82L,  -0xD7322B3FAA271C7Fp-89L, 0xB092309D43684BE5p-96L,
    -0xD73F9F399DC0F88Fp-104L, 0xCA963B81856A5359p-112L, -0x97A4DA340A0AB926p-120L,
    0xB8DC77B6E7AB8C5Fp-129L};
inline constexpr ext kCosTerms[9] = {  // (-1)^k / (2k)!, k = 2..10
    0xAAAAAAAAAAAAAAABp-68L,  -0xB60B60B60B60B60Bp-73L, 0xD00D00D00D00D00Dp-79L,
    -0x93F27DBBC4FAE397p-85L, 0x8F76C77FC6C4BDAAp-92L,  -0xC9CBA54603E4E906p-100L,
    0xD73F9F399DC0F88Fp-108L, -0xB413C31DCBECBBDEp-116L, 0xF2A15D201011283Dp-125L};
// On |u| <= 3/16 the arctangent's terms left out are below 2^-70 of it.
inline constexpr ext kAtanTerms[13] = {  // (-1)^k / (2k+1), k = 1..13
    -0xAAAAAAAAAAAAAAABp-65L, 0xCCCCCCCCCCCCCCCDp-66L,  -0x9249249249249249p-66L,
    0xE38E38E38E38E38Ep-67L,  -0xBA2E8BA2E8BA2E8Cp-67L, 0x9D89D89D89D89D8Ap-67L,
    -0x8888888888888889p-67L, 0xF0F0F0F0F0F0F0F1p-68L,  -0xD79435E50D79435Ep-68L,
    0xC30C30C30C30C30Cp-68L,  -0xB21642C8590B2164p-68L, 0xA3D70A3D70A3D70Ap-68L,
    -0x97B425ED097B425Fp-68L};

// ---- sine and cosine near zero ------------------------------------------------------

// sin(hi + lo) for |hi| <= pi/4 (a hair more) and |lo| <= half an ulp of hi.
inline ext sinkernel(ext hi, ext lo) {
    const ext z = hi * hi;
    ext p = kSinTerms[9];
    for (int i = 8; i >= 0; --i) p = kSinTerms[i] + z * p;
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
    ext p = kCosTerms[8];
    for (int i = 7; i >= 0; --i) p = kCosTerms[i] + z * p;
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
    // Adding 1.5 * 2^63 rounds to an integer, which then sits in the low
    // bits of the significand.
    const ext shifted = x * kTwoOverPiLd + 0x1.8p63L;
    uint64_t bits;
    std::memcpy(&bits, &shifted, 8);
    const ext n = shifted - 0x1.8p63L;
    // x and n * part 1 lie within a factor of 2: the difference is exact,
    // and each later step keeps its rounding error.
    const ext t = x - n * kPio2Part1;
    ext s1, e1, s2, e2;
    twosum(t, -(n * kPio2Part2), s1, e1);
    twosum(s1, -(n * kPio2Part3), s2, e2);
    twosum(s2, (e1 + e2) - n * kPio2Part4, hi, lo);
    return static_cast<unsigned>(bits) & 3u;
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
    const ext q = num / den;

    int centre = 0;
    ext uhi = q, ulo = 0.0L, tail = 0.0L;
    if (q >= 0x1p-40L) {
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
        // atan(q) = atan(c) + atan(u), u = (q - c) / (1 + q c), formed from
        // num and den: the numerator is exact, the denominator kept as a sum.
        ext N = num, Dhi = den, Dlo = 0.0L;
        if (q >= 11.0L / 16) {
            centre = 3;
            N = num - den;
            fastsum(den, num, Dhi, Dlo);
        } else if (q >= 7.0L / 16) {
            centre = 2;
            N = 2.0L * num - den;
            fastsum(2.0L * den, num, Dhi, Dlo);
        } else if (q >= 3.0L / 16) {
            centre = 1;
            N = 4.0L * num - den;
            fastsum(4.0L * den, num, Dhi, Dlo);
        }
        uhi = N / Dhi;
        ext p, pe;
        twoprod(uhi, Dhi, p, pe);
        ulo = (((N - p) - pe) - uhi * Dlo) / Dhi;
        const ext z = uhi * uhi;
        ext poly = kAtanTerms[12];
        for (int i = 11; i >= 0; --i) poly = kAtanTerms[i] + z * poly;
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
