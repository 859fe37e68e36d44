#include "hosts/web/core/canvas_pixels.h"

#include "render/frame_image.h"

namespace kaleidra {

void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture) {
    renderFrame(frame, picture.rendered, blinkVisible, showCursor);
    picture.width = picture.rendered.width;
    picture.height = picture.rendered.height;
    picture.rgba.resize(picture.rendered.pixels.size() * 4);
    // The renderer's 0xFFRRGGBB words in the canvas's byte order.
    std::uint8_t* out = picture.rgba.data();
    for (const std::uint32_t word : picture.rendered.pixels) {
        out[0] = static_cast<std::uint8_t>(word >> 16);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word);
        out[3] = 0xFF;
        out += 4;
    }
}

}  // namespace kaleidra
