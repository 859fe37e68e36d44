#include "effects/colour/colour_sweep.h"

#include "machine/numbers.h"

namespace kaleidra {

namespace {

constexpr float kScreenRight = 320;
constexpr float kBarBottom = 200;
constexpr float kPauseS = 0.02f;

// Reads the clock until it has moved on by the pause; the console sleeps to
// the next tick rather than spin.
void pauseAfterBar(Console& console) {
    const float start = console.secondsSinceMidnight();
    const float until = start + kPauseS;
    while (console.secondsSinceMidnight() < until) {
    }
}

}  // namespace

void colorSweep(Program& program, const SweepRow& row) {
    Display& display = program.display;
    Console& console = program.console;
    display.setScreenMode(row.mode);
    if (row.paletteSet) display.setColors(std::nullopt, *row.paletteSet);

    float colorOffset = 0;
    for (;;) {
        for (float x = kScreenRight; x >= 0; x -= row.step) {
            float colour = single(nearestEven(x / row.divisor + colorOffset));
            if (colour > row.colourCount - 1) colour -= row.colourCount;
            display.drawLine(at(x, 0), at(x + row.reach, kBarBottom), colour, LineShape::FilledBox);
            pauseAfterBar(console);
        }
        colorOffset += 1;
        if (colorOffset == row.colourCount) colorOffset = 0;
        // Keys are looked at only between sweeps.
        if (!console.pollKey().empty()) return;
    }
}

}  // namespace kaleidra
