#pragma once
// Pictures of opaque 32-bit pixels: what a host shows or saves. A pixel is
// the word 0xFFRRGGBB, the form ARGB8888 and XRGB8888 textures and surfaces
// hold, so that one expansion of a frame serves every consumer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/adapter/frame.h"

namespace kaleidra {

constexpr std::uint32_t pixelWord(Rgb c) {
    return 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}
constexpr Rgb rgbOf(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word)};
}

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A rectangle of pixels; empty when it has no width or no height.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelArea&) const = default;
};

// Rows of pixels that someone else owns: a locked texture, a surface, an Image.
struct PixelRows {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;  // words from the start of one row to the next

    std::uint32_t* row(int y) const { return pixels + y * pitch; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Keeps the buffer, so that a picture drawn again and again allocates
    // only when it grows.
    void resize(int newWidth, int newHeight) {
        width = newWidth;
        height = newHeight;
        pixels.resize(static_cast<std::size_t>(width) * height);
    }
    PixelRows rows() { return {pixels.data(), width, height, width}; }
};

// Nearest-neighbour scaling of `source` to the size of `target`, drawing
// only `part` of the target: target pixel (x, y) shows source pixel
// (x * source.width / target.width, y * source.height / target.height), so
// non-square pixels are stretched and edges stay sharp.
void scaleNearest(const Image& source, const PixelRows& target, PixelArea part);

// The part of a picture scaled from `source` to `target` that shows the
// source pixels of `sourcePart`.
PixelArea scaledArea(PixelArea sourcePart, PixelSize source, PixelSize target);

// The smallest area that holds every pixel in which two pictures of one size
// differ: empty when they are the same.
PixelArea changedArea(const Image& before, const Image& after);

// The same, as one area per band of changed rows: bands that fewer than
// `joinRows` unchanged rows part are one. Two changes far apart (a blinking
// title and a cursor) make two small areas rather than one large one.
std::vector<PixelArea> changedAreas(const Image& before, const Image& after, int joinRows);

}  // namespace kaleidra
