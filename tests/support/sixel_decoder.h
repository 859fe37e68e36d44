#pragma once
// A sixel decoder for tests: turns a DCS sixel stream into the pixels a
// terminal would paint, each colour register as its terminal would scale it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kaleidra::testing {

struct SixelPicture {
    std::string error;  // empty when the stream decoded
    int width = 0;      // the extent of the painted pixels
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB; 0 where nothing was painted

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The first sixel image in `stream` (anything before its DCS is skipped).
SixelPicture decodeSixel(std::string_view stream);

}  // namespace kaleidra::testing
