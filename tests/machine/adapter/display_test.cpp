// The display device: window mapping, colour rules, mode rules and the
// failures that end the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "machine/failure.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// A point in window coordinates and the one pixel it must light; yDown false means y grows
// upwards, so y2 lies on row 0.
struct WindowCase {
    int mode;
    double x1, y1, x2, y2;
    bool yDown;
    float x, y;
    int pixelX, pixelY;
};

// Each axis maps its range onto 0 to size - 1. For the first row, x = 160/288 * 639 = 355
// (354.99…), and with y up the row is 96/224 * 349 = 149.57, which gives 150. In mode 2 the same y
// gives 96/224 * 199 = 85.29, so 85.
TEST(DisplayWindow, MapsLogicalPointsWithTiesToEven) {
    const WindowCase cases[] = {
        // The spiral windows put the origin at 5/9 of the width, 3/7 of the height.
        {9, -160, -128, 128, 96, false, 0, 0, 355, 150},
        {9, -320, -256, 256, 192, false, 0, 0, 355, 150},
        {2, -160, -128, 128, 96, false, 0, 0, 355, 85},
        {2, -320, -256, 256, 192, false, 0, 0, 355, 85},
        {9, -160, -128, 128, 96, false, 128, 96, 639, 0},
        {9, -160, -128, 128, 96, false, -160, -128, 0, 349},
        // y down: the checkerboard window stretches 200 units over 350 rows.
        {9, 0, 0, 639, 199, true, 620, 190, 620, 333},
        {2, 0, 0, 639, 199, true, 20, 10, 20, 10},
        // 0.5 * 639 / 1 = 319.5 -> 320 (even); 1.5 * 199 / 2 = 149.25 -> 149.
        {2, 0, 0, 1, 2, true, 0.5f, 1.5f, 320, 149},
        {7, 0, 0, 638, 398, true, 1, 1, 0, 0},  // 0.5 -> 0
        {7, 0, 0, 638, 398, true, 3, 3, 2, 2},  // 1.5 -> 2
    };
    for (const WindowCase& c : cases) {
        TestMachine m;
        m.display.setScreenMode(c.mode);
        m.display.setWindow(c.x1, c.y1, c.x2, c.y2, c.yDown);
        m.display.plot(at(c.x, c.y), 5);
        const int width = m.display.modeInfo().width;
        const int height = m.display.modeInfo().height;
        // Scanning the whole screen catches a stray second pixel as well as a misplaced one. The
        // test is for any nonzero value because colour 5 does not survive in mode 2, which turns
        // colours above its range into 1.
        int found = 0, foundX = -1, foundY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (m.display.pixel(x, y) != 0) ++found, foundX = x, foundY = y;
            }
        }
        EXPECT_EQ(found, 1) << "mode " << c.mode << " point " << c.x << "," << c.y;
        EXPECT_EQ(foundX, c.pixelX) << "mode " << c.mode << " point " << c.x << "," << c.y;
        EXPECT_EQ(foundY, c.pixelY) << "mode " << c.mode << " point " << c.x << "," << c.y;
    }
}

TEST(DisplayWindow, RadiiScaleHorizontally) {
    TestMachine m;
    m.display.setScreenMode(7);
    // Mode 7 is 320 pixels wide, so the scale across is 319 / 159.5 = 2.
    m.display.setWindow(0, 0, 159.5, 100, false);  // two pixels per unit across
    m.display.drawEllipse(at(80, 50), 10, 4, 1.0);
    // Starting values lie outside the screen on the wrong sides, so an ellipse that draws nothing
    // gives a negative width and fails.
    int left = 320, right = -1;
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 200; ++y) {
            if (m.display.pixel(x, y) == 4) left = std::min(left, x), right = std::max(right, x);
        }
    }
    // A radius of 10 units becomes 20 pixels, and the outermost columns lie 20 to each side of the
    // centre: 40 apart.
    EXPECT_EQ(right - left, 40);
}

