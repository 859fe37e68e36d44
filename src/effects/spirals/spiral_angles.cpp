/*
 * Steps an angle by repeated single-precision addition until it passes the limit or stops
 * changing.
 */
#include "effects/spirals/spiral_angles.h"

namespace kaleidra {

SpiralAngles::SpiralAngles(std::optional<float> step, float limit)
    : step_(step.value_or(0)), limit_(limit), ended_(!step) {}

std::optional<float> SpiralAngles::next() {
    if (ended_ || !withinLimit(angle_)) return std::nullopt;
    const float current = angle_;
    angle_ = current + step_;
    // A step of 0 also ends here, after the single angle 0.
    ended_ = angle_ == current;
    return current;
}

}  // namespace kaleidra
