#include "hosts/web/core/canvas_pixels.h"

#include <numeric>
#include <utility>

#include "render/frame_image.h"

namespace kaleidra {

namespace {

// Two changes closer than a text row are sent as one.
constexpr int kJoinRows = 16;

// The renderer's 0xFFRRGGBB words of `area` in the canvas's byte order.
void copyArea(const Image& words, PixelArea area, std::vector<std::uint8_t>& rgba) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * words.width + area.x;
        std::uint8_t* out = rgba.data() + start * 4;
        for (std::size_t i = start; i < start + static_cast<std::size_t>(area.width); ++i) {
            const std::uint32_t word = words.pixels[i];
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = 0xFF;
            out += 4;
        }
    }
}

}  // namespace

std::vector<PixelArea> drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                                         CanvasPicture& picture) {
    renderFrame(frame, picture.next, blinkVisible, showCursor);
    std::swap(picture.next, picture.rendered);
    const Image& now = picture.rendered;
    std::vector<PixelArea> changed;
    if (now.width != picture.width || now.height != picture.height || picture.rgba.empty()) {
        picture.width = now.width;
        picture.height = now.height;
        picture.rgba.resize(now.pixels.size() * 4);
        changed.push_back({0, 0, now.width, now.height});
    } else {
        changed = changedAreas(picture.next, now, kJoinRows);
    }
    for (const PixelArea& area : changed) copyArea(now, area, picture.rgba);
    return changed;
}

PngDensity screenshotDensity(int width, int height) {
    // A pixel is 4/width wide and 3/height high on a 4:3 screen.
    const unsigned x = 3u * static_cast<unsigned>(width);
    const unsigned y = 4u * static_cast<unsigned>(height);
    const unsigned divisor = std::gcd(x, y);
    return divisor == 0 ? PngDensity{} : PngDensity{x / divisor, y / divisor};
}

}  // namespace kaleidra
