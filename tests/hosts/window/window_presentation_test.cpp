#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/presentation.h"
#include "hosts/window/screenshot_file.h"
#include "render/blink_phase.h"

namespace kaleidra {
namespace {

TEST(WindowPresentation, LetterboxIsTheLargestCentredFourByThreeArea) {
    struct Case {
        Size output;
        Area expected;
    };
    const Case cases[] = {
        {{1280, 960}, {0, 0, 1280, 960}},      // exact
        {{1920, 1080}, {240, 0, 1440, 1080}},  // pillars on a wide screen
        {{800, 800}, {0, 100, 800, 600}},      // bars on a tall window
        {{1001, 750}, {0, 0, 1000, 750}},      // odd pixel left over
    };
    for (const Case& c : cases) EXPECT_EQ(letterbox(c.output), c.expected) << c.output.width;
}

TEST(WindowPresentation, PrescaleReachesThePictureSoSmoothingOnlyShrinks) {
    EXPECT_EQ(sharpPrescale({320, 200}, {1280, 960}), (Size{4, 5}));
    EXPECT_EQ(sharpPrescale({720, 400}, {1280, 960}), (Size{2, 3}));
    EXPECT_EQ(sharpPrescale({640, 480}, {1280, 960}), (Size{2, 2}));  // exact: nearest alone
    EXPECT_EQ(sharpPrescale({720, 400}, {640, 480}), (Size{1, 2}));
}

TEST(WindowPresentation, DefaultWindowFitsTheDesktopInWholeMultiples) {
    EXPECT_EQ(defaultWindowSize({1920, 1040}, 0), (Size{1280, 960}));
    EXPECT_EQ(defaultWindowSize({3840, 2100}, 0), (Size{2560, 1920}));
    EXPECT_EQ(defaultWindowSize({1280, 1024}, 0), (Size{1280, 960}));
    EXPECT_EQ(defaultWindowSize({1024, 600}, 0), (Size{640, 480}));
    EXPECT_EQ(defaultWindowSize({800, 500}, 0), (Size{640, 480}));      // never below the minimum
    EXPECT_EQ(defaultWindowSize({1920, 1040}, 3), (Size{1920, 1440}));  // --scale wins
}

TEST(WindowBlink, PhaseTurnsTwiceASecondAndOnlyBlinkingFramesNeedIt) {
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

TEST(WindowScreenshot, NamedByLocalDateAndTime) {
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 7;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 3;
    EXPECT_EQ(captureFileName(time, "png"), "kaleidra-20240307-090503.png");
}

}  // namespace
}  // namespace kaleidra
