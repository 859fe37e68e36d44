#pragma once
// Where a 4:3 picture goes in an output of any size: as large as fits, in
// whole pixels, centred. Every mode fills a 4:3 display, as on a CRT.

#include "render/image.h"

namespace kaleidra {

// The largest 4:3 area centred in `output`.
PixelArea letterbox(PixelSize output);

}  // namespace kaleidra
