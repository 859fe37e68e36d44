#pragma once
// The text blink: blinking characters and the cursor turn on and off together,
// about twice a second, on the host's time line.

#include "machine/frame.h"

namespace kaleidra {

inline constexpr double kBlinkHalfPeriodS = 0.25;

// Whether blinking characters and the cursor are lit at `timeS`.
bool blinkLitAt(double timeS);
// The first moment after `timeS` at which the phase turns.
double nextBlinkTurn(double timeS);
// Whether the frame looks different in the two phases.
bool frameBlinks(const Frame& frame);

}  // namespace kaleidra
