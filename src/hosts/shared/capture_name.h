#pragma once
// The name a front end gives a screenshot or recording it saves on its own
// (the window's F12 and Shift+F12, the page's buttons).

#include <ctime>
#include <string>

namespace kaleidra {

// kaleidra-YYYYMMDD-HHMMSS.EXTENSION for that local time.
std::string captureFileName(const std::tm& localTime, const std::string& extension);
// The same for the local time now.
std::string captureFileNameNow(const std::string& extension);

}  // namespace kaleidra
