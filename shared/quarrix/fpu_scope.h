// The host may run the x87 unit at 53-bit precision, under which long double
// arithmetic silently rounds like double. Every entry from outside (the
// collision module's initint, maincall and terrain API; the core's adapters
// that compute in long double) holds one of these for its whole call: it
// sets full extended precision and round-to-nearest, and restores the
// caller's settings on the way out.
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

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))

// x87 control word: precision control in bits 8-9 (11 = 64-bit mantissa),
// rounding control in bits 10-11 (00 = to nearest). Exception masks are left
// as the caller set them.
// MXCSR: rounding control in bits 13-14 (00 = to nearest); flush-to-zero
// (bit 15) and denormals-are-zero (bit 6) are cleared so that double
// arithmetic in SSE registers gives the IEEE results on every host.
inline ExtendedPrecisionScope::ExtendedPrecisionScope() {
    constexpr unsigned short kX87PrecisionAndRounding = 0x0F00;
    constexpr unsigned short kX87Extended = 0x0300;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87control_) : : "memory");
    unsigned short cw = static_cast<unsigned short>((x87control_ & ~kX87PrecisionAndRounding) | kX87Extended);
    __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory");
#if defined(__SSE__)
    constexpr unsigned int kMxcsrRoundingFtzDaz = 0x6000u | 0x8000u | 0x0040u;
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
    unsigned int m = mxcsr_ & ~kMxcsrRoundingFtzDaz;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(m) : "memory");
#endif
}

inline ExtendedPrecisionScope::~ExtendedPrecisionScope() {
#if defined(__SSE__)
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#endif
    __asm__ __volatile__("fldcw %0" : : "m"(x87control_) : "memory");
}

#else

// No x87 unit, or a compiler whose long double is double (the host's own on
// Windows, whose runtime keeps SSE at its defaults): nothing to set.
inline ExtendedPrecisionScope::ExtendedPrecisionScope() {}
inline ExtendedPrecisionScope::~ExtendedPrecisionScope() {}

#endif
