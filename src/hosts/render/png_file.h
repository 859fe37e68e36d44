#pragma once
// Screenshots as PNG files, tagged with the pixel aspect that shows the
// picture at 4:3 whatever the mode's native size.

#include <optional>
#include <string>

#include "hosts/render/image.h"

namespace kaleidra {

// The pHYs pixels-per-unit pair for a 4:3 picture of this size, reduced.
struct PixelDensity {
    unsigned x;
    unsigned y;
    bool operator==(const PixelDensity&) const = default;
};
PixelDensity displayAspectDensity(int width, int height);

// Writes 8-bit RGB. The file appears whole or not at all; on failure returns
// "cannot write screenshot <path>: <reason>".
std::optional<std::string> writePng(const Image& image, const std::string& path);

}  // namespace kaleidra
