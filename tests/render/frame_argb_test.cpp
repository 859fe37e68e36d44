// The 32-bit expansion of a graphics frame shows every pixel in its palette
// colour: in whole blocks, in the pixels past the last whole block, in frames
// smaller than one block, and in rows with a gap after them (a texture's
// pitch), whose gap it leaves alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/frame_image.h"

namespace kaleidra {
namespace {

TEST(FrameArgb, EveryPixelIsItsPaletteColourWhateverTheRowLayout) {
    constexpr std::uint32_t kGap = 0x12345678;  // not a pixel: its alpha is not opaque
    std::mt19937 random(5);
    const struct {
        int width, pitch;
    } cases[] = {{320, 320}, {13, 13}, {9, 9}, {320, 336}, {13, 16}, {70, 77}};
    for (const auto& c : cases) {
        const int height = 7;
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width) * height);
        for (auto& index : indices) index = static_cast<std::uint8_t>(random());
        Frame frame;
        frame.isText = false;
        frame.width = c.width;
        frame.height = height;
        frame.pixels = indices.data();
        for (auto& colour : frame.palette) {
            colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random())};
        }
        std::vector<std::uint32_t> words(static_cast<std::size_t>(c.pitch) * height, kGap);
        renderFrame(frame, PixelRows{words.data(), c.width, height, c.pitch});
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < c.pitch; ++x) {
                const Rgb colour = x < c.width ? frame.palette[frame.pixel(x, y)] : Rgb{};
                const std::uint32_t expected =
                    x < c.width ? 0xFF000000u | colour.r << 16 | colour.g << 8 | colour.b : kGap;
                ASSERT_EQ(words[static_cast<std::size_t>(y) * c.pitch + x], expected)
                    << "pixel " << x << "," << y << " of " << c.width << " in rows of " << c.pitch;
            }
        }
    }
}

}  // namespace
}  // namespace kaleidra
