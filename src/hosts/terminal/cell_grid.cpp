/*
 * Turns grids of coloured character cells into the escape sequences that draw them, and maps
 * 24-bit colours to the nearest ones a lesser terminal has. Both appendCells and appendGridChanges
 * pass their cells through one CellWriter, which remembers the cursor's place and the colours set,
 * so that only differences are sent. That memory starts empty in each call, so no call relies on
 * what an earlier one left behind. Output is appended to the caller's string.
 */
#include "hosts/terminal/cell_grid.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "hosts/terminal/escape_sequences.h"
#include "machine/adapter/palette.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

// The adapter's 16 standard colours, as the terminal's 16 show them.
const std::array<Rgb, 16>& standardColours() {
    static const std::array<Rgb, 16> colours = [] {
        std::array<Rgb, 16> table{};
        for (int i = 0; i < 16; ++i)
            table[static_cast<std::size_t>(i)] = toRgb(standardDacColour(i));
        return table;
    }();
    return colours;
}

// The PC orders its colours blue, green, red; SGR orders them red, green, blue.
constexpr std::array<int, 8> kSgrOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Control characters would act instead of showing; they never reach the terminal.
bool isControl(char32_t glyph) { return glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0); }

// The levels of the 256-colour cube's axes.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int nearestCubeStep(int value) {
    int best = 0;
    for (int step = 1; step < 6; ++step) {
        // A tie keeps the lower level: 115 is 20 away from both 95 and 135 and stays at step 1.
        if (std::abs(value - kCubeLevels[step]) < std::abs(value - kCubeLevels[best])) best = step;
    }
    return best;
}

long squaredDistance(Rgb colour, int r, int g, int b) {
    const long dr = colour.r - r, dg = colour.g - g, db = colour.b - b;
    return dr * dr + dg * dg + db * db;
}

void appendColour(std::string& out, Rgb colour, bool background, ColourDepth depth) {
    if (depth == ColourDepth::TrueColour) {
        appendEscape(out, background ? Escape::BackgroundRgb : Escape::ForegroundRgb,
                     {colour.r, colour.g, colour.b});
        return;
    }
    if (depth == ColourDepth::Palette256) {
        appendEscape(out, background ? Escape::BackgroundIndexed : Escape::ForegroundIndexed,
                     {nearestPaletteColour(colour)});
        return;
    }
    const int index = nearestStandardColour(colour);
    const int base = (index < 8 ? 30 : 90) + (background ? 10 : 0);
    // Index 12 is bright (base 90) and its low bits, 4, map to SGR's 1: 91 as foreground, 101 as
    // background.
    out += std::to_string(base + kSgrOrder[static_cast<std::size_t>(index & 7)]);
}

// The colours the terminal writes in; unknown before the first are set.
struct Pen {
    bool known = false;
    Rgb foreground;
    Rgb background;
};

