#include <cmath>

#include "effects/scatter/scatter_effects.h"
#include "machine/numbers.h"

namespace kaleidra {

// Concentric circles from the largest down, each filled from the centre, so
// discs of changing colour shrink inwards and the outlines stay as rings.
void swirlEffect(Program& program) {
    Display& display = program.display;
    display.setScreenMode(program.shared.colorMode);
    const double colourCount = nearestEven(program.shared.colorCount);
    const Point centre = at(160, 100);
    for (float r = 180; r >= 0; r -= 1) {
        const double ring = std::fmod(nearestEven(r), colourCount);
        const double fill = std::fmod(nearestEven(r), 4.0);
        display.drawEllipse(centre, r, ring);
        display.floodFill(centre, fill, ring);
    }
}

}  // namespace kaleidra
