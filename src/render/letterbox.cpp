/*
 * Limits height by the output's width, then derives the width: 1000x600 gives 800x600 at (100, 0).
 */
#include "render/letterbox.h"

#include <algorithm>

namespace kaleidra {

PixelArea letterbox(PixelSize output) {
    const int height = std::min(output.height, output.width * 3 / 4);
    const int width = std::min(output.width, height * 4 / 3);
    return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

}  // namespace kaleidra
