// Floating-point settings as a host may leave them: the x87 unit at 53-bit
// precision (as common Windows compilers' runtimes set it) and a rounding
// mode other than to-nearest, in both the x87 unit and SSE.
#pragma once

#include <cstdint>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#define QX_TEST_HAS_X87 1

struct FpuSettings {
    uint16_t x87;
    uint32_t mxcsr;
};

inline FpuSettings readfpu() {
    FpuSettings s{};
    __asm__ __volatile__("fnstcw %0" : "=m"(s.x87) : : "memory");
    __asm__ __volatile__("stmxcsr %0" : "=m"(s.mxcsr) : : "memory");
    return s;
}

inline void writefpu(const FpuSettings& s) {
    __asm__ __volatile__("fldcw %0" : : "m"(s.x87) : "memory");
    __asm__ __volatile__("ldmxcsr %0" : : "m"(s.mxcsr) : "memory");
}

// 53-bit precision; rounding toward zero unless nearest is asked for.
// Tests try both: some wrong results only show under one of them (toward
// zero can land a too-coarse computation on the right answer by chance).
inline FpuSettings hostlike(const FpuSettings& from, bool nearest = false) {
    FpuSettings s = from;
    s.x87 = static_cast<uint16_t>((s.x87 & ~0x0F00u) | 0x0200u | (nearest ? 0u : 0x0C00u));
    s.mxcsr = (s.mxcsr & ~0x6000u) | (nearest ? 0u : 0x6000u);
    return s;
}

// Runs fn with the host-like settings in force and puts the test's own back
// afterwards; returns the settings as fn left them.
template <typename Fn>
FpuSettings underhostfpu(Fn fn, bool nearest = false) {
    const FpuSettings own = readfpu();
    writefpu(hostlike(own, nearest));
    fn();
    const FpuSettings after = readfpu();
    writefpu(own);
    return after;
}

// Exception flags raised so far: x87 status word bits 0-5, MXCSR bits 0-5.
struct FpuFlags {
    uint16_t x87;
    uint32_t mxcsr;
};

inline FpuFlags readfpuflags() {
    uint16_t status = 0;
    uint32_t mxcsr = 0;
    __asm__ __volatile__("fnstsw %0" : "=m"(status) : : "memory");
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr) : : "memory");
    return FpuFlags{static_cast<uint16_t>(status & 0x3Fu), mxcsr & 0x3Fu};
}

inline void clearfpuflags() {
    uint32_t mxcsr = 0;
    __asm__ __volatile__("fnclex" : : : "memory");
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr) : : "memory");
    mxcsr &= ~0x3Fu;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

// Divide-by-zero (bit 2) and invalid operation (bit 0) unmasked in both the
// x87 unit (control word bits 0-5) and SSE (MXCSR bits 7-12), as a host that
// wants to trap them sets them; no MXCSR flag raised.
inline FpuSettings trapping(const FpuSettings& from) {
    FpuSettings s = from;
    s.x87 = static_cast<uint16_t>(s.x87 & ~0x0005u);
    s.mxcsr &= ~((0x0005u << 7) | 0x3Fu);
    return s;
}

#else
#define QX_TEST_HAS_X87 0
#endif
