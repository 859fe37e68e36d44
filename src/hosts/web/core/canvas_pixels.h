#pragma once
// The emulated screen as a browser canvas takes it: RGBA bytes, row by row,
// at the mode's native size, drawn as the screenshots and the window draw it.

#include <cstdint>
#include <vector>

#include "machine/frame.h"

namespace kaleidra {

struct CanvasPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;   // width * height * 4, alpha always 255
    std::vector<std::uint32_t> argb;  // scratch of the 32-bit expansion, kept for its storage
};

// Redraws `picture` from the frame in one blink phase: when `blinkVisible` is
// false, blinking characters show only their background; the cursor is drawn
// only if `showCursor` and the frame has it on. The storage is reused.
void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture);

}  // namespace kaleidra
