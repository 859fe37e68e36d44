#pragma once
// The emulated screen as a browser canvas takes it: RGBA bytes, row by row,
// at the mode's native size, drawn by the renderer the screenshots, the
// window and the terminal use.

#include <cstdint>
#include <vector>

#include "machine/adapter/frame.h"
#include "render/image.h"

namespace kaleidra {

struct CanvasPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, alpha always 255
    Image rendered;                  // the renderer's words, kept for their storage
};

// Redraws `picture` from the frame in one blink phase: when `blinkVisible` is
// false, blinking characters show only their background; the cursor is drawn
// only if `showCursor` and the frame has it on. The storage is reused.
void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture);

}  // namespace kaleidra
