#pragma once
// F12: the emulated screen saved as a PNG in the working directory.

#include <string>

#include "hosts/presentation/screenshot_name.h"
#include "machine/frame.h"
#include "machine/result.h"

namespace kaleidra {

// Writes the frame at its native size, blinking text in its visible phase,
// under a name not taken yet. Returns the path written.
Result<std::string> saveScreenshot(const Frame& frame);

}  // namespace kaleidra
