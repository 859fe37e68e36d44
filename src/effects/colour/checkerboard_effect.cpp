#include "effects/colour/colour_effects.h"

namespace kaleidra {

// A grid of 32 by 20 cells in a 640 by 200 window, every cell whose column
// and row add up to an even number filled, all in the default colour.
void checkerboardEffect(Program& program) {
    Display& display = program.display;
    display.setScreenMode(program.shared.graphicsMode);
    display.setWindow(0, 0, 639, 199, true);

    for (float x = 0; x <= 639; x += 20) display.drawLine(at(x, 0), at(x, 199));
    for (float y = 0; y <= 199; y += 10) display.drawLine(at(0, y), at(639, y));

    // Seeds at cell centres: one cell of an even column pair and row pair,
    // then the one diagonally below right of it.
    for (float x = 10; x <= 630; x += 40) {
        for (float y = 5; y <= 185; y += 20) {
            display.floodFill(at(x, y));
            display.floodFill(at(x + 20, y + 10));
        }
    }

    while (program.console.pollKey().empty()) {
    }
}

}  // namespace kaleidra
