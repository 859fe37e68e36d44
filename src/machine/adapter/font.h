#pragma once
// CP437 bitmap fonts, 8 dots wide: row r of glyph c is a byte whose bit 7 is
// the leftmost dot. Generated at build time from a packaged console font.

#include <cstdint>
#include <span>

namespace kaleidra {

struct Font {
    int height;                               // 8, 14 or 16
    std::span<const std::uint8_t> glyphRows;  // 256 * height bytes

    std::uint8_t row(std::uint8_t code, int r) const { return glyphRows[code * height + r]; }
};

const Font& font8x8();
const Font& font8x14();
const Font& font8x16();

// The font whose cells fit a screen of this many pixel rows per text row.
const Font& fontForCellHeight(int cellHeight);

}  // namespace kaleidra
