// The sixel image the terminal front end writes decodes to the headless
// frame scaled by nearest pixels to the picture's size, in the frame's
// colours: at picture widths of every remainder mod 4 (rows handed over at
// the wrong width shear the picture into parallelograms), whole and for a
// part drawn again, whose last band of six rows must not spill below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "capture/frame_image.h"
#include "hosts/terminal/graphics_picture.h"
#include "support/harness.h"
#include "support/sixel_decoder.h"

namespace kaleidra {
namespace {

using testing::decodeSixel;
using testing::SixelPicture;

// Sixel colours are whole percents: a channel may be off by the rounding.
bool closeEnough(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    }
    return (a >> 24) == (b >> 24);
}

// "" when the decoded picture is `area` of `expected` pixel for pixel. Its
// last band may reach below the area, into the picture or the black under it.
std::string differenceFrom(const SixelPicture& decoded, const Image& expected, PixelArea area) {
    if (!decoded.error.empty()) return decoded.error;
    area.height = (area.height + 5) / 6 * 6;
    if (decoded.width != area.width || decoded.height != area.height) {
        return "painted " + std::to_string(decoded.width) + "x" + std::to_string(decoded.height) +
               " instead of " + std::to_string(area.width) + "x" + std::to_string(area.height);
    }
    long wrong = 0;
    std::string first;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const std::uint32_t want = expected.at(area.x + x, area.y + y);
            if (closeEnough(decoded.at(x, y), want)) continue;
            if (wrong++ == 0) {
                first = "first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                        std::to_string(decoded.at(x, y)) + " instead of " + std::to_string(want);
            }
        }
    }
    if (wrong == 0) return "";
    return std::to_string(wrong) + " pixels differ, " + first;
}

struct Effect {
    const char* name;
    const char* script;
};

TEST(TerminalSixel, DecodesToTheFrameScaledAtEveryWidthModFour) {
    const Effect effects[] = {
        {"checkerboard", "{idle}18{Enter}{wait 5}{shot f}{Esc}"},
        {"galaxy", "{idle}12{Enter}{wait 2}{shot f}{Esc}"},
    };
    constexpr CellPixels kCell{7, 13};
    constexpr int kRows = 15;  // 195 pixels: the last band is half full
    for (const Effect& effect : effects) {
        testing::RunSetup setup(effect.script);
        setup.speed = 1;
        const testing::RunResult run = testing::runHeadless(setup);
        const testing::FrameCopy& copy = run.capture("f");
        ASSERT_FALSE(copy.isText) << effect.name;
        Image frame;
        renderFrame(copy.view(), frame);
        // 280, 287, 294 and 301 pixels wide: remainders 0, 3, 2, 1.
        for (int columns = 40; columns < 44; ++columns) {
            SCOPED_TRACE(std::string(effect.name) + " at " + std::to_string(columns) + " columns");
            const Placement place{0, 0, kRows, columns};
            // The picture, and black below it.
            const PixelSize size{columns * kCell.width, kRows * kCell.height};
            Image expected;
            expected.resize(size.width, size.height + 5);
            PixelRows picture = expected.rows();
            picture.height = size.height;
            scaleNearest(frame, picture, {0, 0, size.width, size.height});
            std::fill(expected.pixels.begin() + size.width * size.height, expected.pixels.end(),
                      pixelWord(Rgb{}));

            GraphicsPainter painter(PixelMethod::Sixel, kCell, true);
            const CellArea all = painter.update(frame, place);
            EXPECT_EQ(all, (CellArea{0, 0, kRows, columns}));
            EXPECT_EQ(differenceFrom(decodeSixel(painter.pixelImage(all)), expected,
                                     {0, 0, size.width, size.height}),
                      "");
            // An odd part: 9 cells of 7 pixels, 4 rows of 13.
            const CellArea part{3, 5, 4, 9};
            EXPECT_EQ(differenceFrom(
                          decodeSixel(painter.pixelImage(part)), expected,
                          {5 * kCell.width, 3 * kCell.height, 9 * kCell.width, 4 * kCell.height}),
                      "");
        }
    }
}

}  // namespace
}  // namespace kaleidra
