// The text blink: twice a second, and only frames with something that
// blinks (a blinking character, or the cursor of a text mode) need it.

#include "render/blink_phase.h"

#include <gtest/gtest.h>

#include <vector>

namespace kaleidra {
namespace {

TEST(BlinkPhase, PhaseTurnsTwiceASecondAndOnlyBlinkingFramesNeedIt) {
    EXPECT_TRUE(blinkLitAt(0.0));
    EXPECT_TRUE(blinkLitAt(0.2499));
    EXPECT_FALSE(blinkLitAt(0.25));
    EXPECT_TRUE(blinkLitAt(0.5));
    EXPECT_DOUBLE_EQ(nextBlinkTurn(0.1), 0.25);
    EXPECT_DOUBLE_EQ(nextBlinkTurn(0.25), 0.5);

    std::vector<TextCell> cells(80 * 25);
    Frame frame;
    frame.isText = true;
    frame.textRows = 25;
    frame.textColumns = 80;
    frame.cells = cells.data();
    EXPECT_FALSE(frameBlinks(frame));
    cells[1999].attribute = 0x87;
    EXPECT_TRUE(frameBlinks(frame));
    cells[1999].attribute = 0x07;
    frame.cursorVisible = true;
    EXPECT_TRUE(frameBlinks(frame));
    frame.isText = false;  // graphics modes show no cursor
    EXPECT_FALSE(frameBlinks(frame));
}

}  // namespace
}  // namespace kaleidra
