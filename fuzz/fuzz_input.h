// Reads a fuzz input as a stream of answers. Every read succeeds: once the
// bytes run out, reads give zero, so a run always ends. Doubles come either as
// raw bits (any value at all) or from a short list of values that tend to
// break numeric code, so the fuzzer reaches both quickly.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    bool flag() { return (byte() & 1) != 0; }

    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }

    double rawdouble() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // A double: raw bits, a troublesome value, or a small everyday one.
    double number() {
        const uint8_t sel = byte();
        if (sel < 32) return rawdouble();
        if (sel < 32 + kSpecialCount) return special(sel - 32);
        // A plain value in [-64, 64) with tenth-metre steps, where the grid
        // rounding's ties live.
        return (static_cast<int>(sel) - 32 - kSpecialCount - 64) * 0.05 + byte() * 0.0001;
    }

    // Fills buf with n bytes (the rest unchanged).
    void bytes(char* buf, size_t n) {
        for (size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(byte());
    }

private:
    static constexpr int kSpecialCount = 24;

    static double special(int i) {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double values[kSpecialCount] = {
            0.0, -0.0, 1.0, -1.0, nan, -nan, inf, -inf,
            1e308, -1e308, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
            std::numeric_limits<double>::denorm_min(), 1e19, -1e19, 9.3e17,
            6371010.0, 1737400.0, 0.05, 0.75,
            1.25, 12.3, -2147483647.0, -3000000000.0};
        return values[i];
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
