#include <cmath>

#include "effects/scatter/scatter_effects.h"

namespace kaleidra {
namespace {

// Both bitmaps walk a grid one column at a time, one 5 x 5 square per grid
// point. The last column and row lie off the screen but still take their
// random value and their key poll.
void drawRandomSquares(Program& program, float gridStep) {
    Display& display = program.display;
    Console& console = program.console;
    for (float x = 0; x <= 320; x += gridStep) {
        for (float y = 0; y <= 200; y += gridStep) {
            const float colour = std::floor(console.randomUnit() * program.shared.colorCount);
            display.drawLine(at(x, y), offset(4, 4), colour, LineShape::FilledBox);
            if (!console.pollKey().empty()) return;
        }
    }
}

// The key that stopped the drawing is gone already, so this waits for a
// further one; the mode switch then takes the picture away.
void holdPictureThenLeave(Program& program) {
    program.console.waitKey();
    program.display.setScreenMode(program.shared.isCgaOnly != 0 ? 2 : 9);
}

}  // namespace

void randomBitmapEffect(Program& program) {
    program.display.setScreenMode(program.shared.colorMode);
    drawRandomSquares(program, 5);
    holdPictureThenLeave(program);
}

void weirdRandomBitmapEffect(Program& program) {
    program.display.setScreenMode(program.shared.colorMode);
    if (program.shared.colorMode == 1) program.display.setColors(std::nullopt, 1);
    drawRandomSquares(program, 10);
    holdPictureThenLeave(program);
}

}  // namespace kaleidra
