#include <cmath>

#include "effects/scatter/scatter_effects.h"
#include "machine/numbers.h"

namespace kaleidra {

// Forty turns whose radius grows by 1.1 per radian, in a window six times
// that of the first spiral, so the turns lie about a pixel apart.
void galaxyEffect(Program& program) {
    constexpr float kGrowth = 1.1f;
    constexpr float kAngleStep = 0.2f;
    constexpr float kLastAngle = 251.32740783691406f;  // 80 pi as stored

    Display& display = program.display;
    display.setScreenMode(1);
    display.setColors(std::nullopt, 1);
    display.setWindow(-960, -768, 768, 576, false);
    display.plot(at(0, 0));
    for (float t = 0; t <= kLastAngle; t += kAngleStep) {
        const float rho = kGrowth * t;
        // Sine and cosine in double, stored as single like every other value.
        const float x = single(std::cos(static_cast<double>(t))) * rho;
        const float y = single(std::sin(static_cast<double>(t))) * rho;
        display.lineTo(at(x, y), std::fmod(nearestEven(t), 3.0) + 1.0);
    }
}

}  // namespace kaleidra
