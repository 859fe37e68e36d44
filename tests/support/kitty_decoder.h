#pragma once
// A kitty graphics decoder for tests: turns the escape sequences of one
// image (its chunks, base64, zlib when it says so) into its pixels and keys.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kaleidra::testing {

struct KittyPicture {
    std::string error;                        // empty when the stream decoded
    std::map<std::string, std::string> keys;  // the first chunk's control data
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB
    std::size_t end = 0;                // where the image's last chunk ends in the stream

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int key(const std::string& name) const;  // a number key, 0 when missing
};

// The image whose first chunk starts at `stream[start]`.
KittyPicture decodeKitty(std::string_view stream, std::size_t start = 0);

}  // namespace kaleidra::testing
