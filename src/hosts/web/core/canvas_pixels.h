#pragma once
// The emulated screen as a browser canvas takes it: RGBA bytes, row by row,
// at the mode's native size, drawn by the renderer the screenshots, the
// window and the terminal use. Each picture knows what changed since the one
// before it, so the page sends only that to its canvas.

#include <cstdint>
#include <vector>

#include "machine/adapter/frame.h"
#include "render/image.h"

namespace kaleidra {

struct CanvasPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, alpha always 255
    Image rendered;                  // the renderer's words of `rgba`
    Image next;                      // the renderer's storage for the next picture
};

// Redraws `picture` from the frame in one blink phase: when `blinkVisible` is
// false, blinking characters show only their background; the cursor is drawn
// only if `showCursor` and the frame has it on. Returns the areas that differ
// from the picture before (the whole picture when its size changed), in
// bands of rows; none when nothing changed. The storage is reused.
std::vector<PixelArea> drawCanvasPicture(const Frame& frame, bool blinkVisible, bool showCursor,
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
