#include "hosts/terminal/cell_grid.h"

#include <array>
#include <optional>

#include "machine/cp437.h"
#include "machine/palette.h"

namespace kaleidra {

namespace {

// The adapter's 16 standard colours, as the terminal's 16 show them.
const std::array<Rgb, 16>& standardColours() {
    static const std::array<Rgb, 16> colours = [] {
        std::array<Rgb, 16> table{};
        for (int i = 0; i < 16; ++i) table[static_cast<std::size_t>(i)] = toRgb(standardColor(i));
        return table;
    }();
    return colours;
}

// The PC orders its colours blue, green, red; SGR orders them red, green, blue.
constexpr std::array<int, 8> kSgrOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Control characters would act instead of showing; they never reach the terminal.
bool isControl(char32_t glyph) { return glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0); }

void appendColour(std::string& out, Rgb colour, bool background, ColourDepth depth) {
    if (depth == ColourDepth::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(colour.r) + ';' + std::to_string(colour.g) + ';' +
               std::to_string(colour.b);
        return;
    }
    const int index = nearestStandardColour(colour);
    const int base = (index < 8 ? 30 : 90) + (background ? 10 : 0);
    out += std::to_string(base + kSgrOrder[static_cast<std::size_t>(index & 7)]);
}

struct Pen {
    std::optional<Rgb> foreground;
    std::optional<Rgb> background;
};

void appendPenChange(std::string& out, Pen& pen, const ScreenCell& cell, ColourDepth depth) {
    const bool newForeground = pen.foreground != cell.foreground;
    const bool newBackground = pen.background != cell.background;
    if (!newForeground && !newBackground) return;
    out += "\x1b[";
    if (newForeground) appendColour(out, cell.foreground, false, depth);
    if (newForeground && newBackground) out += ';';
    if (newBackground) appendColour(out, cell.background, true, depth);
    out += 'm';
    pen.foreground = cell.foreground;
    pen.background = cell.background;
}

}  // namespace

int nearestStandardColour(Rgb colour) {
    int best = 0;
    long bestDistance = -1;
    for (int index = 0; index < 16; ++index) {
        const Rgb& standard = standardColours()[static_cast<std::size_t>(index)];
        const long dr = colour.r - standard.r;
        const long dg = colour.g - standard.g;
        const long db = colour.b - standard.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

Rgb standardColour(int index) { return standardColours()[static_cast<std::size_t>(index & 15)]; }

void appendGridChanges(const CellGrid& shown, const CellGrid& next, ColourDepth depth,
                       std::string& out) {
    const bool everything = shown.rows != next.rows || shown.columns != next.columns;
    Pen pen;
    int cursorRow = -1;
    int cursorColumn = -1;
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            const ScreenCell& cell = next.at(row, column);
            if (!everything && shown.at(row, column) == cell) continue;
            if (row != cursorRow || column != cursorColumn) {
                out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
                cursorRow = row;
                cursorColumn = column;
            }
            appendPenChange(out, pen, cell, depth);
            appendUtf8(out, isControl(cell.glyph) ? U' ' : cell.glyph);
            ++cursorColumn;
        }
    }
}

Placement centred(int terminalRows, int terminalColumns, int contentRows, int contentColumns) {
    return Placement{(terminalRows - contentRows) / 2, (terminalColumns - contentColumns) / 2,
                     contentRows, contentColumns};
}

void putText(CellGrid& grid, int row, int column, const std::string& text, Rgb foreground,
             Rgb background) {
    if (row < 0 || row >= grid.rows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int at = column + static_cast<int>(i);
        if (at < 0 || at >= grid.columns) continue;
        grid.at(row, at) = ScreenCell{static_cast<unsigned char>(text[i]), foreground, background};
    }
}

}  // namespace kaleidra
