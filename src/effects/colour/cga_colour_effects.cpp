#include "effects/colour/colour_effects.h"
#include "effects/colour/colour_sweep.h"

namespace kaleidra {

namespace {

constexpr float kPaletteSet1 = 1;

}  // namespace

// Four-colour bars 80 pixels wide in palette set 1.
void cgaColorEffect1(Program& program) {
    colorSweep(program, SweepRow{1, kPaletteSet1, 80, 80, 79, 4});
}

// A fan of four slanted lines, moved one pixel to the right per pass, all
// meeting at the bottom; the first is vertical.
void cgaColorEffect2(Program& program) {
    Display& display = program.display;
    display.setScreenMode(1);
    display.setColors(std::nullopt, kPaletteSet1);

    struct FanLine {
        float startOffset;
        float colour;
    };
    constexpr FanLine kFan[] = {{1280, 0}, {960, 1}, {640, 2}, {320, 3}};
    for (float x = -1280; x <= 0; x += 1) {
        for (const FanLine& line : kFan) {
            display.drawLine(at(x + line.startOffset, 0), at(x + 1280, 200), line.colour,
                             LineShape::Segment);
        }
    }
    program.console.waitKey();
}

}  // namespace kaleidra
