// Entry 14: a fan of four lines moved across the screen one pixel per pass,
// then a wait for a key.

#include <gtest/gtest.h>

#include <string>

#include "effects/colour/colour_effects.h"
#include "machine/failure.h"
#include "support/effect_run.h"

namespace kaleidra::testing {
namespace {

TEST(ColourFan, DrawsFourLinesPerPassIn1281PassesThenTakesTheKeyTypedAhead) {
    EffectRun run(Adapter::Vga, "x");
    cgaColorEffect2(run.program);
    ASSERT_EQ(run.recorder.calls.size(), 1281u * 4u);
    EXPECT_TRUE(run.recorder.only(DrawCall::Box).empty());

    struct Line {
        float startOffset;
        double colour;
    };
    const Line fan[] = {{1280, 0}, {960, 1}, {640, 2}, {320, 3}};
    for (const int pass : {0, 1, 640, 1280}) {
        const float x = -1280.0f + static_cast<float>(pass);
        for (int i = 0; i < 4; ++i) {
            const DrawCall& call = run.recorder.calls[pass * 4 + i];
            SCOPED_TRACE(::testing::Message() << "pass " << pass << " line " << i);
            EXPECT_EQ(call.a.x, x + fan[i].startOffset);
            EXPECT_EQ(call.a.y, 0);
            EXPECT_EQ(call.b.x, x + 1280);
            EXPECT_EQ(call.b.y, 200);
            EXPECT_EQ(call.colour, fan[i].colour);
        }
    }
    EXPECT_EQ(run.machine.display.mode(), 1);
}

TEST(ColourFan, WaitsForAKeyOnlyAfterTheLastPass) {
    EffectRun run(Adapter::Vga, "");
    try {
        cgaColorEffect2(run.program);
        FAIL() << "the effect did not wait for a key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status(), 3);  // the script ran out while the effect waited
    }
    EXPECT_EQ(run.recorder.calls.size(), 1281u * 4u);
}

}  // namespace
}  // namespace kaleidra::testing
