#pragma once
// The terminal's screen as a grid of coloured character cells, and the
// output that turns one grid into the next by rewriting only changed cells.

#include <string>
#include <vector>

#include "machine/adapter/frame.h"

namespace kaleidra {

struct ScreenCell {
    char32_t glyph = U' ';
    Rgb foreground{};
    Rgb background{};
    bool operator==(const ScreenCell&) const = default;
};

struct CellGrid {
    int rows = 0;
    int columns = 0;
    std::vector<ScreenCell> cells;  // rows * columns, row by row

    CellGrid() = default;
    CellGrid(int rowCount, int columnCount, ScreenCell fill = {})
        : rows(rowCount),
          columns(columnCount),
          cells(static_cast<std::size_t>(rowCount * columnCount), fill) {}

    ScreenCell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    const ScreenCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

enum class ColourDepth {
    Standard16,  // SGR 30-37, 90-97 and their backgrounds
    Palette256,  // SGR 38;5 and 48;5, from the 240 colours every such terminal fixes alike
    TrueColour,  // SGR 38;2 and 48;2
};

// What the terminal can take: its colours, and whether it reads UTF-8 (else
// only ASCII is written, and any other glyph as a stand-in).
struct CellOutput {
    ColourDepth depth = ColourDepth::TrueColour;
    bool utf8 = true;
};

// A cell at a place on the screen.
struct PlacedCell {
    int row = 0;
    int column = 0;
    ScreenCell cell;
    bool operator==(const PlacedCell&) const = default;
};

// Appends what writes `cells` where they stand, in their order.
void appendCells(const std::vector<PlacedCell>& cells, CellOutput output, std::string& out);

// Appends what turns `shown` into `next` on the terminal. A `shown` grid of
// another size stands for an unknown screen: every cell is written.
void appendGridChanges(const CellGrid& shown, const CellGrid& next, CellOutput output,
                       std::string& out);

// The one of the 16 standard PC colours (0 black .. 15 white) nearest to `colour`.
int nearestStandardColour(Rgb colour);
Rgb standardColour(int index);
// The one of the colours 16..255 of a 256-colour terminal (the 6x6x6 cube
// and the 24 greys) nearest to `colour`.
int nearestPaletteColour(Rgb colour);

// A rectangle of `contentRows` x `contentColumns` centred in the terminal.
struct Placement {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};
Placement centred(int terminalRows, int terminalColumns, int contentRows, int contentColumns);

// Writes `text` into the grid from (row, column) on, clipped at its edge.
void putText(CellGrid& grid, int row, int column, const std::string& text, Rgb foreground,
             Rgb background);

}  // namespace kaleidra
