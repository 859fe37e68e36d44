/*
 * Draws random segments on a 320 by 200 area until the stored count is reached or a key is
 * pressed; only a run that reaches its count prints DONE and waits for a key.
 */
#include <cmath>

#include "effects/scatter/scatter_effects.h"

namespace kaleidra {

void randomLinesEffect(Program& program) {
    Display& display = program.display;
    Console& console = program.console;
    display.setScreenMode(program.shared.colorMode);
    const float lineCount = program.stored.lineCount;
    for (float line = 1; line <= lineCount; line += 1) {
        // Each segment takes its random values in the order x1, y1, x2, y2, colour, so reordering
        // these lines changes the picture.
        const float x1 = std::floor(console.randomUnit() * 320.0f);
        const float y1 = std::floor(console.randomUnit() * 200.0f);
        const float x2 = std::floor(console.randomUnit() * 320.0f);
        const float y2 = std::floor(console.randomUnit() * 200.0f);
        const float colour = std::floor(console.randomUnit() * program.shared.colorCount);
        display.drawLine(at(x1, y1), at(x2, y2), colour, LineShape::Segment);
        if (!console.pollKey().empty()) return;
    }
    console.locate(25, 1);
    console.printText("DONE", false);
    console.waitKey();
}

}  // namespace kaleidra
