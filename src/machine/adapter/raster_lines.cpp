#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "machine/adapter/raster.h"

namespace kaleidra {

namespace {

// The steps i in [0, length] for which start + sign * i lies in [0, size).
bool visibleSteps(long start, int sign, long length, long size, long& first, long& last) {
    if (sign > 0) {
        first = std::max(0L, -start);
        last = std::min(length, size - 1 - start);
    } else {
        first = std::max(0L, start - (size - 1));
        last = std::min(length, start);
    }
    return first <= last;
}

// The minor offset of step i is floor((2 i rise + length) / (2 length)): the
// midpoint rule. It never decreases, so the steps whose offset lies in
// [low, high] form one range, found here without walking.
void stepsWithMinorIn(long low, long high, long length, long rise, long& first, long& last) {
    const long long twoRise = 2LL * rise;
    const long long twoLength = 2LL * length;
    // Smallest i with 2 i rise + length >= 2 length low.
    const long long needed = twoLength * low - length;
    first = needed <= 0 ? 0 : static_cast<long>((needed + twoRise - 1) / twoRise);
    // Largest i with 2 i rise + length < 2 length (high + 1).
    const long long limit = twoLength * (high + 1) - length - 1;
    last = static_cast<long>(limit / twoRise);
}

// Walks steps first..last of a segment with every pixel known to be on the
// surface: one store per step, the minor axis advancing on the carry.
// `origin` is the index of step 0, which may lie off the surface.
long walkVisible(std::uint8_t* pixels, std::ptrdiff_t origin, long first, long last, long length,
                 long rise, std::ptrdiff_t majorStride, std::ptrdiff_t minorStride,
                 std::uint8_t colour) {
    const long long twoLength = 2LL * length;
    const long long twoRise = 2LL * rise;
    const long long numerator = twoRise * first + length;
    const long minor = static_cast<long>(numerator / twoLength);
    long long remainder = numerator % twoLength;
    std::ptrdiff_t index = origin + majorStride * first + minorStride * minor;
    for (long i = first; i <= last; ++i) {
        pixels[index] = colour;
        remainder += twoRise;
        const bool carry = remainder >= twoLength;
        remainder -= carry ? twoLength : 0;
        index += majorStride + (carry ? minorStride : 0);
    }
    return last - first + 1;
}

// Fills `count` bytes; short spans, as in small boxes, with a few word stores
// instead of a call.
inline void fillSpan(std::uint8_t* p, int count, std::uint8_t colour) {
    if (count >= 16) {
        std::memset(p, colour, static_cast<std::size_t>(count));
        return;
    }
    if (count >= 8) {
        const std::uint64_t word = 0x0101010101010101ULL * colour;
        std::memcpy(p, &word, 8);
        std::memcpy(p + count - 8, &word, 8);
    } else if (count >= 4) {
        const std::uint32_t word = 0x01010101U * colour;
        std::memcpy(p, &word, 4);
        std::memcpy(p + count - 4, &word, 4);
    } else {
        for (int i = 0; i < count; ++i) p[i] = colour;
    }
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
    const bool xMajor = dx >= dy;
    const long length = xMajor ? dx : dy;
    const long rise = xMajor ? dy : dx;
    const long majorStart = xMajor ? x1 : y1;
    const long minorStart = xMajor ? y1 : x1;
    const int majorSign = xMajor ? sx : sy;
    const int minorSign = xMajor ? sy : sx;
    const long majorSize = xMajor ? s.width : s.height;
    const long minorSize = xMajor ? s.height : s.width;

    long first = 0, last = 0;
    if (!visibleSteps(majorStart, majorSign, length, majorSize, first, last)) return 0;
    // The minor offsets that stay on the surface, then the steps that have them.
    long lowOffset = 0, highOffset = 0;
    if (!visibleSteps(minorStart, minorSign, rise, minorSize, lowOffset, highOffset)) return 0;
    if (rise > 0) {
        long minorFirst = 0, minorLast = 0;
        stepsWithMinorIn(lowOffset, highOffset, length, rise, minorFirst, minorLast);
        first = std::max(first, minorFirst);
        last = std::min(last, minorLast);
        if (first > last) return 0;
    }
    const std::ptrdiff_t xStride = sx;
    const std::ptrdiff_t yStride = static_cast<std::ptrdiff_t>(sy) * s.width;
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(y1) * s.width + x1;
    return xMajor
               ? walkVisible(s.pixels, origin, first, last, length, rise, xStride, yStride, colour)
               : walkVisible(s.pixels, origin, first, last, length, rise, yStride, xStride, colour);
}

long rasterFilledBox(PixelSurface s, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), s.width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), s.height - 1);
    if (left > right || top > bottom) return 0;
    const int span = right - left + 1;
    std::uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(top) * s.width + left;
    for (int y = top; y <= bottom; ++y, row += s.width) fillSpan(row, span, colour);
    return static_cast<long>(span) * (bottom - top + 1);
}

}  // namespace kaleidra
