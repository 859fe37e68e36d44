/*
 * Follows a frame on its way to terminal bytes. Text goes through textWindow and textScreenGrid,
 * pictures through fitPicture, scaleNearest and GraphicsPainter; both end as a CellGrid, and
 * appendGridChanges writes the difference between two grids as escape sequences. Most inputs are
 * small enough to work out by hand, and the output is compared byte for byte where cursor moves
 * and colour codes matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/text_screen.h"
#include "render/blink_phase.h"

namespace kaleidra {
namespace {

// An 80x25 text screen in the standard colours, grey on black.
struct TextScreen {
    std::vector<TextCell> cells = std::vector<TextCell>(80 * 25, TextCell{' ', 0x07});
    Frame frame;

    // The frame points into cells, so writes through at() show in it at once. Resizing cells would
    // leave that pointer dangling, and a copied TextScreen would have a frame that still points at
    // the original's cells.
    TextScreen() {
        frame.textRows = 25;
        frame.textColumns = 80;
        frame.cells = cells.data();
        for (int i = 0; i < 16; ++i) frame.palette[i] = standardColour(i);
    }
    TextCell& at(int row, int column) { return cells[row * 80 + column]; }
};

// Gives the bytes that turn a terminal showing shown into one showing next.
std::string changes(const CellGrid& shown, const CellGrid& next,
                    ColourDepth depth = ColourDepth::TrueColour, bool utf8 = true) {
    std::string out;
    appendGridChanges(shown, next, CellOutput{depth, utf8}, out);
    return out;
}

TEST(TerminalGrid, WritesOnlyChangedCells) {
    CellGrid shown(3, 4, ScreenCell{U' ', Rgb{170, 170, 170}, Rgb{}});
    CellGrid next = shown;
    EXPECT_EQ(changes(shown, next), "");

    // Escape sequences count rows and columns from 1, so cell (1, 2) is addressed as 2;3. The y
    // stands on another row and needs a move, but its colours are already set and are not sent
    // again.
    next.at(1, 2) = ScreenCell{U'\u2591', Rgb{255, 255, 85}, Rgb{0, 0, 170}};
    next.at(1, 3) = ScreenCell{U'x', Rgb{255, 255, 85}, Rgb{0, 0, 170}};
    next.at(2, 0) = ScreenCell{U'y', Rgb{255, 255, 85}, Rgb{0, 0, 170}};
    // Neighbours share one cursor move and one colour change.
    EXPECT_EQ(changes(shown, next),
              "\x1b[2;3H\x1b[38;2;255;255;85;48;2;0;0;170m\xe2\x96\x91x\x1b[3;1Hy");
}

// An empty grid stands for a screen whose contents are unknown, so no cell can be skipped. Each
// row gets its own cursor move, while the colours are sent once.
TEST(TerminalGrid, UnknownScreenIsWrittenWhole) {
    const CellGrid next(2, 3, ScreenCell{U'a', Rgb{}, Rgb{}});
    EXPECT_EQ(changes(CellGrid{}, next), "\x1b[1;1H\x1b[38;2;0;0;0;48;2;0;0;0maaa\x1b[2;1Haaa");
}

// ESC, BEL and the C1 control U+0085 would act on the terminal instead of filling a cell, so each
// becomes a blank. The output itself begins with escape sequences, which is why the check looks at
// the last three bytes and does not search for ESC.
TEST(TerminalGrid, ControlCharactersAreNeverWritten) {
    CellGrid next(1, 3);
    next.at(0, 0).glyph = U'\x1b';
    next.at(0, 1).glyph = U'\x07';
    next.at(0, 2).glyph = U'\u0085';
    const std::string out = changes(CellGrid{}, next);
    EXPECT_EQ(out.substr(out.size() - 3), "   ");
    EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST(TerminalGrid, StandardColoursUseTheirSgrCodes) {
    // PC order is blue-green-red, SGR order red-green-blue.
    const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int index = 0; index < 16; ++index) {
        // Using one colour for both ink and background checks both codes at once, the background's
        // being 10 higher: index 1 gives 34;44 and index 9 gives 94;104.
        CellGrid next(1, 1, ScreenCell{U'a', standardColour(index), standardColour(index)});
        const std::string expected = "\x1b[1;1H\x1b[" + std::to_string(foreground[index]) + ";" +
                                     std::to_string(foreground[index] + 10) + "ma";
        EXPECT_EQ(changes(CellGrid{}, next, ColourDepth::Standard16), expected) << index;
        EXPECT_EQ(nearestStandardColour(standardColour(index)), index);
    }
    // Colours that lie between the sixteen. Grey 100 is 15 per channel from dark grey (85) but 70
    // from light grey (170), so 8 is chosen.
    EXPECT_EQ(nearestStandardColour(Rgb{160, 20, 10}), 4);
    EXPECT_EQ(nearestStandardColour(Rgb{180, 90, 10}), 6);
    EXPECT_EQ(nearestStandardColour(Rgb{100, 100, 100}), 8);
}

// The 256-colour palette's colours 16..255 as xterm defines them.
Rgb paletteColour(int index) {
    // The last 24 entries are greys from 8 (index 232) to 238 (index 255) in steps of 10.
    if (index >= 232) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {level, level, level};
    }
    // The rest is a cube of six steps each for red, green and blue. The steps are 0, 95, 135, 175,
    // 215 and 255, with a wider gap after 0. Index 130 gives cube 114, steps 3, 1 and 0, hence the
    // colour 175, 95, 0.
    const int cube = index - 16;
    const auto level = [](int step) {
        return static_cast<std::uint8_t>(step ? 55 + 40 * step : 0);
    };
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The squared distance is enough, as it is only compared with others of its kind.
long distance(Rgb a, Rgb b) {
    const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

TEST(TerminalGrid, PaletteColoursAreTheNearestOfTheFixed240) {
    // Steps of 15 reach both 0 and 255, giving 18 levels per channel and 5832 colours, each
    // compared with all 240 entries.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const Rgb colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b)};
                long best = distance(colour, paletteColour(16));
                for (int index = 17; index < 256; ++index)
                    best = std::min(best, distance(colour, paletteColour(index)));
                const int chosen = nearestPaletteColour(colour);
                // Colours 0 to 15 depend on the user's theme, so they must not be chosen;
                // paletteColour does not cover them either.
                ASSERT_TRUE(chosen >= 16 && chosen < 256);
                // Distances are compared, not indices, because two entries can be equally near and
                // either is then right.
                EXPECT_EQ(distance(colour, paletteColour(chosen)), best)
                    << r << "," << g << "," << b;
            }
        }
    }
    // 170, 85, 0 is nearest to entry 130 (175, 95, 0), at a squared distance of 25 + 100 + 0 =
    // 125. Black is entry 16, the cube's first.
    CellGrid next(1, 1, ScreenCell{U'a', Rgb{170, 85, 0}, Rgb{}});
    EXPECT_EQ(changes(CellGrid{}, next, ColourDepth::Palette256),
              "\x1b[1;1H\x1b[38;5;130;48;5;16ma");
}

TEST(TerminalGrid, AsciiOutputWritesNothingElse) {
    CellGrid next(1, 3, ScreenCell{U'x', Rgb{}, Rgb{}});
    next.at(0, 1).glyph = U'\u2580';
    next.at(0, 2).glyph = U'\u00e9';
    // Without UTF-8 each character outside ASCII becomes a single '?', so a cell still takes one
    // column.
    const std::string out = changes(CellGrid{}, next, ColourDepth::Standard16, false);
    EXPECT_EQ(out.substr(out.size() - 3), "x??");
}

TEST(TerminalTextScreen, MapsCellsGlyphsAndColours) {
    TextScreen screen;
    // The low four bits of an attribute are the foreground, the next three the background, and the
    // top bit is blinking. 0x1E is therefore 14 on 1, and 0xF8 is 8 on 7, blinking.
    screen.at(0, 0) = TextCell{1, 0x1E};     // smiley, yellow on blue
    screen.at(0, 1) = TextCell{0, 0x07};     // code 0 shows blank
    screen.at(0, 2) = TextCell{0xB3, 0x4F};  // box line, white on red
    screen.at(0, 3) = TextCell{'A', 0xF8};   // blinking dark grey on light grey
    const CellGrid visible = textScreenGrid(screen.frame, true, 25, 80);
    EXPECT_EQ(visible.at(0, 0), (ScreenCell{U'\u263A', standardColour(14), standardColour(1)}));
    EXPECT_EQ(visible.at(0, 1).glyph, U' ');
    EXPECT_EQ(visible.at(0, 2), (ScreenCell{U'\u2502', standardColour(15), standardColour(4)}));
    EXPECT_EQ(visible.at(0, 3), (ScreenCell{U'A', standardColour(8), standardColour(7)}));

    // In the hidden phase a blinking cell loses its glyph but keeps its background, and cells that
    // do not blink stay as they were.
    const CellGrid hidden = textScreenGrid(screen.frame, false, 25, 80);
    EXPECT_EQ(hidden.at(0, 3).glyph, U' ');
    EXPECT_EQ(hidden.at(0, 3).background, standardColour(7));
    EXPECT_EQ(hidden.at(0, 0), visible.at(0, 0));
    EXPECT_TRUE(hasBlinkingText(screen.frame));
    // 0x78 is 0xF8 without the blink bit. This was the only blinking cell, so the screen no longer
    // has any.
    screen.at(0, 3).attribute = 0x78;
    EXPECT_FALSE(hasBlinkingText(screen.frame));
}

TEST(TerminalTextScreen, CentredInALargerTerminal) {
    TextScreen screen;
    screen.at(0, 0) = TextCell{'K', 0x0F};
    screen.at(24, 79) = TextCell{'z', 0x0F};
    // The spare 5 rows and 20 columns are halved, rounding down, to a margin of 2 and 10. Cell
    // (24, 79) thus lands at (26, 89), and the margin holds default cells.
    const CellGrid grid = textScreenGrid(screen.frame, true, 30, 100);
    EXPECT_EQ(grid.at(2, 10).glyph, U'K');
    EXPECT_EQ(grid.at(26, 89).glyph, U'z');
    EXPECT_EQ(grid.at(0, 0), ScreenCell{});
}

struct WindowCase {
    const char* name;
    int rows, columns;
    std::vector<int> blankRows;  // the others have a letter in every cell
    int cursorRow, cursorColumn;
    int expectedTop, expectedCursorRow, expectedCursorColumn, expectedFirstColumn;
    bool expectedNote;
};

// A terminal smaller than the screen shows the rows that matter: blanks go
// first, then the rows farthest from the cursor's, which always shows; a
// note says once that something is hidden.
TEST(TerminalTextScreen, SmallTerminalShowsTheRowsThatMatter) {
    // The note takes a row of its own. At 80x24 that leaves 23 of 25 full rows: the two at the top
    // are farthest from the cursor and go, so its row 22 shows at 20. With the cursor on row 24
    // and 10 terminal rows, rows 16 to 24 remain and it shows at 8. In the narrow case column 70
    // must fit into 60 columns, so the view starts at 11 and the cursor stands at 59. Dropping
    // only a blank row needs no note.
    const WindowCase cases[] = {
        // The menu at 80x24: one of its blank rows goes, the bottom one.
        {"menu at 80x24", 24, 80, {1, 20, 21, 23, 24}, 22, 35, 0, 22, 35, 0, false},
        // tmux in an 80x25 terminal, 80x24 for the program, a full screen.
        {"full screen at 80x24", 24, 80, {}, 22, 35, 0, 20, 35, 0, true},
        {"full screen at 80x10", 10, 80, {}, 3, 0, 0, 3, 0, 0, true},
        {"cursor at the bottom", 10, 80, {}, 24, 5, 0, 8, 5, 0, true},
        {"narrow", 25, 60, {}, 22, 70, 0, 21, 59, 11, true},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextScreen screen;
        for (int row = 0; row < 25; ++row) {
            if (std::find(c.blankRows.begin(), c.blankRows.end(), row) != c.blankRows.end())
                continue;
            // Each row is filled with its own letter, 'A' for row 0 to 'Y' for row 24, so a glyph
            // in the grid tells which row it came from.
            for (int column = 0; column < 80; ++column)
                screen.at(row, column) = TextCell{static_cast<std::uint8_t>('A' + row), 0x07};
        }
        screen.frame.cursorVisible = true;
        screen.frame.cursorRow = c.cursorRow;
        screen.frame.cursorColumn = c.cursorColumn;
        const TextWindow window = textWindow(screen.frame, c.rows, c.columns, true);
        EXPECT_EQ(window.top, c.expectedTop);
        EXPECT_EQ(window.noted, c.expectedNote);
        EXPECT_EQ(window.firstColumn, c.expectedFirstColumn);
        EXPECT_EQ(window.cursorAt(screen.frame),
                  (Cursor{true, c.expectedCursorRow, c.expectedCursorColumn}));
        const CellGrid grid = textScreenGrid(screen.frame, true, c.rows, c.columns, window, true);
        // The cursor's row is on the screen, and every row shown in order.
        EXPECT_EQ(grid.at(c.expectedCursorRow, 0).glyph, static_cast<char32_t>('A' + c.cursorRow));
        for (std::size_t i = 1; i < window.rows.size(); ++i)
            EXPECT_LT(window.rows[i - 1], window.rows[i]);
        // When there is a note, the terminal's last row belongs to it and one row fewer is left
        // for the screen.
        EXPECT_EQ(static_cast<int>(window.rows.size()), c.rows - (c.expectedNote ? 1 : 0));
        // The note is recognised by the screen size it names. A row of the screen repeats one
        // letter and cannot contain that text.
        std::string last;
        for (int column = 0; column < c.columns; ++column)
            last += static_cast<char>(grid.at(c.rows - 1, column).glyph);
        EXPECT_EQ(last.find("80x25") != std::string::npos, c.expectedNote) << last;
        // Once seen, the note's row is the screen's again.
        EXPECT_FALSE(textWindow(screen.frame, c.rows, c.columns, false).noted);
    }
}

struct FitCase {
    int rows, columns;
    double cellAspect;
    Placement expected;
};

TEST(TerminalGraphics, PictureFitsAtFourToThree) {
    // The aspect is a cell's height over its width. 25 rows at 2.0 are as high as 50 cell widths,
    // which at 4:3 asks for 66.7 columns, rounded to 67, and leaves a margin of 6. In 50x80 the
    // full 80 columns need only 30 rows, so 10 stay free above.
    const FitCase cases[] = {
        {25, 80, 2.0, {0, 6, 25, 67}},
        {40, 120, 2.0, {0, 6, 40, 107}},
        {60, 200, 2.0, {0, 20, 60, 160}},
        {50, 80, 2.0, {10, 0, 30, 80}},  // narrow: the width limits
        {24, 80, 2.5, {0, 0, 24, 80}},   // taller cells: exactly 80 wide
    };
    for (const FitCase& c : cases) {
        const Placement place = fitPicture(c.rows, c.columns, c.cellAspect);
        EXPECT_EQ(place.row, c.expected.row) << c.rows << "x" << c.columns;
        EXPECT_EQ(place.column, c.expected.column) << c.rows << "x" << c.columns;
        EXPECT_EQ(place.rows, c.expected.rows) << c.rows << "x" << c.columns;
        EXPECT_EQ(place.columns, c.expected.columns) << c.rows << "x" << c.columns;
    }
}

TEST(TerminalGraphics, NearestScalingRepeatsPixels) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const Image image{2, 1, {pixelWord(red), pixelWord(blue)}};
    Image scaled;
    scaled.resize(5, 2);
    // The target has its size before the call, because scaleNearest is handed its rows to write
    // into.
    scaleNearest(image, scaled.rows(), {0, 0, 5, 2});
    // Five columns from two cannot divide evenly: the odd one in the middle repeats red and is not
    // a blend.
    const std::vector<std::uint32_t> row = {pixelWord(red), pixelWord(red), pixelWord(red),
                                            pixelWord(blue), pixelWord(blue)};
    EXPECT_EQ(std::vector<std::uint32_t>(scaled.pixels.begin(), scaled.pixels.begin() + 5), row);
    EXPECT_EQ(std::vector<std::uint32_t>(scaled.pixels.begin() + 5, scaled.pixels.end()), row);
}

// Symbols keep the picture's own colours: a cell half one colour, half
// another, shows exactly those two.
TEST(TerminalGraphics, SymbolsKeepExactColours) {
    const Rgb cyan{0, 170, 170}, magenta{170, 0, 170};
    Image image{16, 16, std::vector<std::uint32_t>(256, pixelWord(cyan))};
    for (int y = 8; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) image.pixels[y * 16 + x] = pixelWord(magenta);
    }
    GraphicsPainter painter(true);
    // 16x16 pixels over one row of two cells give each cell 8x16, so the colour edge at y = 8 runs
    // through the middle of both.
    painter.update(image, Placement{0, 0, 1, 2});
    for (const ScreenCell& cell : painter.symbols().cells) {
        // An upper half block in cyan on magenta looks the same as a lower half block in magenta
        // on cyan, so either is accepted.
        const bool upperHalfCyan =
            cell.glyph == U'\u2580' && cell.foreground == cyan && cell.background == magenta;
        const bool lowerHalfMagenta =
            cell.glyph == U'\u2584' && cell.foreground == magenta && cell.background == cyan;
        EXPECT_TRUE(upperHalfCyan || lowerHalfMagenta)
            << "glyph " << static_cast<unsigned>(cell.glyph) << " on " << int(cell.foreground.r)
            << "," << int(cell.foreground.g) << "," << int(cell.foreground.b) << " / "
            << int(cell.background.r) << "," << int(cell.background.g) << ","
            << int(cell.background.b);
    }
}

}  // namespace
}  // namespace kaleidra
