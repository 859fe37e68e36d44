/*
 * Checks the three built-in 8-pixel-wide fonts through their row bitmaps, where each glyph row is
 * one byte. One table drives the size, blankness and line-drawing tests over all the fonts, and a
 * last test covers how a font is chosen for a cell height.
 */
#include "machine/adapter/font.h"

#include <gtest/gtest.h>

namespace kaleidra {
namespace {

struct FontCase {
    const char* name;
    // A function returning the font, called inside each test rather than while the table is built.
    const Font& (*font)();
    int height;
};

const FontCase kFonts[] = {
    {"8x8", font8x8, 8},
    {"8x14", font8x14, 14},
    {"8x16", font8x16, 16},
};

bool isBlank(const Font& font, std::uint8_t code) {
    for (int r = 0; r < font.height; ++r) {
        if (font.row(code, r) != 0) return false;
    }
    return true;
}

TEST(Font, EveryFontHoldsAll256Glyphs) {
    for (const FontCase& c : kFonts) {
        const Font& font = c.font();
        EXPECT_EQ(font.height, c.height) << c.name;
        // One byte per row for each of 256 codes: the 8x14 font holds 256 * 14 = 3584.
        EXPECT_EQ(font.glyphRows.size(), 256u * c.height) << c.name;
    }
}

TEST(Font, GlyphsAreDrawnWhereExpected) {
    // Codes the small packaged fonts lack and that are reduced from 8x16.
    const std::uint8_t derived[] = {0x10, 0x11, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0, 0xFC};
    for (const FontCase& c : kFonts) {
        const Font& font = c.font();
        EXPECT_TRUE(isBlank(font, 0x00)) << c.name;
        EXPECT_TRUE(isBlank(font, ' ')) << c.name;
        EXPECT_FALSE(isBlank(font, 'A')) << c.name;
        for (std::uint8_t code : derived)
            EXPECT_FALSE(isBlank(font, code)) << c.name << " " << int{code};
        // 0xDB is the solid block, so all eight bits are set in every row.
        for (int r = 0; r < font.height; ++r)
            EXPECT_EQ(font.row(0xDB, r), 0xFF) << c.name << " row " << r;
    }
}

TEST(Font, LineDrawingGlyphsSpanTheCell) {
    // Glyphs taken from the wrong slot of a font show up here first: the box
    // lines must run edge to edge for neighbouring cells to join.
    for (const FontCase& c : kFonts) {
        const Font& font = c.font();
        int fullRows = 0;
        for (int r = 0; r < font.height; ++r) {
            // The vertical line has the same bits in each row, so it reaches both top and bottom.
            EXPECT_EQ(font.row(0xB3, r), font.row(0xB3, 0)) << c.name << " row " << r;
            const std::uint8_t bits = font.row(0xC4, r);
            EXPECT_TRUE(bits == 0x00 || bits == 0xFF) << c.name << " row " << r;
            fullRows += bits == 0xFF;
        }
        EXPECT_NE(font.row(0xB3, 0), 0) << c.name;
        // The horizontal line fills exactly one row, and the others are empty.
        EXPECT_EQ(fullRows, 1) << c.name;
    }
}

// Between sizes the smaller font is taken: 13 gives 8 and 15 gives 14. A cell of 4, too low for
// any font, still gets the smallest.
TEST(Font, CellHeightPicksTheLargestFontThatFits) {
    const struct {
        int cellHeight;
        int fontHeight;
    } cases[] = {{4, 8}, {8, 8}, {13, 8}, {14, 14}, {15, 14}, {16, 16}, {19, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(fontForCellHeight(c.cellHeight).height, c.fontHeight) << c.cellHeight;
    }
}

}  // namespace
}  // namespace kaleidra
