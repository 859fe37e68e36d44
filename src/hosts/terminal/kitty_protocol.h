#pragma once
// Kitty images: the pixels themselves, compressed with zlib as the protocol
// allows, each changed part placed over the last.

#include <string>

#include "render/image.h"

namespace kaleidra {

// The z-indices of kitty images, all below the cells' text: an image of a
// higher one goes over those of lower ones.
inline constexpr int kKittyLayers = 64;
inline constexpr int kKittyLowestLayer = -(1 << 30);

// A kitty image of `area` of `picture` covering `columns` x `rows` cells at
// z-index `layer`, in chunks; the cursor stays where it is and the terminal
// is asked not to answer.
std::string kittyImage(const Image& picture, PixelArea area, int columns, int rows, int layer);

}  // namespace kaleidra
