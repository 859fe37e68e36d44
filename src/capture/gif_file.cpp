/*
 * Limits that GIF encoding relies on: the full image check compares the index count with the
 * rectangle, then defers to the shape check, which shares one table-size rule with the canvas
 * check.
 */
#include "capture/gif_file.h"

#include <bit>

namespace kaleidra {

bool isGifTableSize(std::size_t size) {
    // A power of two from 2 to 256: 4 passes, 6 fails.
    return size >= 2 && size <= 256 && std::has_single_bit(size);
}

Status checkGifCanvas(int width, int height, const std::vector<Rgb>& globalColours) {
    // The format stores both sides in 16 bits.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        return Error{"GIF canvas of " + std::to_string(width) + "x" + std::to_string(height)};
    }
    if (!isGifTableSize(globalColours.size())) return Error{"malformed GIF colour table"};
    return done();
}

Status checkGifImageShape(const GifImage& image) {
    if ((!image.colours.empty() && !isGifTableSize(image.colours.size())) || image.width <= 0 ||
        image.height <= 0) {
        return Error{"malformed GIF image"};
    }
    return done();
}

Status checkGifImage(const GifImage& image) {
    if (image.indices.size() != static_cast<std::size_t>(image.width) * image.height) {
        return Error{"malformed GIF image"};
    }
    return checkGifImageShape(image);
}

}  // namespace kaleidra