// A radius in a coordinate window is scaled by (W - 1) / (x2 - x1), as the
// points are: each radius here lies where W / (x2 - x1) would round it one
// pixel larger.
TEST(DisplayWindow, RadiiScaleByTheWindowsWidthLessOne) {
    const struct {
        int mode;
        double radius;
        int pixelRadius;
    } cases[] = {
        {7, 0.0641, 20},     // 319 * r = 20.45, 320 * r = 20.51
        {9, 0.06333, 40},    // 639 * r = 40.47, 640 * r = 40.53
        {12, 0.15715, 100},  // 639 * r = 100.42, 640 * r = 100.58
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " radius " + std::to_string(c.radius));
        TestMachine m;
        m.display.setScreenMode(c.mode);
        // With a window one unit wide, the scale is exactly the mode's width less one, so the
        // products in the table can be read directly.
        m.display.setWindow(0, 0, 1, 1, false);
        m.display.drawEllipse(at(0.5f, 0.5f), c.radius, 4, 1.0);
        const int width = m.display.modeInfo().width;
        const int height = m.display.modeInfo().height;
        int left = width, right = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (m.display.pixel(x, y) == 4)
                    left = std::min(left, x), right = std::max(right, x);
            }
        }
        // The difference between the outermost columns is twice the radius wherever the centre 0.5
        // was rounded to, so only the radius is tested here.
        EXPECT_EQ(right - left, 2 * c.pixelRadius);
    }
}

// The centre of mode 7's 320 by 200 pixels is (160, 100). The offset (2, 3) must then land on
// pixel (162, 103); under the old window, which spans only -1 to 1, it would lie elsewhere.
TEST(DisplayWindow, ModeSwitchDropsWindowAndCentresCurrentPoint) {
    TestMachine m;
    m.display.setScreenMode(9);
    m.display.setWindow(-1, -1, 1, 1, false);
    m.display.setScreenMode(7);
    EXPECT_FLOAT_EQ(m.display.currentPoint().x, 160);
    EXPECT_FLOAT_EQ(m.display.currentPoint().y, 100);
    m.display.plot(offset(2, 3));
    EXPECT_EQ(m.display.pixel(162, 103), 15);
}

struct ColourCase {
    int mode;
    double colour;
    int expected;
};

// A colour of -1 selects the foreground, and one past the range becomes the mode's highest. Mode
// 13 keeps the low byte instead: 300 - 256 = 44. Fractions round first, ties to even, so 2.5 gives
// 2 and 3.5 gives 4.
TEST(DisplayColours, OmittedAndOutOfRangeColoursFollowTheMode) {
    const ColourCase cases[] = {
        {1, -1, 3},     {1, 2, 2},    {1, 7, 3},   {2, -1, 1},  {2, 0, 0},    {2, 9, 1},
        {7, -1, 15},    {7, 40, 15},  {9, -1, 15}, {9, 16, 15}, {13, -1, 15}, {13, 300, 44},
        {13, 255, 255}, {12, 99, 15}, {7, 2.5, 2}, {7, 3.5, 4},
    };
    for (const ColourCase& c : cases) {
        TestMachine m;
        m.display.setScreenMode(c.mode);
        m.display.plot(at(1, 1), c.colour);
        EXPECT_EQ(m.display.pixel(1, 1), c.expected) << "mode " << c.mode << " colour " << c.colour;
    }
}

TEST(DisplayColours, SetColorsChangesForegroundAndPalette) {
    TestMachine m;
    m.display.setScreenMode(1);
    EXPECT_EQ(m.display.frame().palette[1], toRgb(standardDacColour(3)));  // set 1: cyan
    // In mode 1 the second argument picks the palette set and the first the background, which
    // shows in palette entry 0.
    m.display.setColors(std::nullopt, 0);
    EXPECT_EQ(m.display.frame().palette[1], toRgb(standardDacColour(2)));  // set 0: green
    m.display.setColors(1, std::nullopt);
    EXPECT_EQ(m.display.frame().palette[0], toRgb(standardDacColour(1)));

    m.display.setScreenMode(13);
    // In mode 13 the first argument is the foreground instead, so a plot without a colour must use
    // 200.
    m.display.setColors(200, std::nullopt);
    m.display.plot(at(0, 0));
    EXPECT_EQ(m.display.pixel(0, 0), 200);
    // The value packs red in the low byte, green times 256 and blue times 65536, each from 0 to
    // 63. This one is red 1, green 32, blue 63.
    m.display.setPalette(200, 65536.0 * 63 + 256 * 32 + 1);
    EXPECT_EQ(m.display.frame().palette[200], toRgb({1, 32, 63}));

    m.display.setScreenMode(9);
    m.display.setPalette(3, 36);  // bits 2 and 5: bright red
    EXPECT_EQ(m.display.frame().palette[3], toRgb({63, 0, 0}));
}

