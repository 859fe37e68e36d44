#include <numbers>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

// Six segments to a turn: growing hexagons, whole in the large window.
void hexagonSpiralEffect(Program& program) {
    program.display.setScreenMode(program.shared.graphicsMode);
    drawPolygonSpiral(program, {.windowScale = 1.0f,
                                .angleStep = static_cast<float>(std::numbers::pi / 3),
                                .angleLimit = kFiftyPi,
                                .cycleColors = true,
                                .stopOnKey = false});
}

}  // namespace kaleidra
