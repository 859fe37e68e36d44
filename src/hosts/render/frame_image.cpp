/*
 * Turns a frame into pixels in two ways. renderFrame builds an RGB image, drawing text cell by
 * cell from the font and graphics by palette lookup, while expandToArgb8888 writes a graphics
 * frame's pixels as 32-bit words into a buffer the caller provides, which must hold width times
 * height words.
 */
#include "hosts/render/frame_image.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/font.h"

namespace kaleidra {

namespace {

constexpr int kCursorFirstRow = 14;  // the cursor underlines the last two scan lines

// The line-drawing codes reach into the ninth dot column so their lines join.
bool extendsIntoNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

Image renderGraphics(const Frame& frame) {
    Image image{frame.width, frame.height, {}};
    image.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x)
            image.pixels.push_back(frame.palette[frame.pixel(x, y)]);
    }
    return image;
}

void drawCell(Image& image, const Frame& frame, int row, int column, bool blinkVisible,
              bool withCursor) {
    const Font& font = font8x16();
    const TextCell& cell = frame.cell(row, column);
    // The low four bits choose the foreground, the next three the background, and the top bit
    // blinks. Attribute 0x9E gives foreground 14 on background 1, blinking.
    const Rgb foreground = frame.palette[cell.attribute & 0x0F];
    const Rgb background = frame.palette[(cell.attribute >> 4) & 0x07];
    const bool hidden = (cell.attribute & 0x80) != 0 && !blinkVisible;
    const int left = column * kTextCellWidth;
    const int top = row * kTextCellHeight;
    for (int line = 0; line < kTextCellHeight; ++line) {
        const bool underline = withCursor && line >= kCursorFirstRow;
        // A blinked-out cell loses its glyph but not its underline, so the cursor stays visible on
        // it.
        const std::uint8_t bits = hidden ? 0 : font.row(cell.code, line);
        const bool ninthDot = extendsIntoNinthColumn(cell.code) && (bits & 0x01) != 0;
        // Nine dots are written from here on each scan line, so the image must already have its
        // full size.
        Rgb* out = &image.pixels[static_cast<std::size_t>((top + line) * image.width + left)];
        for (int dot = 0; dot < 8; ++dot) {
            const bool lit = underline || (bits & (0x80 >> dot)) != 0;
            out[dot] = lit ? foreground : background;
        }
        // The ninth dot repeats the eighth for the line-drawing codes and is background for the
        // others, except under the cursor.
        out[8] = underline || ninthDot ? foreground : background;
    }
}

Image renderText(const Frame& frame, bool blinkVisible, bool showCursor) {
    Image image{frame.textColumns * kTextCellWidth, frame.textRows * kTextCellHeight, {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const bool cursorShown = showCursor && frame.cursorVisible;
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            const bool withCursor =
                cursorShown && row == frame.cursorRow && column == frame.cursorColumn;
            drawCell(image, frame, row, column, blinkVisible, withCursor);
        }
    }
    return image;
}

}  // namespace

Image renderFrame(const Frame& frame, bool blinkVisible, bool showCursor) {
    // Graphics frames ignore both the blink phase and the cursor.
    return frame.isText ? renderText(frame, blinkVisible, showCursor) : renderGraphics(frame);
}

void expandToArgb8888(const Frame& frame, std::uint32_t* out) {
    std::array<std::uint32_t, 256> words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Rgb c = frame.palette[i];
        // Opaque alpha on top, then red, green and blue: 0x12, 0x34, 0x56 becomes 0xFF123456.
        words[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    std::size_t i = 0;
    // Eight indices per load: the lookups, not the index reads, set the pace.
    for (; i + 8 <= count; i += 8) {
        std::uint64_t indices;
        std::memcpy(&indices, frame.pixels + i, sizeof indices);
        for (int k = 0; k < 8; ++k) {
            // The first pixel sits in the lowest byte on a little-endian machine and in the
            // highest on a big-endian one, so the shifts run 0 to 56 or 56 to 0.
            const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            out[i + k] = words[(indices >> shift) & 0xFF];
        }
    }
    // The rest that fills no whole load: of 20 pixels, two loads cover 16 and this loop does 4.
    for (; i < count; ++i) out[i] = words[frame.pixels[i]];
}

}  // namespace kaleidra
