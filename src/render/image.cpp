/*
 * Scales pictures by nearest neighbour and finds where two pictures differ. Scaling and area
 * mapping share one rounding rule, so scaledArea covers exactly the target pixels in which
 * scaleNearest shows the given source pixels. The comparisons go row by row and need both pictures
 * to be the same size.
 */
#include "render/image.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "render/changed_bands.h"

namespace kaleidra {

namespace {

// The first target position whose source position, position * source /
// target rounded down, reaches `sourcePosition`.
int firstShowing(int sourcePosition, int source, int target) {
    // Multiplied in 64 bits and rounded up: from 320 to 720 wide, source position 1 gives (720 +
    // 319) / 320 = 3, and target 3 is the first to map back to 1. `source` must be above zero.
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
            // The row above lies inside `part` and is already drawn, since rows go top to bottom;
            // only the part's own span is copied.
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
            // When shrinking, a source pixel that no target pixel shows gets an empty run: from 4
            // to 2 wide, pixel 1 ends at 1, where x already stands.
            std::fill(to + x, to + std::max(x, end), from[sourceX]);
            x = std::max(x, end);
        }
    }
}

PixelArea scaledArea(PixelArea sourcePart, PixelSize source, PixelSize target) {
    if (sourcePart.empty() || source.width <= 0 || source.height <= 0) return {};
    const int left = firstShowing(sourcePart.x, source.width, target.width);
    // The far edge is the start of the next source pixel, so neighbouring areas meet without gap
    // or overlap. Shrinking can leave no width at all.
    const int right = firstShowing(sourcePart.x + sourcePart.width, source.width, target.width);
    const int top = firstShowing(sourcePart.y, source.height, target.height);
    const int bottom = firstShowing(sourcePart.y + sourcePart.height, source.height, target.height);
    return {left, top, right - left, bottom - top};
}

namespace {

PictureRows<std::uint32_t> rowsOf(const Image& image) {
    return {image.pixels.data(), image.width, image.height};
}

}  // namespace

std::vector<PixelArea> changedAreas(const Image& before, const Image& after, int joinRows) {
    assert(before.width == after.width && before.height == after.height);
    return changedBands(rowsOf(before), rowsOf(after), joinRows);
}

PixelArea changedArea(const Image& before, const Image& after) {
    assert(before.width == after.width && before.height == after.height);
    const PictureRows<std::uint32_t> a = rowsOf(before), b = rowsOf(after);
    int top = 0;
    while (top < after.height && !rowDiffers(a, b, top)) ++top;
    if (top == after.height) return {};
    // Row `top` is known to differ, so the upward search stops there at the latest and needs no
    // bounds check.
    int bottom = after.height;
    while (!rowDiffers(a, b, bottom - 1)) --bottom;
    return bandArea(a, b, top, bottom);
}

}  // namespace kaleidra
