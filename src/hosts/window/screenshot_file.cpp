#include "hosts/window/screenshot_file.h"

#include <filesystem>

#include "capture/capture.h"

namespace kaleidra {

Result<std::string> saveScreenshot(const Frame& frame) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path = screenshotFileName(local);
    // Two shots within a second keep both: the later one gets a number.
    const std::string stem = path.substr(0, path.size() - 4);
    std::error_code unreadable;  // a folder that cannot be read: the write will say so
    for (int n = 2; std::filesystem::exists(path, unreadable); ++n)
        path = stem + "-" + std::to_string(n) + ".png";
    if (Status written = writeCapture(CaptureKind::Screenshot, frame, path); !written) {
        return written.error();
    }
    return path;
}

}  // namespace kaleidra
