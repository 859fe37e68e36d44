#pragma once
// The angles at which a spiral pass puts its vertices: 0, step, 2 step, ...,
// each sum rounded to single precision, while the angle has not passed the
// limit (for a negative step: while it is not below it).

#include <optional>

namespace kaleidra {

class SpiralAngles {
public:
    // Without a step there is no angle at all: the pass stays at its start.
    SpiralAngles(std::optional<float> step, float limit);

    // The next angle, or none once past the limit. A step below half the
    // spacing of singles near the angle no longer moves it, and the angle
    // would never reach the limit: the sequence then ends with that angle.
    std::optional<float> next();

private:
    bool withinLimit(float angle) const { return step_ < 0 ? angle >= limit_ : angle <= limit_; }

    float step_;
    float limit_;
    float angle_ = 0;
    bool ended_;
};

}  // namespace kaleidra
