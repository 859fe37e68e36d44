/*
 * Converts the emulated text screen into terminal cells in two steps. textWindow first decides
 * which screen rows and columns fit and where they go; textScreenGrid then copies those cells,
 * resolving colours, blinking and glyphs. The rows of a window may have gaps, so both the drawing
 * and cursorAt go by a row's position in the window's list, not by its screen number. A window
 * should be used with the frame and terminal size it was computed for.
 */
#include "hosts/terminal/text_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

// Codes 1-31, 127 and 128-255 in ASCII, each the nearest look-alike.
constexpr std::string_view kLowStandIns = " oo****..oomfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 128-175: letters, signs
    ".:#|++++++|+++++++++-++++++++=+++++++++++++"       // 176-218: shades, box lines
    "#####"                                             // 219-223: blocks
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";                 // 224-255: Greek, maths
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

}  // namespace

char32_t terminalGlyph(std::uint8_t code, bool utf8) {
    // Tested before the choice of character set, so code 0 is a space in both.
    if (code == 0) return U' ';
    if (utf8) return cp437ToUnicode(code);
    if (code < 32) return static_cast<char32_t>(kLowStandIns[code]);
    if (code == 127) return U'^';
    if (code < 128) return code;
    return static_cast<char32_t>(kHighStandIns[code - 128]);
}

namespace {

bool blankGlyph(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

// A row of blanks on one background shows nothing.
bool blankRow(const Frame& frame, int row) {
    // Column 0 sets the background to compare with, so the frame needs at least one column. A row
    // of spaces in two background colours counts as content.
    const int background = textBackground(frame.cell(row, 0).attribute);
    for (int column = 0; column < frame.textColumns; ++column) {
        const TextCell& cell = frame.cell(row, column);
        if (!blankGlyph(cell.code) || textBackground(cell.attribute) != background) return false;
    }
    return true;
}

// The screen rows to show in `available` rows, in order, and how many of
// those left out had something on them.
std::vector<int> rowsThatMatter(const Frame& frame, int available, int& hidden) {
    std::vector<int> kept;
    for (int row = 0; row < frame.textRows; ++row) kept.push_back(row);
    // Clamped so that a cursor position off the screen still picks a real row to keep.
    const int cursor = std::clamp(frame.cursorRow, 0, frame.textRows - 1);
    hidden = 0;
    // Blank rows from the bottom up.
    for (int row = frame.textRows - 1; row >= 0 && static_cast<int>(kept.size()) > available;
         --row) {
        // Blank rows dropped here are not added to `hidden`, as nothing readable is lost. Erasing
        // by value keeps the rest in ascending order.
        if (row != cursor && blankRow(frame, row)) std::erase(kept, row);
    }
    // Then the rows farthest from the cursor's, the lower first.
    while (static_cast<int>(kept.size()) > std::max(available, 1)) {
        // The cursor's row has distance 0, so it is never chosen while another is left. With 25
        // filled rows, the cursor on 20 and 10 available, rows 0 to 14 go, rows 15 to 24 stay and
        // `hidden` ends at 15.
        const auto farthest = std::max_element(kept.begin(), kept.end(), [&](int a, int b) {
            const int da = std::abs(a - cursor), db = std::abs(b - cursor);
            return da != db ? da < db : a < b;
        });
        kept.erase(farthest);
        ++hidden;
    }
    return kept;
}

}  // namespace

TextWindow textWindow(const Frame& frame, int rows, int columns, bool mayNote) {
    TextWindow window;
    if (rows >= frame.textRows) {
        window.top = (rows - frame.textRows) / 2;
        for (int row = 0; row < frame.textRows; ++row) window.rows.push_back(row);
    } else {
        window.rows = rowsThatMatter(frame, rows, window.hiddenRows);
    }
    if (columns >= frame.textColumns) {
        window.left = (columns - frame.textColumns) / 2;
        window.columns = frame.textColumns;
    } else {
        window.columns = columns;
        // Puts the cursor in the last column shown unless the screen's left edge comes first. With
        // 40 of 80 columns, cursor column 50 gives first column 11, and cursor column 10 gives 0.
        window.firstColumn =
            std::clamp(frame.cursorColumn - columns + 1, 0, frame.textColumns - columns);
    }
    // A window that left out only blank rows does not count as clipped by its rows.
    const bool clipped = window.hiddenRows > 0 || columns < frame.textColumns;
    if (clipped && mayNote && rows >= 2) {
        // The note takes a terminal row, so the rows are chosen again for one fewer, which also
        // replaces the hidden count. With a single terminal row there is no note, as it would
        // cover the only row of text.
        window.rows = rowsThatMatter(frame, rows - 1, window.hiddenRows);
        window.noted = true;
    }
    return window;
}

Cursor TextWindow::cursorAt(const Frame& frame) const {
    const auto row = std::find(rows.begin(), rows.end(), frame.cursorRow);
    const int column = frame.cursorColumn - firstColumn;
    // The default Cursor is invisible. With rows 0, 1 and 5 shown, a cursor on row 5 lands two
    // lines below `top`.
    if (row == rows.end() || column < 0 || column >= columns) return {};
    return {true, top + static_cast<int>(row - rows.begin()), left + column};
}

CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns,
                        const TextWindow& window, bool utf8) {
    CellGrid grid(rows, columns);
    for (std::size_t i = 0; i < window.rows.size(); ++i) {
        const int line = window.top + static_cast<int>(i);
        if (line < 0 || line >= rows) continue;
        for (int column = 0; column < window.columns; ++column) {
            const int at = window.left + column;
            if (at < 0 || at >= columns) continue;
            const TextCell& source = frame.cell(window.rows[i], window.firstColumn + column);
            ScreenCell& cell = grid.at(line, at);
            cell.foreground = frame.palette[textForeground(source.attribute)];
            cell.background = frame.palette[textBackground(source.attribute)];
            const bool hidden = textBlinks(source.attribute) && !blinkVisible;
            cell.glyph = hidden ? U' ' : terminalGlyph(source.code, utf8);
        }
    }
    if (window.noted) {
        const Rgb black{}, grey{170, 170, 170};
        std::string note = " Rows or columns are hidden: a terminal of " +
                           std::to_string(frame.textColumns) + "x" +
                           std::to_string(frame.textRows) + " shows the whole screen";
        // Cuts the note to the terminal's width or pads it with spaces, so that it fills the whole
        // last row.
        note.resize(static_cast<std::size_t>(std::max(columns, 0)), ' ');
        putText(grid, rows - 1, 0, note, black, grey);
    }
    return grid;
}

CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns, bool utf8) {
    return textScreenGrid(frame, blinkVisible, rows, columns,
                          textWindow(frame, rows, columns, false), utf8);
}

}  // namespace kaleidra
