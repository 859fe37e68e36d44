#pragma once
// An RGB picture, row by row: what a host shows or saves.

#include <vector>

#include "machine/frame.h"

namespace kaleidra {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // width * height

    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

}  // namespace kaleidra
