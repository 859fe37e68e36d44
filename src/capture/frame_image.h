#pragma once
// Turns a frame into pixels at the mode's native size: graphics modes one
// pixel per attribute, text mode 9x16 cells (720x400 for 80 columns).

#include <cstdint>

#include "capture/image.h"
#include "machine/frame.h"

namespace kaleidra {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;

// `blinkVisible` picks the blink phase: when false, characters with the blink
// bit show only their background. The cursor is drawn only if `showCursor`
// and the frame has it turned on.
Image renderFrame(const Frame& frame, bool blinkVisible = true, bool showCursor = false);

// A graphics frame as opaque 0xAARRGGBB words, row by row, into `out` of
// width * height words: the form 32-bit textures take.
void expandToArgb8888(const Frame& frame, std::uint32_t* out);

}  // namespace kaleidra
