#pragma once
// F12: the emulated screen saved as a PNG in the working directory; Shift+F12
// records it as a GIF under a name of the same form.

#include <string>

#include "base/result.h"
#include "hosts/shared/capture_name.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// kaleidra-YYYYMMDD-HHMMSS.EXTENSION for the time now, in the working
// directory, numbered -2, -3, ... if the name is taken.
std::string unusedCaptureName(const std::string& extension);

// Writes the frame at its native size, blinking text in its visible phase,
// under a name not taken yet. Returns the path written.
Result<std::string> saveScreenshot(const Frame& frame);

}  // namespace kaleidra
