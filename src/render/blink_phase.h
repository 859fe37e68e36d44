#pragma once
// The text blink: blinking characters and the cursor turn on and off together,
// about twice a second, on the host's time line.

#include "machine/adapter/frame.h"

namespace kaleidra {

inline constexpr double kBlinkHalfPeriodS = 0.25;

// Whether blinking characters and the cursor are lit at `timeS`.
bool blinkLitAt(double timeS);
// The first moment after `timeS` at which the phase turns.
double nextBlinkTurn(double timeS);
// Whether any character of a text frame has the blink attribute.
bool hasBlinkingText(const Frame& frame);
// Whether the frame looks different in the two phases, cursor included.
bool frameBlinks(const Frame& frame);

}  // namespace kaleidra
