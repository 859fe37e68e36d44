#pragma once
// The name a front end gives a screenshot it saves on its own (the window's
// F12, the page's button).

#include <ctime>
#include <string>

namespace kaleidra {

// kaleidra-YYYYMMDD-HHMMSS.png for that local time.
std::string screenshotFileName(const std::tm& localTime);

}  // namespace kaleidra
