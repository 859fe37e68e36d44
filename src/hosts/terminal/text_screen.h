#pragma once
// The emulated text screen as terminal cells: one cell for each character,
// in the palette's colours, centred in a terminal that is larger.

#include <vector>

#include "hosts/terminal/cell_grid.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// The CP437 character as the terminal shows it: its Unicode glyph, or with
// `utf8` false an ASCII stand-in (box lines as + - | =, blocks as #).
char32_t terminalGlyph(std::uint8_t code, bool utf8);

// Where the terminal's cursor shows.
struct Cursor {
    bool visible = false;
    int row = 0;
    int column = 0;
    bool operator==(const Cursor&) const = default;
};

// The part of the text screen a terminal shows, and where. A terminal as
// large as the screen shows it whole, centred. A smaller one shows the rows
// that matter: blank rows go first, from the bottom, then the rows farthest
// from the cursor's, which always stays; and the columns up to the cursor.
struct TextWindow {
    int top = 0;            // the terminal row of the first row shown
    std::vector<int> rows;  // the screen rows shown, from the top
    int left = 0;           // the terminal column of the first column shown
    int firstColumn = 0;    // the screen column shown there
    int columns = 0;        // how many are shown
    int hiddenRows = 0;     // rows with something on them that are not shown
    bool noted = false;     // the terminal's last row says how to see the rest

    // Where the frame's cursor is on the terminal; hidden when its cell is.
    Cursor cursorAt(const Frame& frame) const;
};

// `mayNote`: when something is hidden, the last row says so.
TextWindow textWindow(const Frame& frame, int rows, int columns, bool mayNote);

// The window's cells of the screen on a terminal of its size. In the hidden
// blink phase, blinking characters show only their background.
CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns,
                        const TextWindow& window, bool utf8);
CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns,
                        bool utf8 = true);

}  // namespace kaleidra
