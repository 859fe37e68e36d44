#pragma once
// Pictures as terminal images, written here rather than by libchafa: the
// frame has at most 256 colours, so a sixel image gives each its own colour
// register and shows them exactly (libchafa's quantiser, working from a
// resampled copy, shifts them at odd widths), and a kitty image is the
// pixels themselves.

#include <string>

#include "capture/image.h"

namespace kaleidra {

// A sixel image of `area` of `picture`, painted whole: its height is a
// multiple of six, so that no band is left out.
std::string sixelImage(const Image& picture, PixelArea area);

// A kitty image of `area` of `picture` covering `columns` x `rows` cells,
// below the cells' text and above their backgrounds, the terminal asked not
// to answer.
std::string kittyImage(const Image& picture, PixelArea area, int columns, int rows);

}  // namespace kaleidra
