#pragma once
// The colour sweep: a row of bars drawn from right to left again and again,
// each sweep with the colours moved on by one, until a key ends it.

#include <optional>

#include "program/program.h"

namespace kaleidra {

// The fixed parameters of one sweep effect; positions are pixels.
struct SweepRow {
    float mode;
    std::optional<float> paletteSet;  // chosen after the mode switch, if any
    float step;                       // between the left edges of successive bars
    float divisor;                    // x is divided by it in the colour formula
    float reach;                      // the bar's second corner is at x + reach
    float colourCount;                // colours run 0 to colourCount - 1
};

void colorSweep(Program& program, const SweepRow& row);

}  // namespace kaleidra
