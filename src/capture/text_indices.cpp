#include "capture/text_indices.h"

#include <bit>
#include <cstring>

#include "machine/adapter/font.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// For each glyph row, a byte of ones under every lit dot, in memory order,
// so that eight dots are one select.
using DotBytes = std::array<std::uint64_t, 256>;
constexpr DotBytes kDotBytes = [] {
    DotBytes masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int dot = 0; dot < 8; ++dot) {
            if ((bits >> (7 - dot)) & 1) {
                const int byte = std::endian::native == std::endian::little ? dot : 7 - dot;
                masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
            }
        }
    }
    return masks;
}();

// Whether no dot of the glyph is lit (a space, most of a screen).
bool blankGlyph(const Font& font, std::uint8_t code) {
    std::uint64_t rows[2];
    std::memcpy(rows, font.glyphRows.data() + code * font.height, sizeof rows);
    return (rows[0] | rows[1]) == 0;
}

}  // namespace

TextLines textLinesOf(const Frame& frame, bool blinkVisible, bool showCursor) {
    return {frame.cells,     frame.textColumns, blinkVisible, showCursor && frame.cursorVisible,
            frame.cursorRow, frame.cursorColumn};
}

void drawTextRow(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf,
                 std::uint8_t* out, std::size_t pitch) {
    const Font& font = font8x16();
    const TextCell* cells = text.cells + row * text.columns;
    for (int column = 0; column < text.columns; ++column) {
        const TextCell cell = cells[column];
        const std::uint8_t foreground = indexOf[textForeground(cell.attribute)];
        const std::uint8_t background = indexOf[textBackground(cell.attribute)];
        const std::uint64_t backgrounds = 0x0101010101010101ull * background;
        const std::uint64_t difference = backgrounds ^ (0x0101010101010101ull * foreground);
        const bool hidden = textBlinks(cell.attribute) && !text.blinkVisible;
        const bool cursorHere =
            text.cursorShown && row == text.cursorRow && column == text.cursorColumn;
        const bool reachesNinth = textReachesNinthColumn(cell.code);
        std::uint8_t* to = out + column * kTextCellWidth;
        if ((hidden || blankGlyph(font, cell.code)) && !cursorHere) {
            for (int line = 0; line < kTextCellHeight; ++line, to += pitch) {
                std::memcpy(to, &backgrounds, sizeof backgrounds);
                to[8] = background;
            }
            continue;
        }
        for (int line = 0; line < kTextCellHeight; ++line, to += pitch) {
            const bool underline = cursorHere && line >= kTextCursorFirstLine;
            const std::uint8_t glyphBits = hidden ? 0 : font.row(cell.code, line);
            const std::uint8_t bits = underline ? 0xFF : glyphBits;
            const std::uint64_t eight = backgrounds ^ (difference & kDotBytes[bits]);
            std::memcpy(to, &eight, sizeof eight);
            // The ninth dot repeats the eighth for the line-drawing codes.
            const bool ninthDot = underline || (reachesNinth && (glyphBits & 0x01) != 0);
            to[8] = ninthDot ? foreground : background;
        }
    }
}

}  // namespace kaleidra
