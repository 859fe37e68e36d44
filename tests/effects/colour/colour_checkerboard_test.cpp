// Entry 18: the grid of 32 by 20 cells and its fills, checked pixel by pixel
// on the high-resolution modes of VGA (9) and CGA (2).

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "support/draw_recorder.h"
#include "support/harness.h"

namespace kaleidra::testing {
namespace {

struct BoardCase {
    const char* name;
    Adapter adapter;
    int mode, height, foreground;
};

// Rows print by name in test listings and failures.
void PrintTo(const BoardCase& row, std::ostream* out) { *out << row.name; }

class Checkerboard : public ::testing::TestWithParam<BoardCase> {};

// Pixel row of a window y (0 to 199, downward) on a screen `height` rows high.
int pixelRow(int y, int height) {
    return static_cast<int>(std::nearbyint(y * (height - 1) / 199.0));
}

// The pixel's cell row; a pixel on a horizontal line gets -1.
int cellRowOf(int py, int height) {
    int row = -1;
    for (int r = 0; r < 20; ++r) {
        const int line = pixelRow(10 * r, height);
        if (py == line) return -1;
        if (py > line) row = r;
    }
    return row;
}

TEST_P(Checkerboard, FillsEveryEvenCellUpToTheScreenEdgesWithoutLeaking) {
    const BoardCase& c = GetParam();
    DrawRecorder recorder;
    RunSetup setup;
    setup.adapter = c.adapter;
    setup.observer = &recorder;
    setup.script = "18{Enter}{idle}{shot board}";
    const RunResult result = runHeadless(setup);
    EXPECT_EQ(result.status, 3);  // the script ran out in the final wait
    EXPECT_EQ(recorder.only(DrawCall::Line).size(), 32u + 20u);
    EXPECT_EQ(recorder.only(DrawCall::Fill).size(), 320u);

    const FrameCopy& board = result.capture("board");
    ASSERT_EQ(board.mode, c.mode);
    ASSERT_EQ(board.height, c.height);
    long wrong = 0;
    for (int py = 0; py < c.height; ++py) {
        const int row = cellRowOf(py, c.height);
        for (int px = 0; px < 640; ++px) {
            const bool onLine = row < 0 || px % 20 == 0;
            const bool filled = onLine || (px / 20 + row) % 2 == 0;
            wrong += board.at(px, py) != (filled ? c.foreground : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Colour, Checkerboard,
                         ::testing::Values(BoardCase{"Vga", Adapter::Vga, 9, 350, 15},
                                           BoardCase{"Cga", Adapter::Cga, 2, 200, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckerboardKeys, AKeyTypedAheadEndsTheFinalWaitOnceTheBoardIsDrawn) {
    DrawRecorder recorder;
    RunSetup setup;
    setup.observer = &recorder;
    setup.script = "18{Enter}x";
    const RunResult result = runHeadless(setup);
    EXPECT_EQ(result.status, 3);  // back at the menu's prompt
    EXPECT_TRUE(result.last.isText);
    EXPECT_EQ(recorder.only(DrawCall::Fill).size(), 320u);
}

}  // namespace
}  // namespace kaleidra::testing
