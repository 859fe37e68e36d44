#pragma once
// Turns a frame into 32-bit pixels at the mode's native size: graphics modes
// one pixel per attribute, text mode 9x16 cells (720x400 for 80 columns).
// The window, the terminal and the screenshot all draw through here.

#include "machine/adapter/frame.h"
#include "render/image.h"

namespace kaleidra {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;

// The size renderFrame draws the frame at.
PixelSize renderedSize(const Frame& frame);

// Draws the frame into `out`, which must have renderedSize(frame).
// `blinkVisible` picks the blink phase: when false, characters with the blink
// bit show only their background. The cursor is drawn only if `showCursor`
// and the frame has it turned on.
void renderFrame(const Frame& frame, const PixelRows& out, bool blinkVisible = true,
                 bool showCursor = false);

// The same into `image`, resized to fit and keeping its buffer.
void renderFrame(const Frame& frame, Image& image, bool blinkVisible = true,
                 bool showCursor = false);

}  // namespace kaleidra
