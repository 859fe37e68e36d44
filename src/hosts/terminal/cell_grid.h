#pragma once
// The terminal's screen as a grid of coloured character cells, and the
// output that turns one grid into the next by rewriting only changed cells.

#include <string>
#include <vector>

#include "machine/frame.h"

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
    TrueColour,  // SGR 38;2 and 48;2
};

// Appends what turns `shown` into `next` on the terminal. A `shown` grid of
// another size stands for an unknown screen: every cell is written.
void appendGridChanges(const CellGrid& shown, const CellGrid& next, ColourDepth depth,
                       std::string& out);

// The one of the 16 standard PC colours (0 black .. 15 white) nearest to `colour`.
int nearestStandardColour(Rgb colour);
Rgb standardColour(int index);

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
