#include "hosts/window/screenshot_file.h"

#include <filesystem>

#include "capture/capture.h"

namespace kaleidra {

std::string unusedCaptureName(const std::string& extension) {
    std::string path = captureFileNameNow(extension);
    const std::string stem = path.substr(0, path.size() - extension.size() - 1);
    // Two captures within a second keep both: the later one gets a number.
    std::error_code unreadable;  // a folder that cannot be read: the write will say so
    for (int n = 2; std::filesystem::exists(path, unreadable); ++n)
        path = stem + "-" + std::to_string(n) + "." + extension;
    return path;
}

Result<std::string> saveScreenshot(const Frame& frame) {
    const std::string path = unusedCaptureName("png");
    if (Status written = writeCapture(CaptureKind::Screenshot, frame, path); !written) {
        return written.error();
    }
    return path;
}

}  // namespace kaleidra
