#include "hosts/web/core/canvas_pixels.h"

#include "capture/frame_image.h"

namespace kaleidra {

namespace {

void resize(CanvasPicture& picture, int width, int height) {
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
}

// Graphics frames go through the 32-bit expansion, whose 0xAARRGGBB words
// are then laid out in the canvas's byte order.
void drawGraphics(const Frame& frame, CanvasPicture& picture) {
    resize(picture, frame.width, frame.height);
    picture.argb.resize(static_cast<std::size_t>(frame.width) * frame.height);
    expandToArgb8888(frame, picture.argb.data());
    std::uint8_t* out = picture.rgba.data();
    for (const std::uint32_t word : picture.argb) {
        out[0] = static_cast<std::uint8_t>(word >> 16);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word);
        out[3] = 0xFF;
        out += 4;
    }
}

void drawText(const Frame& frame, bool blinkVisible, bool showCursor, CanvasPicture& picture) {
    const Image image = renderFrame(frame, blinkVisible, showCursor);
    resize(picture, image.width, image.height);
    std::uint8_t* out = picture.rgba.data();
    for (const Rgb& pixel : image.pixels) {
        out[0] = pixel.r;
        out[1] = pixel.g;
        out[2] = pixel.b;
        out[3] = 0xFF;
        out += 4;
    }
}

}  // namespace

void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture) {
    if (frame.isText) {
        drawText(frame, blinkVisible, showCursor, picture);
    } else {
        drawGraphics(frame, picture);
    }
}

}  // namespace kaleidra
