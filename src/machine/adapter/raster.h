#pragma once
// Rasterizers of the emulated adapter, on a plain buffer of attributes. Every
// one clips to the buffer and returns how many pixels it wrote, which the
// pace model charges.

#include <cstdint>
#include <vector>

namespace kaleidra {

struct PixelSurface {
    std::uint8_t* pixels;
    int width;
    int height;

    bool contains(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
};

// A straight segment between two pixel centres, end points included. Pixels
// off the surface are skipped without walking the whole segment.
long rasterSegment(PixelSurface surface, int x1, int y1, int x2, int y2, std::uint8_t colour);

// The rectangle spanned by two corners, both included.
long rasterFilledBox(PixelSurface surface, int x1, int y1, int x2, int y2, std::uint8_t colour);

// The outline of an axis-aligned ellipse with whole-pixel radii; radius 0 on
// both axes plots the centre. The outline is 8-connected, so a 4-connected
// fill never leaks through it.
long rasterEllipse(PixelSurface surface, int cx, int cy, int radiusX, int radiusY,
                   std::uint8_t colour);

// Paints the 4-connected region of pixels not of `border` around the seed.
// Iterative scanline fill; the work lists keep their allocation between calls.
class FloodFiller {
public:
    long fill(PixelSurface surface, int x, int y, std::uint8_t paint, std::uint8_t border);

private:
    struct Seed {
        int x, y;
    };
    struct Run {
        int left, right, y;
    };
    std::vector<Seed> stack_;
    std::vector<Run> runs_;
};

}  // namespace kaleidra
