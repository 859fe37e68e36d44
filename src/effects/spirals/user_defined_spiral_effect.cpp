#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_effects.h"
#include "machine/console/parse_number.h"
#include "machine/numbers.h"

namespace kaleidra {

namespace {

constexpr const char* kPrompt = "Number of sides for spiral(Enter decimal for weird shape)";

// Multiples of pi that may be typed by name, in the order they are tried.
struct PiMultiple {
    std::string_view text;
    double multiple;
};
constexpr std::array<PiMultiple, 14> kPiMultiples{{
    {".5PI", 0.5},
    {"PI", 1},
    {"1.5PI", 1.5},
    {"2PI", 2},
    {"2.5PI", 2.5},
    {"3PI", 3},
    {"3.5PI", 3.5},
    {"4PI", 4},
    {"5PI", 5},
    {"6PI", 6},
    {"7PI", 7},
    {"8PI", 8},
    {"9PI", 9},
    {"10PI", 10},
}};

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

float sidesValueOf(const std::string& answer) {
    const std::string upper = upperCase(answer);
    for (const PiMultiple& named : kPiMultiples) {
        if (upper == named.text) return single(named.multiple * std::numbers::pi);
    }
    // Beyond the single range this is infinite; the step below refuses it.
    return single(parseNumber(answer));
}

// 2 pi over the sides. None for 0, for a value so near 0 that the quotient
// leaves the single range, or for one beyond that range: like a negative
// step, that leaves the spiral at its start point.
std::optional<float> angleStepForSides(float sides) {
    constexpr double kTwoPi = 6.283185307179586;
    if (sides == 0 || !std::isfinite(sides)) return std::nullopt;
    const float step = single(kTwoPi / sides);
    if (!std::isfinite(step)) return std::nullopt;
    return step;
}

}  // namespace

// A spiral of as many sides as typed; fractions give figures that close only
// after several turns, or never.
void userDefinedSpiralEffect(Program& program) {
    program.display.setScreenMode(program.shared.graphicsMode);
    const std::string answer = program.console.inputLine(kPrompt, true);
    const float sides = sidesValueOf(answer);
    drawPolygonSpiral(program, {.windowScale = sides <= 4 ? 0.5f : 1.0f,
                                .angleStep = angleStepForSides(sides),
                                .angleLimit = kFiftyPi,
                                .cycleColors = true,
                                .stopOnKey = false});
}

}  // namespace kaleidra
