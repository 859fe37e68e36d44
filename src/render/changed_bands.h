#pragma once
// Where two pictures of one size differ, as one area per band of changed
// rows, for any kind of pixel: 32-bit words (what is shown) or colour
// indices (what the display holds).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "render/image.h"

namespace kaleidra {

template <typename Pixel>
class PictureRows {
public:
    PictureRows(const Pixel* pixels, int width, int height)
        : pixels_(pixels), width_(width), height_(height) {}
    const Pixel* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    const Pixel* pixels_;
    int width_;
    int height_;
};

template <typename Pixel>
bool rowDiffers(PictureRows<Pixel> before, PictureRows<Pixel> after, int y) {
    return std::memcmp(before.row(y), after.row(y),
                       sizeof(Pixel) * static_cast<std::size_t>(after.width())) != 0;
}

// The columns from the first to the last changed one in rows [top, bottom).
template <typename Pixel>
PixelArea bandArea(PictureRows<Pixel> before, PictureRows<Pixel> after, int top, int bottom) {
    int left = after.width();
    int right = 0;
    for (int y = top; y < bottom; ++y) {
        const Pixel* a = before.row(y);
        const Pixel* b = after.row(y);
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        int end = after.width();
        while (end > right && a[end - 1] == b[end - 1]) --end;
        right = std::max(right, end);
    }
    if (right <= left) return {};
    return {left, top, right - left, bottom - top};
}

// Bands that fewer than `joinRows` unchanged rows part are one.
template <typename Pixel>
std::vector<PixelArea> changedBands(PictureRows<Pixel> before, PictureRows<Pixel> after,
                                    int joinRows) {
    std::vector<PixelArea> areas;
    const int height = after.height();
    int y = 0;
    while (y < height) {
        while (y < height && !rowDiffers(before, after, y)) ++y;
        if (y == height) break;
        const int top = y;
        int bottom = y + 1;  // past the last changed row of the band
        for (int gap = 0; y + 1 < height && gap < joinRows;) {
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

}  // namespace kaleidra
