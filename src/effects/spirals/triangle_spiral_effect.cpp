#include <numbers>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

// Three segments to a turn: growing triangles, clipped by the small window
// at the right, top and bottom.
void triangleSpiralEffect(Program& program) {
    program.display.setScreenMode(program.shared.graphicsMode);
    drawPolygonSpiral(program, {.windowScale = 0.5f,
                                .angleStep = static_cast<float>(2 * std::numbers::pi / 3),
                                .angleLimit = kFiftyPi,
                                .cycleColors = true,
                                .stopOnKey = false});
}

}  // namespace kaleidra
