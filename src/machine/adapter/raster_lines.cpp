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

// Steps side by side: the walk's carry is a select per lane rather than a
// branch, which the slope makes unpredictable, and the lanes' stores need no
// decisions. Two vectors of four lanes, so that their carries overlap.
using Lanes = std::int32_t __attribute__((vector_size(16)));
using LanePairs = std::uint64_t __attribute__((vector_size(16)));
constexpr int kVectorLanes = 4;
constexpr int kLanes = 2 * kVectorLanes;

// The indices are on the surface, so not negative: two per 64-bit word.
inline void storeLanes(std::uint8_t* pixels, Lanes at, std::uint8_t colour) {
    const auto pairs = reinterpret_cast<LanePairs>(at);
    for (int k = 0; k < 2; ++k) {
        const std::uint64_t pair = pairs[k];
        pixels[static_cast<std::uint32_t>(pair)] = colour;
        pixels[pair >> 32] = colour;
    }
}

struct LaneSteps {
    std::int32_t rise, length, stride, minorStride;

    // kLanes steps of every lane of one vector.
    void advance(Lanes& at, Lanes& error) const {
        const Lanes raised = error + rise;
        const Lanes stay = raised >> 31;  // all ones where a lane does not carry
        error = raised - length + (stay & length);
        at += stride + minorStride - (stay & minorStride);
    }
};

// Walks steps first..last of a segment with every pixel known to be on the
// surface: one store per step, the minor axis advancing on the carry.
// `origin` is the index of step 0, which may lie off the surface. `narrow`:
// every index and error term of the walk fits the lanes' 32 bits.
long walkVisible(std::uint8_t* pixels, std::ptrdiff_t origin, long first, long last, long length,
                 long rise, std::ptrdiff_t majorStride, std::ptrdiff_t minorStride,
                 std::uint8_t colour, bool narrow) {
    const long long twoLength = 2LL * length;
    const long long twoRise = 2LL * rise;
    // The error runs in [-twoLength, 0): the carry is its sign.
    long long error = -length;
    std::ptrdiff_t index = origin + majorStride * first;
    if (first > 0) {
        const long long numerator = twoRise * first + length;
        error = numerator % twoLength - twoLength;
        index += minorStride * static_cast<std::ptrdiff_t>(numerator / twoLength);
    }
    const auto advance = [&] {
        error += twoRise;
        index += majorStride;
        if (error >= 0) {
            error -= twoLength;
            index += minorStride;
        }
    };
    const long count = last - first + 1;
    if (count < 2 * kLanes || !narrow) {
        for (long i = 0; i < count; ++i) {
            pixels[index] = colour;
            advance();
        }
        return count;
    }
    // Lane j takes steps j, j + kLanes, ...
    std::int32_t slots[kLanes], errors[kLanes];
    for (int j = 0; j < kLanes; ++j) {
        slots[j] = static_cast<std::int32_t>(index);
        errors[j] = static_cast<std::int32_t>(error);
        advance();
    }
    Lanes at[2], err[2];
    std::memcpy(at, slots, sizeof at);
    std::memcpy(err, errors, sizeof err);
    // kLanes steps at once: the carries of kLanes twoRise from a zero remainder.
    long long blockRise = kLanes * twoRise;
    std::ptrdiff_t blockStride = kLanes * majorStride;
    while (blockRise >= twoLength) {
        blockRise -= twoLength;
        blockStride += minorStride;
    }
    const LaneSteps steps{
        static_cast<std::int32_t>(blockRise), static_cast<std::int32_t>(twoLength),
        static_cast<std::int32_t>(blockStride), static_cast<std::int32_t>(minorStride)};
    long i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        storeLanes(pixels, at[0], colour);
        storeLanes(pixels, at[1], colour);
        steps.advance(at[0], err[0]);
        steps.advance(at[1], err[1]);
    }
    std::memcpy(slots, at, sizeof slots);
    for (int j = 0; i < count; ++i, ++j) pixels[slots[j]] = colour;
    return count;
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

    long first = 0, last = length;
    // A segment with both ends on the surface, as most are, needs no clipping.
    if (!s.contains(x1, y1) || !s.contains(x2, y2)) {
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
    }
    if (rise == 0 && xMajor) {
        const long left = sx > 0 ? x1 + first : x1 - last;
        const int count = static_cast<int>(last - first + 1);
        fillSpan(s.pixels + static_cast<std::ptrdiff_t>(y1) * s.width + left, count, colour);
        return count;
    }
    const std::ptrdiff_t xStride = sx;
    const std::ptrdiff_t yStride = static_cast<std::ptrdiff_t>(sy) * s.width;
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(y1) * s.width + x1;
    // Lanes hold indices of the surface and twice the length, in 32 bits.
    const bool narrow =
        static_cast<long long>(s.width) * s.height < (1LL << 30) && length < (1L << 28);
    return xMajor ? walkVisible(s.pixels, origin, first, last, length, rise, xStride, yStride,
                                colour, narrow)
                  : walkVisible(s.pixels, origin, first, last, length, rise, yStride, xStride,
                                colour, narrow);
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
