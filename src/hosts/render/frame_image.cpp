#include "hosts/render/frame_image.h"

#include <cstddef>
#include <cstdint>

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
    const Rgb foreground = frame.palette[cell.attribute & 0x0F];
    const Rgb background = frame.palette[(cell.attribute >> 4) & 0x07];
    const bool hidden = (cell.attribute & 0x80) != 0 && !blinkVisible;
    const int left = column * kTextCellWidth;
    const int top = row * kTextCellHeight;
    for (int line = 0; line < kTextCellHeight; ++line) {
        const bool underline = withCursor && line >= kCursorFirstRow;
        const std::uint8_t bits = hidden ? 0 : font.row(cell.code, line);
        const bool ninthDot = extendsIntoNinthColumn(cell.code) && (bits & 0x01) != 0;
        Rgb* out = &image.pixels[static_cast<std::size_t>((top + line) * image.width + left)];
        for (int dot = 0; dot < 8; ++dot) {
            const bool lit = underline || (bits & (0x80 >> dot)) != 0;
            out[dot] = lit ? foreground : background;
        }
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
    return frame.isText ? renderText(frame, blinkVisible, showCursor) : renderGraphics(frame);
}

}  // namespace kaleidra
