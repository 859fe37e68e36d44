/*
 * Derives the blink phase from the time alone, so no state is kept between calls.
 */
#include "hosts/presentation/blink_phase.h"

#include <cmath>

namespace kaleidra {

namespace {
double halfPeriodIndex(double timeS) { return std::floor(timeS / kBlinkHalfPeriodS); }
}  // namespace

// Even half periods are lit: 0.3 s has index 1 and is dark, and the next turn comes at 0.5 s.
bool blinkLitAt(double timeS) { return std::fmod(halfPeriodIndex(timeS), 2.0) == 0.0; }

double nextBlinkTurn(double timeS) { return (halfPeriodIndex(timeS) + 1) * kBlinkHalfPeriodS; }

bool frameBlinks(const Frame& frame) {
    if (!frame.isText) return false;
    if (frame.cursorVisible) return true;
    const int cellCount = frame.textRows * frame.textColumns;
    for (int i = 0; i < cellCount; ++i) {
        if ((frame.cells[i].attribute & 0x80) != 0) return true;
    }
    return false;
}

}  // namespace kaleidra