// In text mode the background takes bits 4 to 6 only: a background of 8
// to 15 is its dark colour, never the blink bit, which only a foreground of
// 16 to 31 sets.
TEST(DisplayColours, TextBackgroundsAbove7NeverBlink) {
    // The attribute holds the foreground's low four bits, the background's low three in bits 4 to
    // 6, and blink in bit 7. For 31 on 9 that is 0x0F + 0x10 + 0x80 = 0x9F; for 14 on 15 it is
    // 0x0E + 0x70 = 0x7E.
    const struct {
        double foreground, background;
        int attribute;
    } cases[] = {{7, 8, 0x07},  {7, 9, 0x17},   {14, 15, 0x7E}, {0, 12, 0x40},
                 {24, 7, 0xF8}, {24, 15, 0xF8}, {31, 9, 0x9F},  {15, 0, 0x0F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
        TestMachine m;
        // No mode is set first: a new TestMachine is already in text mode.
        m.display.setColors(c.foreground, c.background);
        m.console.printText("A", false);
        EXPECT_EQ(m.display.cellAt(0, 0).attribute, c.attribute);
    }
}

// The operation is a plain function pointer, so the lambdas in the table cannot capture anything;
// what they need must come through the Display.
struct FailureCase {
    const char* what;
    void (*operation)(Display&);
    const char* message;
};

TEST(DisplayFailures, EndTheProgramWithTheirMessage) {
    const FailureCase cases[] = {
        {"palette value above mode 7's range",
         [](Display& d) {
             d.setScreenMode(7);
             d.setPalette(1, 16);
         },
         "Illegal function call"},
        {"palette value above mode 9's range",
         [](Display& d) {
             d.setScreenMode(9);
             // The limit depends on the mode: 16 already fails in mode 7, while mode 9 takes 36 in
             // the palette test above and fails at 64.
             d.setPalette(1, 64);
         },
         "Illegal function call"},
        {"palette component above 63",
         [](Display& d) {
             d.setScreenMode(13);
             // Read as packed components, 64 is a red of 64 with no green or blue, one step past
             // the largest component.
             d.setPalette(1, 64);
         },
         "Illegal function call"},
        {"palette in text mode", [](Display& d) { d.setPalette(1, 1); }, "Illegal function call"},
        {"negative radius",
         [](Display& d) {
             d.setScreenMode(7);
             d.drawEllipse(at(1, 1), -1);
         },
         "Illegal function call"},
        {"radius that rounds to 32768",
         [](Display& d) {
             d.setScreenMode(7);
             // The tie goes to the even 32768, one more than a signed 16-bit integer holds, hence
             // Overflow rather than the illegal call a negative radius gives.
             d.drawEllipse(at(1, 1), 32767.5);
         },
         "Overflow"},
        {"window of zero width",
         [](Display& d) {
             d.setScreenMode(7);
             // Equal x1 and x2 would leave the horizontal scale dividing by zero.
             d.setWindow(1, 0, 1, 5, false);
         },
         "Illegal function call"},
        {"window of zero height",
         [](Display& d) {
             d.setScreenMode(7);
             d.setWindow(0, 2, 5, 2, true);
         },
         "Illegal function call"},
        {"drawing in text mode", [](Display& d) { d.plot(at(1, 1)); }, "Illegal function call"},
        {"no such mode", [](Display& d) { d.setScreenMode(4); }, "Illegal function call"},
        {"colour below -1",
         [](Display& d) {
             d.setScreenMode(7);
             d.plot(at(1, 1), -2);
         },
         "Illegal function call"},
        {"coordinate beyond 16 bits",
         [](Display& d) {
             d.setScreenMode(7);
             d.plot(at(1e6f, 1));
         },
         "Overflow"},
    };
    for (const FailureCase& c : cases) {
        TestMachine m;
        try {
            c.operation(m.display);
            // Reached only when the operation returned normally. It records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const ProgramFailure& failure) {
            EXPECT_STREQ(failure.what(), c.message) << c.what;
        }
    }
}

// Coordinates and colours round to the nearest, ties to even, before their
// range is checked: the last values that pass and the first that fail.
TEST(DisplayFailures, RoundingDecidesTheRangeOfPointsAndColours) {
    // Colours overflow one step sooner than coordinates at the negative end: -32767.5 rounds to
    // the even -32768 and fails, while the coordinate -32768.5, rounding to the same number, is
    // drawn. Colour 32767.49 becomes 32767, whose low byte is 255.
    const struct {
        float x;
        double colour;
        const char* message;  // nullptr: drawn
        int pixel;            // what (0, 1) holds after a line from (x, 1) to (0, 1)
    } cases[] = {
        {32767.49f, 3, nullptr, 3},
        {32767.5f, 3, "Overflow", 0},
        {-32768.5f, 3, nullptr, 3},  // to -32768 (even), the line reaching back to 0
        {-32768.52f, 3, "Overflow", 0},
        {std::numeric_limits<float>::quiet_NaN(), 3, "Overflow", 0},
        {std::numeric_limits<float>::infinity(), 3, "Overflow", 0},
        {5, 32767.49, nullptr, 255},
        {5, 32767.5, "Overflow", 0},
        {5, -32767.5, "Overflow", 0},
        {5, std::numeric_limits<double>::quiet_NaN(), "Overflow", 0},
        {5, -1.49, nullptr, 15},  // -1: the foreground
        {5, -1.5, "Illegal function call", 0},
        {5, -0.5, nullptr, 0},
        {5, 254.5, nullptr, 254},
        {5, 255.5, nullptr, 0},  // 256, of which mode 13 keeps the low byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " in " + std::to_string(c.colour));
        TestMachine m;
        m.display.setScreenMode(13);
        try {
            // The line ends at column 0, so there is a visible pixel to check even when x lies far
            // off the screen.
            m.display.drawLine(at(c.x, 1), at(0, 1), c.colour);
            EXPECT_EQ(c.message, nullptr) << "no failure";
        } catch (const ProgramFailure& failure) {
            ASSERT_NE(c.message, nullptr) << failure.what();
            EXPECT_STREQ(failure.what(), c.message);
        }
        // Checked after failures too: the pixel must still be 0, so a rejected line leaves nothing
        // there. Where a drawn colour is itself 0, only the missing failure tells the two apart.
        EXPECT_EQ(m.display.pixel(0, 1), c.pixel);
    }
}

// A mode the adapter lacks throws ModeUnavailable, caught by its own type here; mode 4 in the
// failure table is an illegal call instead.
TEST(DisplayModes, AdaptersOfferTheirModesOnly) {
    const struct {
        Adapter adapter;
        int mode;
        bool offered;
    } cases[] = {
        {Adapter::Cga, 2, true},  {Adapter::Cga, 7, false},  {Adapter::Cga, 9, false},
        {Adapter::Ega, 9, true},  {Adapter::Ega, 12, false}, {Adapter::Ega, 13, false},
        {Adapter::Vga, 12, true}, {Adapter::Vga, 13, true},
    };
    for (const auto& c : cases) {
        TestMachine m("", modesOf(c.adapter));
        bool unavailable = false;
        try {
            m.display.setScreenMode(c.mode);
        } catch (const ModeUnavailable&) {
            unavailable = true;
        }
        EXPECT_EQ(unavailable, !c.offered) << "mode " << c.mode;
    }
}

TEST(DisplayModes, ReselectingTheModeInForceChangesNothing) {
    TestMachine m;
    m.display.setScreenMode(7);
    m.display.plot(at(5, 5), 4);
    m.display.setScreenMode(7);
    // The pixel survives because mode 7 was already in force; the real change to mode 9 below must
    // blank it.
    EXPECT_EQ(m.display.pixel(5, 5), 4);
    m.display.setScreenMode(9);
    EXPECT_EQ(m.display.pixel(5, 5), 0);
}

// Each mode entered, and each screen cleared, reads all 0 whatever was drawn
// before and however large that screen was.
TEST(DisplayModes, EveryScreenStartsBlankWhateverWasDrawnBefore) {
    const std::vector<int> sequences[] = {
        {12, 13, 12},  // smaller, then larger again
        {13, 12, 9, 12},
        {9, 0, 9},  // through a text mode
        {12, 2, 1, 13},
    };
    const auto litPixels = [](const Display& display) {
        const ModeInfo& info = display.modeInfo();
        long lit = 0;
        for (int y = 0; y < info.height; ++y) {
            for (int x = 0; x < info.width; ++x) lit += display.pixel(x, y) != 0;
        }
        return lit;
    };
    for (const auto& modes : sequences) {
        TestMachine m;
        for (const int mode : modes) {
            m.display.setScreenMode(mode);
            const ModeInfo& info = m.display.modeInfo();
            // Text modes have no pixels to count; they matter here only as a step between two
            // graphics modes.
            if (info.isText) continue;
            EXPECT_EQ(litPixels(m.display), 0) << "entering mode " << mode;
            const Point corner =
                at(static_cast<float>(info.width - 1), static_cast<float>(info.height - 1));
            m.display.drawLine(at(0, 0), corner, 1, LineShape::FilledBox);
            // Proves that the box covered the whole screen, so the zero expected after clearing
            // says something about every pixel.
            EXPECT_EQ(litPixels(m.display), long{info.width} * info.height);
            m.display.clearText();
            EXPECT_EQ(litPixels(m.display), 0) << "clearing mode " << mode;
            // Fills the screen again after the clear, so that the next mode in the sequence is
            // entered with old pixels that could show through.
            m.display.drawLine(at(0, 0), corner, 1, LineShape::FilledBox);
        }
    }
}

}  // namespace
}  // namespace kaleidra::testing
