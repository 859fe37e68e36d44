#include <numbers>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

// Twelve segments to a turn: growing 12-gons, whole in the large window.
void twelveSidedSpiralEffect(Program& program) {
    program.display.setScreenMode(program.shared.graphicsMode);
    drawPolygonSpiral(program, {.windowScale = 1.0f,
                                .angleStep = static_cast<float>(std::numbers::pi / 6),
                                .angleLimit = kFiftyPi,
                                .cycleColors = true,
                                .stopOnKey = false});
}

}  // namespace kaleidra
