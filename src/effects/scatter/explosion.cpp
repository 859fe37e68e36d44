#include "effects/scatter/scatter_effects.h"
#include "effects/shared/wave_colours.h"
#include "machine/numbers.h"

namespace kaleidra {

// A flat disc of the typed size, then three waves of concentric circles out
// of the centre: a ball, a ball regrowing over it and a wipe in black.
void explosionEffect(Program& program) {
    Display& display = program.display;
    Console& console = program.console;
    display.setScreenMode(program.shared.colorMode);
    const WaveColours colours = chooseWaveColours(program);
    console.locate(1, 1);
    const float size = console.inputNumber("Size in pixels:", false);

    const Point centre = at(160, 100);
    display.drawEllipse(centre, size, 1, 0.5);
    display.floodFill(offset(0, 0), 1);

    // Each wave's radius is a whole number of pixels: for a fractional size
    // the second wave's radii (0.5, 1.5, ...) round to the third's (0, 2,
    // ...), so the wipe covers every ring it drew.
    const auto ring = [&](float radius, double colour) {
        display.drawEllipse(centre, nearestEven(radius), colour);
    };
    const float lastStep = 3.0f * size;
    for (float r = 1; r <= lastStep; r += 1) {
        if (r < size) ring(r, colours.first);
        if (size <= r && r < 2.0f * size) ring(r - size, colours.second);
        if (r >= 2.0f * size) ring(r - 2.0f * size, colours.third);
    }
    console.waitKey();
}

}  // namespace kaleidra
