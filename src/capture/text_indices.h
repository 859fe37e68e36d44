#pragma once
// A text screen's scan lines in palette indices instead of colours: the
// pixels renderFrame draws, for a recording that stores indices anyway.

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/adapter/frame.h"

namespace kaleidra {

// What a text screen's lines are drawn from.
struct TextLines {
    const TextCell* cells = nullptr;
    int columns = 0;
    bool blinkVisible = true;
    bool cursorShown = false;  // asked for and turned on
    int cursorRow = 0;
    int cursorColumn = 0;

    bool cursorAt(int row, int column) const {
        return cursorShown && row == cursorRow && column == cursorColumn;
    }
};
// The lines of `frame` as renderFrame(frame, ..., blinkVisible, showCursor)
// draws them.
TextLines textLinesOf(const Frame& frame, bool blinkVisible, bool showCursor);

// The 16 scan lines of text row `row`, 9 indices a column, `pitch` apart,
// each colour index c written as `indexOf[c]`. A row at a time, so that each
// cell is looked at once.
void drawTextRow(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf,
                 std::uint8_t* out, std::size_t pitch);

// The one colour index text row `row` is drawn in (its cells blank on one
// background, no cursor), or -1 where it shows more than one.
int plainTextRowIndex(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf);

// Marks in `present` every index drawTextRow writes for text row `row`.
void markTextRowIndices(const TextLines& text, int row, const std::array<std::uint8_t, 16>& indexOf,
                        std::array<bool, 256>& present);

}  // namespace kaleidra
