#include <numbers>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

// A smooth spiral of 7855 short segments, most of them beyond the screen;
// the only spiral a key can stop.
void spiralEffect(Program& program) {
    constexpr float kFiveHundredPi = static_cast<float>(500 * std::numbers::pi);
    program.display.setScreenMode(program.shared.graphicsMode);
    drawPolygonSpiral(program, {.windowScale = 0.5f,
                                .angleStep = 0.2f,
                                .angleLimit = kFiveHundredPi,
                                .cycleColors = false,
                                .stopOnKey = true});
}

}  // namespace kaleidra
