#pragma once
// F12: the emulated screen saved as a PNG in the working directory.

#include <ctime>
#include <optional>
#include <string>

#include "display/frame.h"

namespace kaleidra {

// kaleidra-YYYYMMDD-HHMMSS.png for that local time.
std::string screenshotFileName(const std::tm& localTime);

// Writes the frame at its native size, blinking text in its visible phase,
// under a name not taken yet. Returns the path written, or the error as
// `error`.
std::optional<std::string> saveScreenshot(const Frame& frame, std::string& error);

}  // namespace kaleidra
