#pragma once
// Sixel images, written here rather than by libchafa: the frame has at most
// 256 colours, so an image gives each its own colour register and shows
// them exactly (libchafa's quantiser, working from a resampled copy, shifts
// them at odd widths).

#include <string>

#include "render/image.h"

namespace kaleidra {

// A sixel image of `area` of `picture`, painted whole: its height is a
// multiple of six, so that no band is left out (the picture must have the
// rows below the area that this reaches).
std::string sixelImage(const Image& picture, PixelArea area);

}  // namespace kaleidra
