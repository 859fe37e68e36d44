#include "render/letterbox.h"

#include <gtest/gtest.h>

namespace kaleidra {
namespace {

TEST(Letterbox, IsTheLargestCentredFourByThreeArea) {
    struct Case {
        PixelSize output;
        PixelArea expected;
    };
    const Case cases[] = {
        {{1280, 960}, {0, 0, 1280, 960}},      // exact
        {{1920, 1080}, {240, 0, 1440, 1080}},  // pillars on a wide screen
        {{800, 800}, {0, 100, 800, 600}},      // bars on a tall window
        {{1001, 750}, {0, 0, 1000, 750}},      // odd pixel left over
    };
    for (const Case& c : cases) EXPECT_EQ(letterbox(c.output), c.expected) << c.output.width;
}

}  // namespace
}  // namespace kaleidra
