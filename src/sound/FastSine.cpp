#include "sound/FastSine.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Above this the reduction below would lose accuracy.
constexpr double largestFastAngle = 1048576.0;

constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
// Pi/2 in three parts; the first two have 33 significant bits, so k times either is exact for
// every quarter-turn count k below 2^20, and the remainder stays accurate next to multiples of
// pi/2 where the sine is tiny.
constexpr double halfPiHigh = 0x1.921fb54400000p+0;
constexpr double halfPiMiddle = 0x1.0b4611a600000p-34;
constexpr double halfPiLow = 0x1.3198a2e037073p-69;
// Adding and subtracting 1.5 * 2^52 rounds to the nearest integer without a call.
constexpr double roundingShift = 0x1.8p52;
constexpr std::uint64_t signBit = std::uint64_t{1} << 63;

// Taylor terms; on |r| <= pi/4 the first one left out is below 1e-19.
[[gnu::always_inline]] inline double sinNearZero(double r) {
    const double z = r * r;
    const double tail =
        -0x1.5555555555555p-3 +
        z * (0x1.1111111111111p-7 +
             z * (-0x1.a01a01a01a01ap-13 +
                  z * (0x1.71de3a556c734p-19 +
                       z * (-0x1.ae64567f544e4p-26 +
                            z * (0x1.6124613a86d09p-33 +
                                 z * (-0x1.ae7f3e733b81fp-41 + z * 0x1.952c77030ad4ap-49))))));
    return r + r * z * tail;
}

[[gnu::always_inline]] inline double cosNearZero(double r) {
    const double z = r * r;
    const double tail =
        0x1.5555555555555p-5 +
        z * (-0x1.6c16c16c16c17p-10 +
             z * (0x1.a01a01a01a01ap-16 +
                  z * (-0x1.27e4fb7789f5cp-22 +
                       z * (0x1.1eed8eff8d898p-29 +
                            z * (-0x1.93974a8c07c9dp-37 +
                                 z * (0x1.ae7f3e733b81fp-45 + z * -0x1.6827863b97d97p-53))))));
    return (1.0 - 0.5 * z) + z * z * tail;
}

// Everything is done with bit operations rather than branches, so the loops vectorize. Answers
// false, leaving `values` as they were, when an angle is out of range or not finite.
[[gnu::always_inline]] inline bool sinesInRange(double* values, std::size_t count) {
    // Bit patterns of non-negative doubles order like their values, infinities and NaN above all
    // finite ones: the difference to the limit wraps to the top bit exactly when it is exceeded.
    constexpr std::uint64_t limitBits = std::bit_cast<std::uint64_t>(largestFastAngle);
    std::uint64_t exceeded = 0;
    for (std::size_t i = 0; i < count; ++i) {
        exceeded |= limitBits - (std::bit_cast<std::uint64_t>(values[i]) & ~signBit);
    }
    if ((exceeded & signBit) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i];
        const double shifted = x * twoOverPi + roundingShift;
        const double k = shifted - roundingShift;
        const double r = ((x - k * halfPiHigh) - k * halfPiMiddle) - k * halfPiLow;
        // The low bits of the shifted sum are k modulo 4: odd quarter turns take the cosine, the
        // upper two quarters flip the sign.
        const std::uint64_t quarter = std::bit_cast<std::uint64_t>(shifted);
        const std::uint64_t takeCos = 0 - (quarter & 1);
        const std::uint64_t bits = (std::bit_cast<std::uint64_t>(cosNearZero(r)) & takeCos) |
                                   (std::bit_cast<std::uint64_t>(sinNearZero(r)) & ~takeCos);
        values[i] = std::bit_cast<double>(bits ^ ((quarter & 2) << 62));
    }
    return true;
}

bool sinesPortable(double* values, std::size_t count) {
    return sinesInRange(values, count);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four angles to a register where the processor has them; the build itself targets the x86-64
// baseline of two.
[[gnu::target("avx2,fma")]] bool sinesWide(double* values, std::size_t count) {
    return sinesInRange(values, count);
}

bool hasWideVectors() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return wide;
}
#else
bool sinesWide(double* values, std::size_t count) {
    return sinesInRange(values, count);
}

bool hasWideVectors() {
    return false;
}
#endif

}  // namespace

void sineInPlace(std::span<double> angles) {
    const bool done = hasWideVectors() ? sinesWide(angles.data(), angles.size())
                                       : sinesPortable(angles.data(), angles.size());
    if (!done) {
        for (double& x : angles) {
            x = std::sin(x);
        }
    }
}
