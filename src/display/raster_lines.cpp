#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/raster.h"

namespace kaleidra {

namespace {

// Walks one axis (the major one) from step `first` to `last` of a segment of
// `length` steps whose minor axis advances by `rise` in total. The minor
// offset of step i is floor((2 i rise + length) / (2 length)): the midpoint
// rule, so only the visible steps need to be walked.
template <typename Plot>
long walkSegment(long first, long last, long length, long rise, Plot plot) {
    if (first > last) return 0;
    const long long twoLength = 2LL * length;
    long long numerator = 2LL * first * rise + length;
    long minor = static_cast<long>(numerator / twoLength);
    long long remainder = numerator % twoLength;
    long written = 0;
    for (long i = first; i <= last; ++i) {
        written += plot(i, minor);
        remainder += 2LL * rise;
        if (remainder >= twoLength) {
            remainder -= twoLength;
            ++minor;
        }
    }
    return written;
}

// The steps i in [0, length] for which start + sign * i lies in [0, size).
bool visibleSteps(int start, int sign, long length, int size, long& first, long& last) {
    if (sign > 0) {
        first = std::max(0L, -static_cast<long>(start));
        last = std::min(length, static_cast<long>(size - 1 - start));
    } else {
        first = std::max(0L, static_cast<long>(start - (size - 1)));
        last = std::min(length, static_cast<long>(start));
    }
    return first <= last;
}

}  // namespace

long rasterSegment(PixelSurface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const long dx = std::labs(static_cast<long>(x2) - x1);
    const long dy = std::labs(static_cast<long>(y2) - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    if (dx == 0 && dy == 0) {
        if (!s.contains(x1, y1)) return 0;
        s.pixels[y1 * s.width + x1] = colour;
        return 1;
    }
    long first = 0, last = 0;
    if (dx >= dy) {
        if (!visibleSteps(x1, sx, dx, s.width, first, last)) return 0;
        return walkSegment(first, last, dx, dy, [&](long i, long minor) -> long {
            const long x = x1 + sx * i;
            const long y = y1 + sy * minor;
            if (y < 0 || y >= s.height) return 0;
            s.pixels[y * s.width + x] = colour;
            return 1;
        });
    }
    if (!visibleSteps(y1, sy, dy, s.height, first, last)) return 0;
    return walkSegment(first, last, dy, dx, [&](long i, long minor) -> long {
        const long y = y1 + sy * i;
        const long x = x1 + sx * minor;
        if (x < 0 || x >= s.width) return 0;
        s.pixels[y * s.width + x] = colour;
        return 1;
    });
}

long rasterFilledBox(PixelSurface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), s.width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), s.height - 1);
    if (left > right || top > bottom) return 0;
    const int span = right - left + 1;
    for (int y = top; y <= bottom; ++y) std::memset(s.pixels + y * s.width + left, colour, span);
    return static_cast<long>(span) * (bottom - top + 1);
}

}  // namespace kaleidra
