#pragma once
// RGBA pictures read from and written to PNG files, for the build's small
// picture tools.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kaleidra::tools {

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rgba {
    std::uint8_t r, g, b, a;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row by row

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture readPng(const std::string& path);
void writePng(const Picture& picture, const std::string& path);

}  // namespace kaleidra::tools
