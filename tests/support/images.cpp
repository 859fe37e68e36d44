/*
 * Brings drawn frames and PNG files into the same Image form, so that sameImage can compare them
 * word by word.
 */
#include "support/images.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "render/frame_image.h"

namespace kaleidra::testing {

namespace {

std::string describe(std::uint32_t word) {
    const Rgb c = rgbOf(word);
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d,%d%s)", c.r, c.g, c.b,
                  word >> 24 == 0xFF ? "" : ", not opaque");
    return text;
}

}  // namespace

Image render(const Frame& frame, bool blinkVisible, bool showCursor) {
    Image image;
    renderFrame(frame, image, blinkVisible, showCursor);
    return image;
}

Image readPngImage(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    // Asking for RGB makes libpng convert whatever the file holds, so the buffer has three bytes
    // for each pixel.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return {};
    Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        image.pixels.push_back(pixelWord({rgb[i], rgb[i + 1], rgb[i + 2]}));
    }
    return image;
}

::testing::AssertionResult sameImage(const Image& actual, const Image& expected) {
    // The sizes are compared first because the loops below use the actual image's coordinates to
    // read both.
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    }
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.at(x, y) == expected.at(x, y)) continue;
            // Only the first difference is described, while the count goes on: three differing
            // pixels give a count of 3 and the position of the topmost, then leftmost.
            if (mismatches++ == 0) {
                first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                        describe(actual.at(x, y)) + ", expected " + describe(expected.at(x, y));
            }
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " pixels differ, first " << first;
}

}  // namespace kaleidra::testing
