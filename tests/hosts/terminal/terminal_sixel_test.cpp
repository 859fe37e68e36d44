// The sixel and kitty images the terminal front end writes decode to the
// headless frame scaled (by area where it shrinks) to the picture's size, in the
// frame's colours: at picture widths of every remainder mod 4 (rows handed
// over at the wrong width shear the picture into parallelograms), whole and
// for a part drawn again, whose last band of six sixel rows must not spill
// below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/kitty_protocol.h"
#include "hosts/terminal/pixel_protocol.h"
#include "hosts/terminal/sixel_protocol.h"
#include "render/frame_image.h"
#include "render/sharp_scale.h"
#include "support/harness.h"
#include "support/kitty_decoder.h"
#include "support/sixel_decoder.h"

namespace kaleidra {
namespace {

using testing::decodeSixel;
using testing::SixelPicture;

// Sixel colours are whole percents: a channel may be off by the rounding.
// An image of more than 256 colours shows the rarer shades as the nearest
// of the others: those may be off by more.
bool closeEnough(std::uint32_t a, std::uint32_t b, int most) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > most)
            return false;
    }
    return (a >> 24) == (b >> 24);
}

// "" when the decoded picture is `area` of `expected` pixel for pixel (the
// frame's `own` colours exactly, other shades near). Its last band may
// reach below the area, into the picture or the black under it.
std::string differenceFrom(const SixelPicture& decoded, const Image& expected, PixelArea area,
                           const std::set<std::uint32_t>& own) {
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
            if (closeEnough(decoded.at(x, y), want, own.count(want) != 0 ? 2 : 24)) continue;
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
        const std::set<std::uint32_t> own(frame.pixels.begin(), frame.pixels.end());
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
            SharpScaler scaler;
            scaler.prepare({frame.width, frame.height}, size);
            scaler.scale(frame, picture, {0, 0, size.width, size.height});
            std::fill(expected.pixels.begin() + size.width * size.height, expected.pixels.end(),
                      pixelWord(Rgb{}));

            GraphicsPainter painter(kCell);
            const CellArea all = painter.update(frame, place);
            EXPECT_EQ(all, (CellArea{0, 0, kRows, columns}));
            const PixelArea whole{0, 0, size.width, size.height};
            EXPECT_EQ(differenceFrom(decodeSixel(sixelImage(painter.scaled(), whole)), expected,
                                     whole, own),
                      "");
            // An odd part: 9 cells of 7 pixels, 4 rows of 13.
            const PixelArea part{5 * kCell.width, 3 * kCell.height, 9 * kCell.width,
                                 4 * kCell.height};
            EXPECT_EQ(differenceFrom(decodeSixel(sixelImage(painter.scaled(), part)), expected,
                                     part, own),
                      "");
        }
    }
}

// A kitty image decodes to the area's pixels exactly, compressed, with its
// size in pixels and cells, placed under text without moving the cursor.
TEST(TerminalKitty, DecodesToTheFrameScaled) {
    testing::RunSetup setup("{idle}12{Enter}{wait 2}{shot f}{Esc}");
    setup.speed = 1;
    const testing::RunResult run = testing::runHeadless(setup);
    Image frame;
    renderFrame(run.capture("f").view(), frame);
    constexpr CellPixels kCell{9, 18};
    // 41 columns of 9 pixels: 369, three bytes a pixel.
    const Placement place{2, 3, 20, 41};
    GraphicsPainter painter(kCell);
    painter.update(frame, place);
    Image expected;
    expected.resize(41 * kCell.width, 20 * kCell.height);
    SharpScaler scaler;
    scaler.prepare({frame.width, frame.height}, {expected.width, expected.height});
    scaler.scale(frame, expected.rows(), {0, 0, expected.width, expected.height});
    const std::unique_ptr<PixelProtocol> kitty = makeKittyProtocol();
    const CellPicture picture{painter.scaled(), kCell, place};
    const Rgb blue{0, 0, 170};
    const std::vector<PlacedCell> covers = {{4, 6, ScreenCell{U'x', Rgb{}, blue}}};
    struct Case {
        CellArea area;
        std::vector<PlacedCell> covers;
    };
    for (const Case& c :
         {Case{{0, 0, 20, 41}, {}}, Case{{3, 5, 4, 9}, {}}, Case{{3, 5, 4, 9}, covers}}) {
        std::string out;
        kitty->appendImage(picture, c.area, c.covers, out);
        // The whole picture first removes the parts placed before it.
        const bool whole = c.area.rows == 20;
        const std::string cursor = "\x1b[" + std::to_string(place.row + c.area.row + 1) + ";" +
                                   std::to_string(place.column + c.area.column + 1) + "H";
        const std::string opening = (whole ? "\x1b_Ga=d,d=A\x1b\\" : "") + cursor;
        ASSERT_TRUE(out.starts_with(opening)) << out.substr(0, 40);
        const testing::KittyPicture image = testing::decodeKitty(out, opening.size());
        ASSERT_EQ(image.error, "");
        EXPECT_EQ(image.end, out.size());
        const int width = c.area.columns * kCell.width, height = c.area.rows * kCell.height;
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.key("c"), c.area.columns);
        EXPECT_EQ(image.key("r"), c.area.rows);
        EXPECT_EQ(image.keys.at("a"), "T");
        EXPECT_EQ(image.keys.at("o"), "z");
        EXPECT_EQ(image.keys.at("C"), "1");  // the cursor stays: no scrolling at the bottom
        EXPECT_EQ(image.keys.at("q"), "2");
        EXPECT_LT(image.key("z"), -(1 << 30) + kKittyLayers);
        long wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool under =
                    !c.covers.empty() && y / kCell.height == 1 && x / kCell.width == 1;
                const std::uint32_t want = under ? pixelWord(blue)
                                                 : expected.at(c.area.column * kCell.width + x,
                                                               c.area.row * kCell.height + y);
                wrong += image.at(x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace kaleidra
