#pragma once
// Screenshots as PNG files, tagged with the pixel aspect that shows the
// picture at 4:3 whatever the mode's native size.

#include <vector>

#include "base/result.h"
#include "render/image.h"

namespace kaleidra {

// The pHYs pixels-per-unit pair for a 4:3 picture of this size, reduced.
struct PixelDensity {
    unsigned x;
    unsigned y;
    bool operator==(const PixelDensity&) const = default;
};
PixelDensity displayAspectDensity(int width, int height);

// The image as an 8-bit RGB PNG (the pixels' alpha byte is dropped); the
// error is the encoder's reason.
Result<std::vector<unsigned char>> encodePng(const Image& image);

}  // namespace kaleidra
