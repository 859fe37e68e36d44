// Every consumer of the frame's pixels shows the same picture: the window's
// texture (rows with a pitch wider than the picture), the terminal's kept
// buffer (drawn again and again, in other sizes between), and the PNG file,
// each checked against a reference written pixel by pixel from the rules of
// the display, for a graphics and a text frame, in both blink phases, with
// and without the cursor.

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "machine/adapter/font.h"
#include "machine/adapter/frame.h"
#include "render/frame_image.h"

namespace kaleidra {
namespace {

namespace fs = std::filesystem;

struct Phase {
    bool blinkVisible;
    bool showCursor;
};
constexpr Phase kPhases[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// The display's rules, one pixel at a time: 9x16 cells whose ninth dot
// repeats the eighth for codes C0-DF, blinking cells blank in the hidden
// phase, the cursor over the last two scan lines of its cell.
Rgb referencePixel(const Frame& frame, int x, int y, Phase phase) {
    if (!frame.isText) return frame.palette[frame.pixels[y * frame.width + x]];
    const int row = y / 16, column = x / 9, line = y % 16, dot = x % 9;
    const TextCell cell = frame.cells[row * frame.textColumns + column];
    const Rgb foreground = frame.palette[cell.attribute & 0x0F];
    const Rgb background = frame.palette[(cell.attribute >> 4) & 0x07];
    const bool cursorHere = phase.showCursor && frame.cursorVisible && row == frame.cursorRow &&
                            column == frame.cursorColumn && line >= 14;
    if (cursorHere) return foreground;
    if ((cell.attribute & 0x80) != 0 && !phase.blinkVisible) return background;
    const std::uint8_t bits = font8x16().row(cell.code, line);
    const bool lineDrawing = cell.code >= 0xC0 && cell.code <= 0xDF;
    const bool lit = dot < 8 ? (bits >> (7 - dot)) & 1 : lineDrawing && (bits & 1);
    return lit ? foreground : background;
}

std::uint32_t word(Rgb c) { return 0xFF000000u | c.r << 16 | c.g << 8 | c.b; }

// Compares `width` x `height` words at `pixels`, rows `pitch` apart, with the
// reference; one verdict with the first mismatch and the count.
::testing::AssertionResult matchesReference(const Frame& frame, Phase phase,
                                            const std::uint32_t* pixels, std::ptrdiff_t pitch) {
    const int width = frame.isText ? frame.textColumns * 9 : frame.width;
    const int height = frame.isText ? frame.textRows * 16 : frame.height;
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t expected = word(referencePixel(frame, x, y, phase));
            const std::uint32_t actual = pixels[y * pitch + x];
            if (actual == expected || mismatches++ > 0) continue;
            char text[96];
            std::snprintf(text, sizeof text, "at %d,%d: %08X, expected %08X", x, y, actual,
                          expected);
            first = text;
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << mismatches << " pixels differ (blink " << phase.blinkVisible << ", cursor "
           << phase.showCursor << "), first " << first;
}

class FramePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(12);
        std::array<Rgb, 256> palette;
        for (Rgb& colour : palette) {
            colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random())};
        }
        // 70 wide: whole blocks of 64 and pixels past them, per row and in all.
        indices_.resize(70 * 3);
        for (auto& index : indices_) index = static_cast<std::uint8_t>(random());
        graphics_.isText = false;
        graphics_.width = 70;
        graphics_.height = 3;
        graphics_.pixels = indices_.data();
        graphics_.palette = palette;

        // Plain, blinking, line-drawing, shade, solid block with blink and a
        // bright foreground, code 0; the cursor on a blinking cell.
        cells_ = {{'A', 0x1E},  {'B', 0x9E},  {0xC4, 0x07}, {0xB1, 0x4F},
                  {0xDB, 0xF8}, {0x00, 0x70}, {'g', 0xAC},  {0xC5, 0x31}};
        text_.isText = true;
        text_.textRows = 2;
        text_.textColumns = 4;
        text_.cells = cells_.data();
        text_.palette = palette;
        text_.cursorVisible = true;
        text_.cursorRow = 0;
        text_.cursorColumn = 1;
    }

    std::vector<std::uint8_t> indices_;
    std::vector<TextCell> cells_;
    Frame graphics_;
    Frame text_;
};

TEST_F(FramePixels, WindowTextureRowsMatchTheReferenceAndKeepTheirPadding) {
    constexpr std::uint32_t kPadding = 0x00C0FFEE;
    for (const Frame* frame : {&graphics_, &text_}) {
        const PixelSize size = renderedSize(*frame);
        const int pitch = size.width + 5;
        for (const Phase phase : kPhases) {
            std::vector<std::uint32_t> texture(static_cast<std::size_t>(pitch) * size.height,
                                               kPadding);
            renderFrame(*frame, PixelRows{texture.data(), size.width, size.height, pitch},
                        phase.blinkVisible, phase.showCursor);
            EXPECT_TRUE(matchesReference(*frame, phase, texture.data(), pitch));
            for (int y = 0; y < size.height; ++y) {
                for (int x = size.width; x < pitch; ++x)
                    ASSERT_EQ(texture[y * pitch + x], kPadding) << "padding at " << x << "," << y;
            }
        }
    }
}

TEST_F(FramePixels, KeptBufferDrawnAgainInOtherSizesMatchesTheReference) {
    Image kept;
    for (const Frame* frame : {&text_, &graphics_, &text_, &graphics_}) {
        for (const Phase phase : kPhases) {
            renderFrame(*frame, kept, phase.blinkVisible, phase.showCursor);
            ASSERT_EQ((PixelSize{kept.width, kept.height}), renderedSize(*frame));
            EXPECT_TRUE(matchesReference(*frame, phase, kept.pixels.data(), kept.width));
        }
    }
}

TEST_F(FramePixels, ScreenshotShowsTheVisiblePhaseWithoutTheCursor) {
    std::string folder = (fs::path(::testing::TempDir()) / "kaleidra-pixels-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const Frame* frame : {&graphics_, &text_}) {
        const std::string path = (fs::path(folder) / "shot.png").string();
        ASSERT_TRUE(writeCapture(CaptureKind::Screenshot, *frame, path));
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
        png.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            words.push_back(word({rgb[i], rgb[i + 1], rgb[i + 2]}));
        const PixelSize size = renderedSize(*frame);
        ASSERT_EQ(png.width, static_cast<png_uint_32>(size.width));
        ASSERT_EQ(png.height, static_cast<png_uint_32>(size.height));
        EXPECT_TRUE(matchesReference(*frame, {true, false}, words.data(), size.width));
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kaleidra
