/*
 * Formats a local time into a screenshot file name, using a stamp accurate to the second.
 */
#include "hosts/presentation/screenshot_name.h"

namespace kaleidra {

std::string screenshotFileName(const std::tm& localTime) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return std::string("kaleidra-") + stamp + ".png";
}

}  // namespace kaleidra
