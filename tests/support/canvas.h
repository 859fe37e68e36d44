#pragma once
// A plain buffer of attributes for rasterizer tests, and the midpoint rule
// walked step by step with every pixel clipped on its own: the reference the
// rasterizers' clipped walks must match.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/adapter/raster.h"

namespace kaleidra::testing {

struct Canvas {
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    int width, height;
    std::vector<std::uint8_t> pixels;

    PixelSurface surface() { return {pixels.data(), width, height}; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    long count(std::uint8_t colour) const {
        return static_cast<long>(std::count(pixels.begin(), pixels.end(), colour));
    }
    // Writes one pixel if it lies on the canvas; says whether it did.
    long put(long x, long y, std::uint8_t colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        pixels[static_cast<std::size_t>(y * width + x)] = colour;
        return 1;
    }
};

inline long referenceSegment(Canvas& c, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const long dx = std::labs(static_cast<long>(x2) - x1),
               dy = std::labs(static_cast<long>(y2) - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const long n = std::max(dx, dy);
    long written = 0;
    for (long i = 0; i <= n; ++i) {
        const long x = dx >= dy ? x1 + sx * i : x1 + sx * ((2 * i * dx + dy) / (2 * dy));
        const long y = dx >= dy ? (n ? y1 + sy * ((2 * i * dy + dx) / (2 * dx)) : y1) : y1 + sy * i;
        written += c.put(x, y, colour);
    }
    return written;
}

}  // namespace kaleidra::testing
