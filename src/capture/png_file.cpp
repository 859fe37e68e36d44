#include "capture/png_file.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

namespace kaleidra {

namespace {

// Shared with libpng's callbacks. Its error path longjmps out of C code, so
// everything between setjmp and the callbacks keeps to trivially destructible
// state; the vector is only touched inside the write callback, never across a
// jump.
struct EncodeState {
    std::vector<unsigned char>* bytes;
    bool outOfMemory;
    char message[256];
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    try {
        state->bytes->insert(state->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        state->outOfMemory = true;
    }
    if (state->outOfMemory) png_error(png, "out of memory");
}

void onPngFlush(png_structp) {}

// Only plain locals here: a longjmp back to the setjmp must skip no destructor.
bool encodeRows(png_structp png, png_infop info, EncodeState& state, int width, int height,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &state, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const PixelDensity density = displayAspectDensity(width, height);
    png_set_pHYs(png, info, density.x, density.y, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    // The rows are 32-bit words; libpng drops their alpha byte as it goes,
    // so the file holds plain RGB. In memory a word is B G R A on a
    // little-endian machine, A R G B on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

Result<std::vector<unsigned char>> encodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        return Error{"empty or malformed image"};
    }
    // libpng only reads the rows: the pointers lose their const for its API.
    std::vector<png_bytep> rows;
    rows.reserve(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(
            image.pixels.data() + static_cast<std::size_t>(y) * image.width)));
    }

    std::vector<unsigned char> out;
    EncodeState state{&out, false, {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (png == nullptr) return Error{"cannot start the PNG encoder"};
    png_infop info = png_create_info_struct(png);
    const bool started = info != nullptr;
    const bool encoded =
        started && encodeRows(png, info, state, image.width, image.height, rows.data());
    png_destroy_write_struct(&png, started ? &info : nullptr);
    if (!started) return Error{"cannot start the PNG encoder"};
    if (!encoded) return Error{state.message};
    return out;
}

PixelDensity displayAspectDensity(int width, int height) {
    // A pixel is 4/width wide and 3/height high on a 4:3 screen, so the
    // densities go as 3*width : 4*height.
    const unsigned x = 3u * static_cast<unsigned>(width);
    const unsigned y = 4u * static_cast<unsigned>(height);
    const unsigned divisor = std::gcd(x, y);
    return divisor == 0 ? PixelDensity{1, 1} : PixelDensity{x / divisor, y / divisor};
}

}  // namespace kaleidra
