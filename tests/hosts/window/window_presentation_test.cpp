/*
 * Checks the window's size arithmetic and the names of its capture files, using fixed inputs that
 * need no display.
 */
#include <gtest/gtest.h>

#include "hosts/window/presentation.h"
#include "hosts/window/screenshot_file.h"

namespace kaleidra {
namespace {

TEST(WindowPresentation, PrescaleReachesThePictureSoSmoothingOnlyShrinks) {
    // Each axis rounds its ratio up on its own: 1280/320 = 4 and 960/200 = 4.8, giving 4 by 5.
    EXPECT_EQ(sharpPrescale({320, 200}, {1280, 960}), (Size{4, 5}));
    EXPECT_EQ(sharpPrescale({720, 400}, {1280, 960}), (Size{2, 3}));
    EXPECT_EQ(sharpPrescale({640, 480}, {1280, 960}), (Size{2, 2}));  // exact: nearest alone
    EXPECT_EQ(sharpPrescale({720, 400}, {640, 480}), (Size{1, 2}));
}

TEST(WindowPresentation, DefaultWindowFitsTheDesktopInWholeMultiples) {
    // 1920/640 = 3 but 1040/480 is just over 2, so the smaller factor wins: 2 * 640 by 2 * 480.
    EXPECT_EQ(defaultWindowSize({1920, 1040}, 0), (Size{1280, 960}));
    EXPECT_EQ(defaultWindowSize({3840, 2100}, 0), (Size{2560, 1920}));
    EXPECT_EQ(defaultWindowSize({1280, 1024}, 0), (Size{1280, 960}));
    EXPECT_EQ(defaultWindowSize({1024, 600}, 0), (Size{640, 480}));
    EXPECT_EQ(defaultWindowSize({800, 500}, 0), (Size{640, 480}));      // never below the minimum
    EXPECT_EQ(defaultWindowSize({1920, 1040}, 3), (Size{1920, 1440}));  // --scale wins
}

TEST(WindowScreenshot, NamedByLocalDateAndTime) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 2 prints as 03.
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
