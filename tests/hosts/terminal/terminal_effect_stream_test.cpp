// The spiral (01 on VGA) through the terminal front end as a terminal would
// decode it: at 80x25 every ring of the spiral is on the screen, and kitty
// images, compressed, cost at most twice the bytes of sixel images for the
// same frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/terminal_screen.h"
#include "support/harness.h"
#include "support/terminal_decoder.h"

namespace kaleidra {
namespace {

// xterm's default font: 6x13 cells, so 80x25 shrinks a 640-pixel mode.
constexpr CellPixels kCell{6, 13};
constexpr TerminalSize kSize{25, 80, kCell};

TerminalCapabilities capabilitiesFor(PixelMethod method) {
    TerminalCapabilities capabilities;
    capabilities.method = method;
    capabilities.cell = kCell;
    return capabilities;
}

// The lit runs along a line of pixels: the rings it crosses.
template <typename Lit>
int runsOf(int length, Lit lit) {
    int runs = 0;
    bool inside = false;
    for (int i = 0; i < length; ++i) {
        const bool now = lit(i);
        runs += now && !inside;
        inside = now;
    }
    return runs;
}

bool bright(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) >= 64 || ((pixel >> 8) & 0xFF) >= 64 || (pixel & 0xFF) >= 64;
}

TEST(TerminalEffectStream, EveryRingOfTheSpiralAt80x25) {
    const testing::RunResult run =
        testing::runHeadless(testing::RunSetup("{idle}01{Enter}{idle}{shot end}{Esc}"));
    const testing::FrameCopy& end = run.capture("end");
    ASSERT_FALSE(end.isText);
    const Frame frame = end.view();
    TerminalScreen screen(capabilitiesFor(PixelMethod::Sixel));
    testing::DecodedTerminal terminal(kSize, kCell);
    ASSERT_TRUE(terminal.feed(screen.draw(frame, kSize, true))) << terminal.error;
    // Where the picture stands: two rows short of the screen, at 4:3.
    const Placement place =
        fitPicture(kSize.rows - 2, kSize.columns, static_cast<double>(kCell.height) / kCell.width);
    const int x0 = place.column * kCell.width, y0 = place.row * kCell.height;
    const int width = place.columns * kCell.width, height = place.rows * kCell.height;
    ASSERT_LT(width, frame.width);  // shrunk across
    ASSERT_LT(height, frame.height);
    // Along the middle row and the middle column of the frame, and the same
    // lines of the picture.
    const int middleY = frame.height / 2, middleX = frame.width / 2;
    const int rowOnScreen = y0 + (2 * middleY + 1) * height / (2 * frame.height);
    const int columnOnScreen = x0 + (2 * middleX + 1) * width / (2 * frame.width);
    const int across = runsOf(frame.width, [&](int x) { return frame.pixel(x, middleY) != 0; });
    const int down = runsOf(frame.height, [&](int y) { return frame.pixel(middleX, y) != 0; });
    EXPECT_GT(across, 30);
    EXPECT_GT(down, 15);
    EXPECT_EQ(runsOf(width, [&](int x) { return bright(terminal.at(x0 + x, rowOnScreen)); }),
              across);
    EXPECT_EQ(runsOf(height, [&](int y) { return bright(terminal.at(columnOnScreen, y0 + y)); }),
              down);
}

TEST(TerminalEffectStream, KittyCostsAtMostTwiceTheBytesOfSixel) {
    // The menu, then the spiral as it draws, ten times a second.
    std::string script = "{idle}{shot 0}01{Enter}";
    constexpr int kShots = 150;
    for (int shot = 1; shot <= kShots; ++shot)
        script += "{wait 0.1}{shot " + std::to_string(shot) + "}";
    testing::RunSetup setup(script + "{Esc}");
    setup.speed = 1;
    const testing::RunResult run = testing::runHeadless(setup);
    std::size_t bytes[2] = {};
    const PixelMethod methods[2] = {PixelMethod::Sixel, PixelMethod::Kitty};
    for (int m = 0; m < 2; ++m) {
        TerminalScreen screen(capabilitiesFor(methods[m]));
        testing::DecodedTerminal terminal(kSize, kCell);
        for (int shot = 0; shot <= kShots; ++shot) {
            const Frame frame = run.capture(std::to_string(shot)).view();
            std::string update = screen.draw(frame, kSize, true);
            if (screen.pending()) update += screen.draw(frame, kSize, true);
            ASSERT_TRUE(terminal.feed(update)) << terminal.error;
            bytes[m] += update.size();
        }
    }
    EXPECT_GT(bytes[0], 10000u);
    EXPECT_LE(bytes[1], 2 * bytes[0]) << "sixel " << bytes[0] << ", kitty " << bytes[1];
    RecordProperty("sixel_bytes", std::to_string(bytes[0]));
    RecordProperty("kitty_bytes", std::to_string(bytes[1]));
}

// Kitty goes on showing text that changes in the update that brings its
// first image: the menu's text leaves the side bars in an update of its own,
// and the picture follows in the next.
TEST(TerminalEffectStream, KittyClearsTheMenuBeforeItsFirstPicture) {
    const testing::RunResult run = testing::runHeadless(
        testing::RunSetup("{idle}{shot menu}01{Enter}{wait 1}{shot spiral}{Esc}"));
    TerminalScreen screen(capabilitiesFor(PixelMethod::Kitty));
    testing::DecodedTerminal terminal(kSize, kCell);
    ASSERT_TRUE(terminal.feed(screen.draw(run.capture("menu").view(), kSize, true)));
    EXPECT_EQ(terminal.glyphAt(2, 0), '0');  // "00) Quit"
    const Frame spiral = run.capture("spiral").view();
    const std::string clearing = screen.draw(spiral, kSize, true);
    EXPECT_EQ(clearing.find("\x1b_Ga=T"), std::string::npos);
    ASSERT_TRUE(screen.pending());
    const std::string picture = screen.draw(spiral, kSize, true);
    EXPECT_NE(picture.find("\x1b_Ga=T"), std::string::npos);
    EXPECT_FALSE(screen.pending());
    ASSERT_TRUE(terminal.feed(clearing + picture)) << terminal.error;
    for (int row = 0; row < kSize.rows; ++row) {
        for (int column = 0; column < kSize.columns; ++column)
            ASSERT_EQ(terminal.glyphAt(row, column), ' ') << row << "," << column;
    }
}

}  // namespace
}  // namespace kaleidra
