#include "display/raster.h"

namespace kaleidra {

namespace {

__extension__ typedef __int128 Wide;  // radii up to 32767 overflow 64 bits when squared twice

struct QuadrantPlotter {
    PixelSurface s;
    int cx, cy;
    std::uint8_t colour;
    long written = 0;

    void point(long x, long y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
        s.pixels[y * s.width + x] = colour;
        ++written;
    }
    // The four mirror images of (x, y), each pixel once.
    void mirrored(long x, long y) {
        point(cx + x, cy + y);
        if (x != 0) point(cx - x, cy + y);
        if (y != 0) point(cx + x, cy - y);
        if (x != 0 && y != 0) point(cx - x, cy - y);
    }
};

}  // namespace

long rasterEllipse(PixelSurface surface, int cx, int cy, int radiusX, int radiusY,
                   std::uint8_t colour) {
    if (radiusX == 0 || radiusY == 0) {
        return rasterSegment(surface, cx - radiusX, cy - radiusY, cx + radiusX, cy + radiusY,
                             colour);
    }
    QuadrantPlotter plot{surface, cx, cy, colour};
    const Wide rx2 = static_cast<Wide>(radiusX) * radiusX;
    const Wide ry2 = static_cast<Wide>(radiusY) * radiusY;
    long x = 0;
    long y = radiusY;

    // Midpoint decisions, scaled by 4 to stay in whole numbers. First the
    // part where x moves faster than y, then the part where y does.
    Wide d = 4 * ry2 - 4 * rx2 * radiusY + rx2;
    while (ry2 * x < rx2 * y) {
        plot.mirrored(x, y);
        if (d < 0) {
            d += 4 * ry2 * (2 * x + 3);
        } else {
            d += 4 * ry2 * (2 * x + 3) + 4 * rx2 * (2 - 2 * y);
            --y;
        }
        ++x;
    }
    d = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0) {
        plot.mirrored(x, y);
        // A flat ellipse can leave the first part short of its end: finish
        // the row through the horizontal radius.
        if (y == 0) {
            for (long tail = x + 1; tail <= radiusX; ++tail) plot.mirrored(tail, 0);
        }
        if (d > 0) {
            d += 4 * rx2 * (3 - 2 * y);
        } else {
            d += 4 * ry2 * (2 * x + 2) + 4 * rx2 * (3 - 2 * y);
            ++x;
        }
        --y;
    }
    return plot.written;
}

}  // namespace kaleidra
