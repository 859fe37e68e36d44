#include "render/image.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace kaleidra {

namespace {

// The first target position whose source position, position * source /
// target rounded down, reaches `sourcePosition`.
int firstShowing(int sourcePosition, int source, int target) {
    const std::int64_t scaled = std::int64_t{sourcePosition} * target;
    return static_cast<int>((scaled + source - 1) / source);
}

}  // namespace

void scaleNearest(const Image& source, const PixelRows& target, PixelArea part) {
    assert(part.x >= 0 && part.y >= 0 && part.x + part.width <= target.width &&
           part.y + part.height <= target.height);
    if (part.empty() || source.width <= 0 || source.height <= 0) return;
    for (int y = part.y; y < part.y + part.height; ++y) {
        std::uint32_t* to = target.row(y) + part.x;
        const int sourceY = static_cast<int>(std::int64_t{y} * source.height / target.height);
        // A row that shows the same source row as the one above is a copy of it.
        if (y > part.y &&
            sourceY == static_cast<int>(std::int64_t{y - 1} * source.height / target.height)) {
            std::memcpy(to, target.row(y - 1) + part.x, sizeof *to * part.width);
            continue;
        }
        const std::uint32_t* from =
            source.pixels.data() + static_cast<std::size_t>(sourceY) * source.width;
        // Each source pixel fills the run of target pixels that show it.
        int x = 0;
        int sourceX = static_cast<int>(std::int64_t{part.x} * source.width / target.width);
        for (; x < part.width; ++sourceX) {
            const int end = std::min(
                part.width, firstShowing(sourceX + 1, source.width, target.width) - part.x);
            std::fill(to + x, to + std::max(x, end), from[sourceX]);
            x = std::max(x, end);
        }
    }
}

PixelArea scaledArea(PixelArea sourcePart, PixelSize source, PixelSize target) {
    if (sourcePart.empty() || source.width <= 0 || source.height <= 0) return {};
    const int left = firstShowing(sourcePart.x, source.width, target.width);
    const int right = firstShowing(sourcePart.x + sourcePart.width, source.width, target.width);
    const int top = firstShowing(sourcePart.y, source.height, target.height);
    const int bottom = firstShowing(sourcePart.y + sourcePart.height, source.height, target.height);
    return {left, top, right - left, bottom - top};
}

namespace {

bool rowDiffers(const Image& before, const Image& after, int y) {
    const std::size_t width = static_cast<std::size_t>(after.width);
    return std::memcmp(before.pixels.data() + y * width, after.pixels.data() + y * width,
                       sizeof(std::uint32_t) * width) != 0;
}

// The columns from the first to the last changed one in rows [top, bottom).
PixelArea bandArea(const Image& before, const Image& after, int top, int bottom) {
    const std::size_t width = static_cast<std::size_t>(after.width);
    int left = after.width;
    int right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* a = before.pixels.data() + y * width;
        const std::uint32_t* b = after.pixels.data() + y * width;
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        int end = after.width;
        while (end > right && a[end - 1] == b[end - 1]) --end;
        right = std::max(right, end);
    }
    if (right <= left) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::vector<PixelArea> changedAreas(const Image& before, const Image& after, int joinRows) {
    assert(before.width == after.width && before.height == after.height);
    std::vector<PixelArea> areas;
    int y = 0;
    while (y < after.height) {
        while (y < after.height && !rowDiffers(before, after, y)) ++y;
        if (y == after.height) break;
        const int top = y;
        int bottom = y + 1;  // past the last changed row of the band
        for (int gap = 0; y + 1 < after.height && gap < joinRows;) {
            ++y;
            if (rowDiffers(before, after, y)) {
                bottom = y + 1;
                gap = 0;
            } else {
                ++gap;
            }
        }
        y = bottom;
        if (const PixelArea area = bandArea(before, after, top, bottom); !area.empty())
            areas.push_back(area);
    }
    return areas;
}

PixelArea changedArea(const Image& before, const Image& after) {
    assert(before.width == after.width && before.height == after.height);
    int top = 0;
    while (top < after.height && !rowDiffers(before, after, top)) ++top;
    if (top == after.height) return {};
    int bottom = after.height;
    while (!rowDiffers(before, after, bottom - 1)) --bottom;
    return bandArea(before, after, top, bottom);
}

}  // namespace kaleidra
