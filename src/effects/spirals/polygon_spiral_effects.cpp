#include <numbers>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

namespace {

// The fixed polygon spirals differ only in the number of segments to a turn
// and the window that shows them.
struct FixedPolygon {
    int sides;
    float windowScale;
};
// Growing triangles, clipped by the small window at the right, top and bottom.
constexpr FixedPolygon kTriangle{3, 0.5f};
// Growing hexagons and 12-gons, whole in the large window.
constexpr FixedPolygon kHexagon{6, 1.0f};
constexpr FixedPolygon kTwelveGon{12, 1.0f};

void drawFixedPolygonSpiral(Program& program, FixedPolygon polygon) {
    program.display.setScreenMode(program.shared.graphicsMode);
    drawPolygonSpiral(program,
                      {.windowScale = polygon.windowScale,
                       .angleStep = static_cast<float>(2 * std::numbers::pi / polygon.sides),
                       .angleLimit = kFiftyPi,
                       .cycleColors = true,
                       .stopOnKey = false});
}

}  // namespace

void hexagonSpiralEffect(Program& program) { drawFixedPolygonSpiral(program, kHexagon); }
void triangleSpiralEffect(Program& program) { drawFixedPolygonSpiral(program, kTriangle); }
void twelveSidedSpiralEffect(Program& program) { drawFixedPolygonSpiral(program, kTwelveGon); }

}  // namespace kaleidra
