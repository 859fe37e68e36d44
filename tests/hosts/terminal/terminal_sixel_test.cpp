// The sixel and kitty images the terminal front end writes decode to the
// headless frame scaled by nearest pixels to the picture's size, in the
// frame's colours: at picture widths of every remainder mod 4 (rows handed
// over at the wrong width shear the picture into parallelograms), whole and
// for a part drawn again, whose last band of six sixel rows must not spill
// below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "hosts/terminal/graphics_picture.h"
#include "render/frame_image.h"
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

// A kitty image: its chunks joined and decoded give the area's pixels
// exactly, with its size in pixels and cells and the placement under text.
struct KittyImage {
    std::string error;
    std::string keys;  // the first chunk's control data
    std::string rgb;
};

KittyImage decodeKitty(const std::string& stream) {
    KittyImage image;
    std::string base64;
    for (std::size_t at = 0; at < stream.size();) {
        if (stream.compare(at, 3, "\x1b_G") != 0) {
            image.error = "not a kitty graphics sequence at " + std::to_string(at);
            return image;
        }
        const std::size_t semicolon = stream.find(';', at);
        const std::size_t end = stream.find("\x1b\\", at);
        if (semicolon == std::string::npos || end == std::string::npos || semicolon > end) {
            image.error = "an unterminated chunk";
            return image;
        }
        const std::string keys = stream.substr(at + 3, semicolon - at - 3);
        if (image.keys.empty()) image.keys = keys;
        base64 += stream.substr(semicolon + 1, end - semicolon - 1);
        const bool last = keys.ends_with("m=0");
        at = end + 2;
        if (last != (at == stream.size())) {
            image.error = "m=0 not on the last chunk";
            return image;
        }
    }
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : base64) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
        if ((count += 6) >= 8) {
            count -= 8;
            image.rgb += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return image;
}

TEST(TerminalKitty, DecodesToTheFrameScaled) {
    testing::RunSetup setup("{idle}12{Enter}{wait 2}{shot f}{Esc}");
    setup.speed = 1;
    const testing::RunResult run = testing::runHeadless(setup);
    Image frame;
    renderFrame(run.capture("f").view(), frame);
    constexpr CellPixels kCell{9, 18};
    // 41 columns of 9 pixels: 369, three bytes a pixel, base64 in 4096-byte chunks.
    const Placement place{0, 0, 20, 41};
    GraphicsPainter painter(PixelMethod::Kitty, kCell, true);
    painter.update(frame, place);
    Image expected;
    expected.resize(41 * kCell.width, 20 * kCell.height);
    scaleNearest(frame, expected.rows(), {0, 0, expected.width, expected.height});
    for (const CellArea area : {CellArea{0, 0, 20, 41}, CellArea{3, 5, 4, 9}}) {
        const KittyImage image = decodeKitty(painter.pixelImage(area, -7));
        ASSERT_EQ(image.error, "");
        const int width = area.columns * kCell.width, height = area.rows * kCell.height;
        EXPECT_EQ(image.keys,
                  "a=T,f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                      ",c=" + std::to_string(area.columns) + ",r=" + std::to_string(area.rows) +
                      ",z=-7,q=2,m=" + (width * height * 3 > 3072 ? "1" : "0"));
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(width * height * 3));
        long wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb want =
                    rgbOf(expected.at(area.column * kCell.width + x, area.row * kCell.height + y));
                const std::size_t at = static_cast<std::size_t>(y * width + x) * 3;
                wrong += Rgb{static_cast<std::uint8_t>(image.rgb[at]),
                             static_cast<std::uint8_t>(image.rgb[at + 1]),
                             static_cast<std::uint8_t>(image.rgb[at + 2])} != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Kitty draws text over a picture without hiding it: the picture's cells
    // under text come in the text's background.
    const Rgb blue{0, 0, 170};
    const std::vector<PlacedCell> covers = {{4, 6, ScreenCell{U'x', Rgb{}, blue}}};
    const KittyImage covered = decodeKitty(painter.pixelImage({3, 5, 4, 9}, -7, covers));
    ASSERT_EQ(covered.error, "");
    const int width = 9 * kCell.width;
    for (int y = 0; y < 4 * kCell.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool under = y / kCell.height == 1 && x / kCell.width == 1;
            const std::size_t at = static_cast<std::size_t>(y * width + x) * 3;
            const Rgb got{static_cast<std::uint8_t>(covered.rgb[at]),
                          static_cast<std::uint8_t>(covered.rgb[at + 1]),
                          static_cast<std::uint8_t>(covered.rgb[at + 2])};
            const Rgb want =
                under ? blue : rgbOf(expected.at(5 * kCell.width + x, 3 * kCell.height + y));
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kaleidra