void appendPenChange(std::string& out, Pen& pen, const ScreenCell& cell, ColourDepth depth) {
    // The pen holds the cells' own colours, not the mapped ones, so two colours that share a
    // palette entry still cost a sequence.
    const bool newForeground = !pen.known || pen.foreground != cell.foreground;
    const bool newBackground = !pen.known || pen.background != cell.background;
    if (!newForeground && !newBackground) return;
    std::string parameters;
    if (newForeground) appendColour(parameters, cell.foreground, false, depth);
    if (newForeground && newBackground) parameters += ';';
    if (newBackground) appendColour(parameters, cell.background, true, depth);
    appendEscape(out, Escape::GraphicRendition, {parameters});
    pen = Pen{true, cell.foreground, cell.background};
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
        // The -1 lets index 0 in first; after that only a strictly nearer colour replaces it, so a
        // tie keeps the lower index.
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// Only the low four bits count, so no index can leave the table: 16 gives colour 0.
Rgb standardColour(int index) { return standardColours()[static_cast<std::size_t>(index & 15)]; }

int nearestPaletteColour(Rgb colour) {
    // The cube is a grid, so its nearest point is the nearest level on each axis.
    const int r = nearestCubeStep(colour.r), g = nearestCubeStep(colour.g),
              b = nearestCubeStep(colour.b);
    const long cubeDistance =
        squaredDistance(colour, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
    // Greys 232..255 run from 8 to 238 in steps of 10.
    const int mean = (colour.r + colour.g + colour.b) / 3;
    // Adding 5 rounds to the nearest step: mean 130 gives 127 / 10 = 12, level 128, entry 244. The
    // clamp holds white, which would give 25, at the last grey.
    const int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const int level = 8 + 10 * grey;
    // A tie goes to the cube. White is exact there, steps 5, 5, 5, and gives 16 + 180 + 30 + 5 =
    // 231; the first sixteen entries are never chosen.
    if (squaredDistance(colour, level, level, level) < cubeDistance) return 232 + grey;
    return 16 + 36 * r + 6 * g + b;
}

namespace {

// Writes cells one after another, moving the cursor only where a cell is not
// the one after the last.
class CellWriter {
public:
    CellWriter(CellOutput output, std::string& out) : output_(output), out_(out) {}

    void write(int row, int column, const ScreenCell& cell) {
        // The cursor starts at -1, -1, which no cell of a grid matches, so the first one written
        // sends a move. The sequence counts from 1, the grid from 0.
        if (row != cursorRow_ || column != cursorColumn_) {
            appendEscape(out_, Escape::CursorTo, {row + 1, column + 1});
            cursorRow_ = row;
            cursorColumn_ = column;
        }
        appendPenChange(out_, pen_, cell, output_.depth);
        // A control character becomes a space instead of being dropped, because the count below
        // takes each cell as one column.
        char32_t glyph = isControl(cell.glyph) ? U' ' : cell.glyph;
        // Callers give ASCII stand-ins; anything else left is a question mark.
        if (!output_.utf8 && glyph >= 0x80) glyph = U'?';
        appendUtf8(out_, glyph);
        ++cursorColumn_;
    }

private:
    CellOutput output_;
    std::string& out_;
    Pen pen_;
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
};

}  // namespace

void appendCells(const std::vector<PlacedCell>& cells, CellOutput output, std::string& out) {
    CellWriter writer(output, out);
    for (const PlacedCell& placed : cells) writer.write(placed.row, placed.column, placed.cell);
}

void appendGridChanges(const CellGrid& shown, const CellGrid& next, CellOutput output,
                       std::string& out) {
    // Grids of different sizes cannot be compared place by place, so every cell is drawn; the test
    // of `everything` comes first below to keep shown.at from being asked for a cell it lacks.
    const bool everything = shown.rows != next.rows || shown.columns != next.columns;
    CellWriter writer(output, out);
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            const ScreenCell& cell = next.at(row, column);
            if (!everything && shown.at(row, column) == cell) continue;
            writer.write(row, column, cell);
        }
    }
}

Placement centred(int terminalRows, int terminalColumns, int contentRows, int contentColumns) {
    // An odd spare row or column goes below or to the right: 5 spare rows leave 2 above. Content
    // larger than the terminal can give a negative origin, such as -3 for 30 rows in 24.
    return Placement{(terminalRows - contentRows) / 2, (terminalColumns - contentColumns) / 2,
                     contentRows, contentColumns};
}

void putText(CellGrid& grid, int row, int column, const std::string& text, Rgb foreground,
             Rgb background) {
    if (row < 0 || row >= grid.rows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int at = column + static_cast<int>(i);
        // Text is clipped, not wrapped: started at column -2, it shows from its third character.
        if (at < 0 || at >= grid.columns) continue;
        // Each byte fills one cell, so UTF-8 is not decoded; the cast keeps bytes from 0x80 up
        // from turning into huge code points.
        grid.at(row, at) = ScreenCell{static_cast<unsigned char>(text[i]), foreground, background};
    }
}

}  // namespace kaleidra
