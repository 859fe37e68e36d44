// A text screen drawn in palette indices must be the picture renderFrame
// draws in colours, pixel for pixel.

#include "capture/text_indices.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/frame_image.h"
#include "render/image.h"

namespace kaleidra::testing {
namespace {

// Every code in every attribute (blinking ones included), the cursor on a
// line-drawing code whose ninth column is lit, rows of blanks, a row all
// of full blocks; the indices each row has, and which rows are one index.
TEST(TextIndices, RowsAreTheRenderedPictureInIndices) {
    constexpr int kColumns = 40;
    constexpr int kRows = 26;
    std::vector<TextCell> cells;
    for (int i = 0; i < kColumns * kRows; ++i) {
        cells.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)});
    }
    cells[3 * kColumns + 5] = {0xC4, 0x9A};
    for (int column = 0; column < kColumns; ++column) {
        cells[10 * kColumns + column] = {' ', static_cast<std::uint8_t>(0x1F)};
        cells[11 * kColumns + column] = {static_cast<std::uint8_t>(column % 2 ? ' ' : 'x'), 0x9C};
        cells[12 * kColumns + column] = {0xDB, 0x2E};
    }
    Frame frame;
    frame.isText = true;
    frame.textRows = kRows;
    frame.textColumns = kColumns;
    frame.cells = cells.data();
    frame.cursorVisible = true;
    frame.cursorRow = 3;
    frame.cursorColumn = 5;
    // Stand-in colours whose red is the index, and indices written shifted.
    for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<std::uint8_t>(i), 0, 0};
    std::array<std::uint8_t, 16> indexOf;
    for (int i = 0; i < 16; ++i) indexOf[i] = static_cast<std::uint8_t>(100 + i);

    const struct Case {
        bool blinkVisible, showCursor, cursorVisible;
    } cases[] = {
        {true, true, true}, {false, true, true}, {false, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "blink " << c.blinkVisible << ", cursor "
                                          << c.showCursor << c.cursorVisible);
        frame.cursorVisible = c.cursorVisible;
        Image rendered;
        renderFrame(frame, rendered, c.blinkVisible, c.showCursor);
        const TextLines text = textLinesOf(frame, c.blinkVisible, c.showCursor);
        const std::size_t pitch = kColumns * kTextCellWidth;
        std::vector<std::uint8_t> drawn(pitch * kTextCellHeight);
        for (int row = 0; row < kRows; ++row) {
            drawTextRow(text, row, indexOf, drawn.data(), pitch);
            std::array<bool, 256> marked{}, seen{};
            markTextRowIndices(text, row, indexOf, marked);
            for (const std::uint8_t index : drawn) seen[index] = true;
            EXPECT_TRUE(marked == seen) << "the indices of row " << row;
            // Plain: blanks on one background, a hidden blinking glyph a blank.
            const int plain = plainTextRowIndex(text, row, indexOf);
            EXPECT_EQ(plain >= 0, row == 10 || (row == 11 && !c.blinkVisible)) << "row " << row;
            if (plain >= 0) {
                std::array<bool, 256> only{};
                only[plain] = true;
                EXPECT_TRUE(seen == only) << "the plain index of row " << row;
            }
            for (int line = 0; line < kTextCellHeight; ++line) {
                for (std::size_t x = 0; x < pitch; ++x) {
                    const std::uint32_t word =
                        rendered.pixels[(row * kTextCellHeight + line) * pitch + x];
                    ASSERT_EQ(drawn[line * pitch + x], 100 + ((word >> 16) & 0xFF))
                        << "row " << row << ", line " << line << ", x " << x;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kaleidra::testing
