#pragma once
// Pictures as terminal images, written here rather than by libchafa: the
// frame has at most 256 colours, so a sixel image gives each its own colour
// register and shows them exactly (libchafa's quantiser, working from a
// resampled copy, shifts them at odd widths), and a kitty image is the
// pixels themselves.

#include <string>

#include "render/image.h"

namespace kaleidra {

// A sixel image of `area` of `picture`, painted whole: its height is a
// multiple of six, so that no band is left out.
std::string sixelImage(const Image& picture, PixelArea area);

// The z-indices of kitty images, all below the cells' text: an image of a
// higher one goes over those of lower ones.
inline constexpr int kKittyLayers = 64;
inline constexpr int kKittyLowestLayer = -(1 << 30);

// A kitty image of `area` of `picture` covering `columns` x `rows` cells at
// z-index `layer`, the terminal asked not to answer.
std::string kittyImage(const Image& picture, PixelArea area, int columns, int rows, int layer);

}  // namespace kaleidra
