/*
 * Derives the blink phase from the time alone, with no stored state.
 */
#include "render/blink_phase.h"

#include <cmath>

namespace kaleidra {

namespace {
double halfPeriodIndex(double timeS) { return std::floor(timeS / kBlinkHalfPeriodS); }
}  // namespace

// Even half periods are lit: 0.3 s falls in index 1, dark until 0.5 s.
bool blinkLitAt(double timeS) { return std::fmod(halfPeriodIndex(timeS), 2.0) == 0.0; }

double nextBlinkTurn(double timeS) { return (halfPeriodIndex(timeS) + 1) * kBlinkHalfPeriodS; }

bool hasBlinkingText(const Frame& frame) {
    if (!frame.isText) return false;
    const int cellCount = frame.textRows * frame.textColumns;
    for (int i = 0; i < cellCount; ++i) {
        if (textBlinks(frame.cells[i].attribute)) return true;
    }
    return false;
}

bool frameBlinks(const Frame& frame) {
    // A visible cursor settles it without scanning the cells.
    return frame.isText && (frame.cursorVisible || hasBlinkingText(frame));
}

}  // namespace kaleidra
