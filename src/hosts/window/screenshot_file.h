#pragma once
// F12: the emulated screen saved as a PNG in the working directory.

#include <ctime>
#include <string>

#include "machine/frame.h"
#include "machine/result.h"

namespace kaleidra {

// kaleidra-YYYYMMDD-HHMMSS.png for that local time.
std::string screenshotFileName(const std::tm& localTime);

// Writes the frame at its native size, blinking text in its visible phase,
// under a name not taken yet. Returns the path written.
Result<std::string> saveScreenshot(const Frame& frame);

}  // namespace kaleidra
