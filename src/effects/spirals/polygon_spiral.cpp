#include "effects/spirals/polygon_spiral.h"

#include <cmath>

#include "effects/spirals/spiral_angles.h"
#include "machine/numbers.h"

namespace kaleidra {

namespace {

// Cosine and sine in double, rounded once: the single nearest the true value.
float cosine(float angle) { return single(std::cos(static_cast<double>(angle))); }
float sine(float angle) { return single(std::sin(static_cast<double>(angle))); }

// 1 to 15 by the nearest whole angle; the angle is never negative here.
double colourForAngle(float angle) { return nearestInt(angle) % 15 + 1; }

}  // namespace

void drawPolygonSpiral(Program& program, const SpiralPass& pass) {
    constexpr float kGrowth = 1.1f;
    Display& display = program.display;
    Console& console = program.console;

    const float k = pass.windowScale;
    display.setWindow(-320 * k, -256 * k, 256 * k, 192 * k, false);
    display.plot(at(0, 0));
    SpiralAngles angles(pass.angleStep, pass.angleLimit);
    while (const std::optional<float> a = angles.next()) {
        const float r = kGrowth * *a;
        const float x = cosine(*a) * r;
        const float y = sine(*a) * r;
        display.lineTo(at(x, y), pass.cycleColors ? colourForAngle(*a) : kDefaultColour);
        if (pass.stopOnKey && !console.pollKey().empty()) break;
    }
    console.waitKey();
    display.setWindow(0, 0, 640, 480, true);
}

}  // namespace kaleidra
