// The 32-bit expansion of a graphics frame shows every pixel in the colour
// the RGB rendering gives it: in whole blocks, in the pixels past the last
// whole block, and in frames smaller than one block.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/frame_image.h"

namespace kaleidra {
namespace {

TEST(FrameArgb, MatchesTheRgbRenderingPixelForPixel) {
    std::mt19937 random(5);
    for (const int width : {320, 13, 9}) {
        const int height = 7;
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
        for (auto& index : indices) index = static_cast<std::uint8_t>(random());
        Frame frame;
        frame.isText = false;
        frame.width = width;
        frame.height = height;
        frame.pixels = indices.data();
        for (auto& colour : frame.palette) {
            colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random())};
        }
        std::vector<std::uint32_t> words(indices.size());
        expandToArgb8888(frame, words.data());
        const Image image = renderFrame(frame);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Rgb c = image.pixels[i];
            ASSERT_EQ(words[i], 0xFF000000u | c.r << 16 | c.g << 8 | c.b)
                << "pixel " << i << " of " << width;
        }
    }
}

}  // namespace
}  // namespace kaleidra
