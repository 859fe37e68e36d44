#pragma once
// The program computes in single precision; integers come from rounding to
// the nearest value with ties to even, as the PC's number conversions do.

#include <cmath>
#include <cstdint>

namespace kaleidra {

// Nearest integer, ties to even (the default floating-point rounding mode).
inline double nearestEven(double value) { return std::nearbyint(value); }

// Nearest integer, ties to even, in two additions instead of a library
// call: exact below 2^51 in magnitude; larger values come out at least that
// large, which is all a range check after it needs.
inline double nearestEvenBelow2To51(double value) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return (value + kShift) - kShift;
}

// Nearest integer as a 32-bit value; callers check the range first.
inline std::int32_t nearestInt(double value) {
    return static_cast<std::int32_t>(nearestEvenBelow2To51(value));
}

// The single-precision number nearest to `value`.
inline float single(double value) { return static_cast<float>(value); }

}  // namespace kaleidra
