#pragma once
// Checks on the numbers the program passes to display and console
// operations. Whole-number arguments are 16-bit on the PC: anything beyond
// overflows; a value out of the operation's range is an illegal call.

#include <cmath>

#include "machine/failure.h"
#include "machine/numbers.h"

namespace kaleidra {

inline int integerArgument(double value) {
    // NaN fails too.
    if (!(std::fabs(value) < 32767.5)) [[unlikely]]
        failOverflow();
    return nearestInt(value);
}

inline int rangedArgument(double value, int low, int high) {
    const int n = integerArgument(value);
    if (n < low || n > high) failIllegalFunctionCall();
    return n;
}

}  // namespace kaleidra
