#pragma once
// The spiral pass shared by the spiral effects: a chain of segments whose
// vertices lie at the angles of SpiralAngles and at 1.1 times the angle from
// the origin, then a wait for a key.

#include <numbers>
#include <optional>

#include "program/program.h"

namespace kaleidra {

inline constexpr float kFiftyPi = static_cast<float>(50 * std::numbers::pi);

struct SpiralPass {
    // k: the window is (-320k, -256k)-(256k, 192k), y up; 0.5 or 1.
    float windowScale;
    // Radians between vertices; none draws the start point only.
    std::optional<float> angleStep;
    // The largest angle at which a vertex is still drawn.
    float angleLimit;
    // Each segment in a colour that follows its angle, else the foreground.
    bool cycleColors;
    // A key waiting after a segment ends the drawing (and is consumed).
    bool stopOnKey;
};

// Expects a graphics mode; leaves the window at (0, 0)-(640, 480), y down.
void drawPolygonSpiral(Program& program, const SpiralPass& pass);

}  // namespace kaleidra
