#include <cmath>

#include "effects/scatter/scatter_effects.h"

namespace kaleidra {

void randomCirclesEffect(Program& program) {
    Display& display = program.display;
    Console& console = program.console;
    display.setScreenMode(program.shared.colorMode);
    const float circleCount = program.stored.circleCount;
    const float radius = circleCount > 4000 ? 1.0f : 2.0f;
    for (float circle = 1; circle <= circleCount; circle += 1) {
        const float x = std::floor(console.randomUnit() * 320.0f);
        const float y = std::floor(console.randomUnit() * 200.0f);
        // Shifted down and back up by one: the same values as a plain integer
        // part, black included.
        const float colour =
            std::floor(console.randomUnit() * program.shared.colorCount - 1.0f) + 1.0f;
        display.drawEllipse(at(x, y), radius, colour);
        if (!console.pollKey().empty()) return;
    }
}

}  // namespace kaleidra
