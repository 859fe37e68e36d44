#pragma once
// The emulated screen as a browser canvas takes it: RGBA bytes, row by row,
// at the mode's native size, drawn by the renderer the screenshots, the
// window and the terminal use; only the areas that changed are converted.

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

// Redraws `areas` of `picture` from the frame in one blink phase: when
// `blinkVisible` is false, blinking characters show only their background;
// the cursor is drawn only if `showCursor` and the frame has it on. Returns
// the areas to send: `areas`, or the whole picture when its size changed.
// The storage is reused.
std::vector<PixelArea> drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                                         const std::vector<PixelArea>& areas,
                                         CanvasPicture& picture);
// The same for the whole picture.
void drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
                       CanvasPicture& picture);

// The pHYs pixels-per-unit pair that shows a picture of this size at 4:3, as
// native screenshots carry it (the page's build has no PNG writer of its own:
// the browser encodes, the page adds the tag).
struct PngDensity {
    unsigned x = 1;
    unsigned y = 1;
};
PngDensity screenshotDensity(int width, int height);

}  // namespace kaleidra
