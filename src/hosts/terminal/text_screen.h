#pragma once
// The emulated text screen as terminal cells: one cell for each character,
// in the palette's colours, centred in a terminal that is larger.

#include "hosts/terminal/cell_grid.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// The CP437 character as the terminal shows it: its Unicode glyph, or with
// `utf8` false an ASCII stand-in (box lines as + - | =, blocks as #).
char32_t terminalGlyph(std::uint8_t code, bool utf8);

// In the hidden blink phase, blinking characters show only their background.
CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns,
                        bool utf8 = true);

// What a terminal too small for the screen shows until it is resized.
CellGrid tooSmallGrid(int rows, int columns, int neededRows, int neededColumns);

}  // namespace kaleidra
