/*
 * Turns rows of text cells into one palette-index byte per dot, and tells which indices a row uses
 * without drawing it. A TextLines view carries the cells, the blink phase and the cursor; each row
 * is then handled by itself, with colours passed through the caller's indexOf table. Drawing tries
 * a single fill first and otherwise goes cell by cell, using a dot mask table and per-glyph traits
 * that are both computed once. The drawing and the marking apply the same blink, cursor and
 * ninth-dot rules, so a change to one must be made in the other.
 */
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
                // Bit 7 is the leftmost dot and must land at the lowest address, which is the low
                // byte of the word only on a little-endian machine. There, bits 0x81 give
                // 0xFF000000000000FF.
                const int byte = std::endian::native == std::endian::little ? dot : 7 - dot;
                masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
            }
        }
    }
    return masks;
}();

// What each glyph of the 8x16 font has: dots lit anywhere, or above the
// cursor's lines; every dot lit, or every one above the cursor's lines.
enum GlyphTraits : std::uint8_t { kAnyDot = 1, kAnyDotAbove = 2, kAllDots = 4, kAllDotsAbove = 8 };

// Built on the first call by folding each glyph's lines together with OR (any dot lit) and AND
// (every dot lit).
const std::array<std::uint8_t, 256>& glyphTraits() {
    static const std::array<std::uint8_t, 256> traits = [] {
        const std::uint8_t* rows = font8x16().glyphRows.data();
        std::array<std::uint8_t, 256> all{};
        for (int code = 0; code < 256; ++code, rows += kTextCellHeight) {
            unsigned any = 0, every = 0xFF, anyAbove = 0, everyAbove = 0xFF;
            for (int line = 0; line < kTextCellHeight; ++line) {
                any |= rows[line];
                every &= rows[line];
                // After the last line above the cursor, the running values cover just the lines
                // the cursor leaves visible.
                if (line == kTextCursorFirstLine - 1) {
                    anyAbove = any;
                    everyAbove = every;
                }
            }
            all[code] = static_cast<std::uint8_t>(
                (any ? kAnyDot : 0) | (anyAbove ? kAnyDotAbove : 0) |
                (every == 0xFF ? kAllDots : 0) | (everyAbove == 0xFF ? kAllDotsAbove : 0));
        }
        return all;
    }();
    return traits;
}

bool blankGlyph(const std::array<std::uint8_t, 256>& traits, std::uint8_t code) {
    return (traits[code] & kAnyDot) == 0;
}

}  // namespace

// The view points at the frame's cells without copying them, so they must outlive it.
TextLines textLinesOf(const Frame& frame, bool blinkVisible, bool showCursor) {
    return {frame.cells,     frame.textColumns, blinkVisible, showCursor && frame.cursorVisible,
            frame.cursorRow, frame.cursorColumn};
}

bool hasCursor(const TextLines& text, int row) {
    return text.cursorShown && row == text.cursorRow && text.cursorColumn >= 0 &&
           text.cursorColumn < text.columns;
}

// Returns the one index that fills the row, or -1 if the row needs drawing cell by cell; an index
// is 0 to 255, so the two can't be confused. A row holding the cursor is never plain, even if its
// cells are blank.
int plainTextRowIndex(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf) {
    if (text.columns <= 0 || hasCursor(text, row)) return -1;
    const std::array<std::uint8_t, 256>& traits = glyphTraits();
    const TextCell* cells = text.cells + row * text.columns;
    const int background = textBackground(cells[0].attribute);
    for (int column = 0; column < text.columns; ++column) {
        const TextCell cell = cells[column];
        if (textBackground(cell.attribute) != background) return -1;
        // A blinking cell in its off phase shows background alone, so its glyph doesn't matter.
        const bool hidden = textBlinks(cell.attribute) && !text.blinkVisible;
        if (!hidden && !blankGlyph(traits, cell.code)) return -1;
    }
    return indexOf[background];
}

// Writes kTextCellHeight lines, `pitch` bytes apart, each columns * kTextCellWidth bytes long. The
// row isn't checked against the grid, so the caller must pass a valid one.
void drawTextRow(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf,
                 std::uint8_t* out, std::size_t pitch) {
    const Font& font = font8x16();
    const std::array<std::uint8_t, 256>& traits = glyphTraits();
    const TextCell* cells = text.cells + row * text.columns;
    // A row of nothing but blanks on one background is one fill.
    if (const int plain = plainTextRowIndex(text, row, indexOf); plain >= 0) {
        const std::size_t width = static_cast<std::size_t>(text.columns) * kTextCellWidth;
        for (int line = 0; line < kTextCellHeight; ++line)
            std::memset(out + line * pitch, plain, width);
        return;
    }
    for (int column = 0; column < text.columns; ++column) {
        const TextCell cell = cells[column];
        const std::uint8_t foreground = indexOf[textForeground(cell.attribute)];
        const std::uint8_t background = indexOf[textBackground(cell.attribute)];
        // The multiplication copies the index into all eight bytes: 7 becomes 0x0707070707070707.
        const std::uint64_t backgrounds = 0x0101010101010101ull * background;
        const std::uint64_t difference = backgrounds ^ (0x0101010101010101ull * foreground);
        const bool hidden = textBlinks(cell.attribute) && !text.blinkVisible;
        const bool cursorHere = text.cursorAt(row, column);
        const bool reachesNinth = textReachesNinthColumn(cell.code);
        std::uint8_t* to = out + column * kTextCellWidth;
        // With no dot lit the ninth column is background too. A cell under the cursor can't go
        // this way, since its underline must still be drawn.
        if ((hidden || blankGlyph(traits, cell.code)) && !cursorHere) {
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
            // Where the mask is ones, the XOR turns background into foreground; elsewhere
            // background stays. With background 1 and foreground 7 the difference is 6, and 1 ^ 6
            // is 7.
            const std::uint64_t eight = backgrounds ^ (difference & kDotBytes[bits]);
            std::memcpy(to, &eight, sizeof eight);
            // The ninth dot repeats the eighth for the line-drawing codes.
            const bool ninthDot = underline || (reachesNinth && (glyphBits & 0x01) != 0);
            to[8] = ninthDot ? foreground : background;
        }
    }
}

// Only sets entries and never clears them, so results can build up over several rows; the caller
// starts with a cleared array.
void markTextRowIndices(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf,
                        std::array<bool, 256>& present) {
    const std::array<std::uint8_t, 256>& traits = glyphTraits();
    const TextCell* cells = text.cells + row * text.columns;
    for (int column = 0; column < text.columns; ++column) {
        const TextCell cell = cells[column];
        const bool hidden = textBlinks(cell.attribute) && !text.blinkVisible;
        const bool cursorHere = text.cursorAt(row, column);
        // The cursor's lines are all foreground; the rest are the glyph's.
        const std::uint8_t glyph = hidden ? 0 : traits[cell.code];
        const bool anyDot = cursorHere || (glyph & (cursorHere ? kAnyDotAbove : kAnyDot)) != 0;
        // Only a line-drawing glyph lit all over, ninth column and all,
        // leaves no background.
        const bool allDots = textReachesNinthColumn(cell.code) &&
                             (glyph & (cursorHere ? kAllDotsAbove : kAllDots)) != 0;
        if (anyDot) present[indexOf[textForeground(cell.attribute)]] = true;
        // Under the cursor only the lines above it can show background, hence the separate trait.
        // A hidden cell has no traits, so its background is marked.
        if (!allDots) present[indexOf[textBackground(cell.attribute)]] = true;
    }
}

}  // namespace kaleidra
