#include "hosts/window/screenshot_file.h"

#include <filesystem>

#include "hosts/render/frame_image.h"
#include "hosts/render/png_file.h"

namespace kaleidra {

std::string screenshotFileName(const std::tm& localTime) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return std::string("kaleidra-") + stamp + ".png";
}

std::optional<std::string> saveScreenshot(const Frame& frame, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path = screenshotFileName(local);
    // Two shots within a second keep both: the later one gets a number.
    const std::string stem = path.substr(0, path.size() - 4);
    for (int n = 2; std::filesystem::exists(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
    if (std::optional<std::string> failure = writePng(renderFrame(frame), path)) {
        error = *failure;
        return std::nullopt;
    }
    return path;
}

}  // namespace kaleidra
