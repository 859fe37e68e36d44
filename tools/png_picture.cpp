/*
 * Moves pictures between PNG files and memory through libpng's simplified API, always as 8-bit
 * RGBA, and turns its failures into ToolError carrying the path and libpng's message.
 */
#include "png_picture.h"

#include <png.h>

namespace kaleidra::tools {

Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw ToolError(path + ": " + image.message);
    // Set between the two read calls: the first fills in the size from the header, the second
    // converts whatever the file holds to this format.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw ToolError(path + ": " + image.message);
    return picture;
}

void writePng(const Picture& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, which matches how `pixels` is laid out.
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
        throw ToolError(path + ": " + image.message);
}

}  // namespace kaleidra::tools
