#pragma once
// The program computes in single precision; integers come from rounding to
// the nearest value with ties to even, as the PC's number conversions do.

#include <cmath>
#include <cstdint>

namespace kaleidra {

// Nearest integer, ties to even (the default floating-point rounding mode).
inline double nearestEven(double value) { return std::nearbyint(value); }

// Nearest integer as a 32-bit value; callers check the range first.
inline std::int32_t nearestInt(double value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// The single-precision number nearest to `value`.
inline float single(double value) { return static_cast<float>(value); }

}  // namespace kaleidra
