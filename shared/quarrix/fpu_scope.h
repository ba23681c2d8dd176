// The host may run the x87 unit at 53-bit precision, under which long double
// arithmetic silently rounds like double, and it may unmask floating-point
// exceptions, under which a zero camera distance or a terrain answer that is
// not a number would trap inside the module. Every entry from outside (the
// collision module's initint, maincall and terrain API; the core's adapters
// that compute in long double) holds one of these for its whole call: it
// sets full extended precision and round-to-nearest with every exception
// masked, and gives the caller back its own settings and exception flags on
// the way out.
#pragma once

#include <cstdint>

class ExtendedPrecisionScope {
public:
    ExtendedPrecisionScope();
    ~ExtendedPrecisionScope();
    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

private:
    uint16_t x87control_ = 0;
    uint16_t x87status_ = 0;
    uint32_t mxcsr_ = 0;
};

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#define QX_FPU_SCOPE_X87 1

// x87 control word: exception masks in bits 0-5 (1 = masked), precision
// control in bits 8-9 (11 = 64-bit mantissa), rounding control in bits
// 10-11 (00 = to nearest).
// MXCSR: exception masks in bits 7-12, rounding control in bits 13-14
// (00 = to nearest); flush-to-zero (bit 15) and denormals-are-zero (bit 6)
// are cleared so that double arithmetic in SSE registers gives the IEEE
// results on every host.
inline ExtendedPrecisionScope::ExtendedPrecisionScope() {
    constexpr uint16_t kX87MasksPrecisionRounding = 0x0F3F;
    constexpr uint16_t kX87ExtendedAllMasked = 0x033F;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87control_) : : "memory");
    __asm__ __volatile__("fnstsw %0" : "=m"(x87status_) : : "memory");
    uint16_t cw = static_cast<uint16_t>((x87control_ & ~kX87MasksPrecisionRounding) | kX87ExtendedAllMasked);
    __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory");
#if defined(__SSE__)
    constexpr uint32_t kMxcsrRoundingFtzDaz = 0x6000u | 0x8000u | 0x0040u;
    constexpr uint32_t kMxcsrAllMasked = 0x1F80u;
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
    uint32_t m = (mxcsr_ & ~kMxcsrRoundingFtzDaz) | kMxcsrAllMasked;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(m) : "memory");
#endif
}

// The x87 exception flags raised inside would, once the caller's masks are
// back, trap at the caller's next x87 instruction: the status word's flags
// (bits 0-7 and 15) are set back to the caller's. Where the caller had none,
// fnclex clears them; otherwise the whole environment is stored, its control
// word and flags set back, and loaded again (fnstenv and fldenv are slow).
// The register stack and its tags are left as they are (a result may be on
// it).
inline ExtendedPrecisionScope::~ExtendedPrecisionScope() {
#if defined(__SSE__)
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#endif
    constexpr uint16_t kStatusFlags = 0x80FF;
    uint16_t status = 0;
    __asm__ __volatile__("fnstsw %0" : "=m"(status) : : "memory");
    if (((status ^ x87status_) & kStatusFlags) == 0) {
        __asm__ __volatile__("fldcw %0" : : "m"(x87control_) : "memory");
        return;
    }
    if ((x87status_ & kStatusFlags) == 0) {
        __asm__ __volatile__("fnclex" : : : "memory");
        __asm__ __volatile__("fldcw %0" : : "m"(x87control_) : "memory");
        return;
    }
    struct X87Environment {
        uint16_t control, unused0, status, unused1, tags, unused2;
        uint32_t instruction;
        uint16_t codeSelector, opcode;
        uint32_t operand;
        uint16_t operandSelector, unused3;
    } env;
    static_assert(sizeof(X87Environment) == 28, "the protected-mode x87 environment is 28 bytes");
    __asm__ __volatile__("fnstenv %0" : "=m"(env) : : "memory");
    env.control = x87control_;
    env.status = static_cast<uint16_t>((env.status & ~kStatusFlags) | (x87status_ & kStatusFlags));
    __asm__ __volatile__("fldenv %0" : : "m"(env) : "memory");
}

#else

// No x87 unit, or a compiler whose long double is double (the host's own on
// Windows, whose runtime keeps SSE at its defaults): nothing to set.
inline ExtendedPrecisionScope::ExtendedPrecisionScope() {}
inline ExtendedPrecisionScope::~ExtendedPrecisionScope() {}

#endif
