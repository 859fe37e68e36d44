/*
 * Builds the default name of a saved capture from a local time to the second, so two names made
 * within one second are equal.
 */
#include "hosts/shared/capture_name.h"

namespace kaleidra {

std::string captureFileName(const std::tm& localTime, const std::string& extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return std::string("kaleidra-") + stamp + "." + extension;
}

std::string captureFileNameNow(const std::string& extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return captureFileName(local, extension);
}

}  // namespace kaleidra
