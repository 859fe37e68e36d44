/*
 * Keeps a canvas picture in step with a frame: the renderer draws into the picture's own word
 * image, and the changed parts are then converted to RGBA bytes. Both buffers live on in
 * CanvasPicture between calls, so a partial redraw relies on what the previous call left there. A
 * change of size, or an empty byte buffer, forces a full redraw.
 */
#include "hosts/web/core/canvas_pixels.h"

#include <numeric>

#include "render/changed_region.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// The renderer's 0xFFRRGGBB words of `area` in the canvas's byte order.
void copyArea(const Image& words, PixelArea area, std::vector<std::uint8_t>& rgba) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        // The area must already lie inside the image, as nothing is checked here;
        // drawCanvasPicture cuts areas to the picture first.
        const std::size_t start = static_cast<std::size_t>(y) * words.width + area.x;
        std::uint8_t* out = rgba.data() + start * 4;
        for (std::size_t i = start; i < start + static_cast<std::size_t>(area.width); ++i) {
            const std::uint32_t word = words.pixels[i];
            // Shifts pick the channels whatever the machine's byte order: 0xFFAA5500 becomes AA,
            // 55, 00, FF.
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
                                         const std::vector<PixelArea>& areas,
                                         CanvasPicture& picture) {
    const PixelSize size = renderedSize(frame);
    // The picture's size is the rendered one's, set below when it changes.
    const bool sameSize =
        size.width == picture.width && size.height == picture.height && !picture.rgba.empty();
    // Only the areas asked for are converted, so only they need drawing.
    if (sameSize) {
        renderFrameAreas(frame, picture.rendered.rows(), areas, blinkVisible, showCursor);
    } else {
        renderFrame(frame, picture.rendered, blinkVisible, showCursor);
    }
    const Image& now = picture.rendered;
    const PixelArea whole{0, 0, now.width, now.height};
    std::vector<PixelArea> sent;
    if (!sameSize) {
        picture.width = now.width;
        picture.height = now.height;
        // New bytes need no clearing, because the whole picture is copied over them below.
        picture.rgba.resize(now.pixels.size() * 4);
        sent.push_back(whole);
    } else {
        for (const PixelArea& area : areas) {
            // Areas may reach past the picture's edge; what is left of them is sent, and those
            // wholly outside are dropped.
            const PixelArea inside = intersect(area, whole);
            if (!inside.empty()) sent.push_back(inside);
        }
    }
    for (const PixelArea& area : sent) copyArea(now, area, picture.rgba);
    return sent;
}

void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture) {
    // Empty bytes make the size test fail, so everything is drawn although the list of areas is
    // empty. Clearing keeps the vector's capacity for reuse.
    picture.rgba.clear();  // sent whole
    drawCanvasPicture(frame, blinkVisible, showCursor, {}, picture);
}

PngDensity screenshotDensity(int width, int height) {
    // A pixel is 4/width wide and 3/height high on a 4:3 screen.
    const unsigned x = 3u * static_cast<unsigned>(width);
    const unsigned y = 4u * static_cast<unsigned>(height);
    // 640 by 400 gives 1920 and 1600, divided by 320: 6 to 5. The divisor is 0 only when both
    // sizes are 0, and the default 1 to 1 then avoids a division by zero.
    const unsigned divisor = std::gcd(x, y);
    return divisor == 0 ? PngDensity{} : PngDensity{x / divisor, y / divisor};
}

}  // namespace kaleidra
