#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "effects/spirals/polygon_spiral.h"
#include "effects/spirals/spiral_angles.h"

namespace kaleidra::testing {
namespace {

struct Sweep {
    long count = 0;
    std::optional<float> last;
};

// Far more angles than any step that moves the angle can give (2^26), so a
// sequence that never ends fails instead of hanging.
constexpr long kEndless = 1L << 26;

Sweep sweep(std::optional<float> step, float limit) {
    Sweep result;
    SpiralAngles angles(step, limit);
    while (result.count < kEndless) {
        const std::optional<float> a = angles.next();
        if (!a) break;
        ++result.count;
        result.last = a;
    }
    return result;
}

float stepForSides(double sides) { return static_cast<float>(6.283185307179586 / sides); }

TEST(SpiralAngles, EndOnlyWhenTheStepNoLongerMovesTheAngle) {
    // Just below 2 pi * 2^17 sides the step still rounds up to the spacing of
    // singles between 128 and 256, so the angle reaches the limit.
    const float reaching = stepForSides(823000);
    const Sweep full = sweep(reaching, kFiftyPi);
    ASSERT_TRUE(full.last);
    EXPECT_LE(*full.last, kFiftyPi);
    EXPECT_GT(*full.last + reaching, kFiftyPi);

    // Just above, the angle sticks at 128: the sweep ends there instead of
    // running for ever.
    const float stalling = stepForSides(824000);
    const Sweep stalled = sweep(stalling, kFiftyPi);
    ASSERT_LT(stalled.count, kEndless);
    ASSERT_TRUE(stalled.last);
    EXPECT_EQ(*stalled.last, 128.0f);
    EXPECT_EQ(*stalled.last + stalling, 128.0f);
    EXPECT_LT(stalled.count, full.count);
}

TEST(SpiralAngles, DegenerateSteps) {
    struct Case {
        const char* name;
        std::optional<float> step;
        long count;
    };
    const Case cases[] = {
        {"no step", std::nullopt, 0},
        {"negative step", -2.0943952f, 0},
        {"zero step", 0.0f, 1},
        {"step beyond the limit", 628.31854f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sweep s = sweep(c.step, kFiftyPi);
        ASSERT_EQ(s.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(s.last, 0.0f);
        }
    }
}

}  // namespace
}  // namespace kaleidra::testing
