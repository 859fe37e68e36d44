/*
 * Turns the text still visible in a graphics frame into a list of terminal cells. textOverlay
 * walks the frame's text grid row by row, asks stillShown about single cells, and joins neighbours
 * that pass into runs, which it scales to the picture's place on the terminal. Two running values
 * keep output apart: the last terminal row used, and the next free column within a text row. They
 * only work because rows and columns are visited in ascending order.
 */
#include "hosts/terminal/text_overlay.h"

#include <algorithm>
#include <cstdint>

#include "hosts/terminal/text_screen.h"
#include "machine/adapter/font.h"

namespace kaleidra {

namespace {

// Whether the cell's pixels are still the glyph as it was printed: a line
// drawn across it since leaves it to the picture.
bool stillShown(const Frame& frame, const Font& font, int cellHeight, int row, int column) {
    const TextCell& cell = frame.cell(row, column);
    const int x0 = column * 8;
    const int y0 = row * cellHeight;
    for (int line = 0; line < cellHeight; ++line) {
        const std::uint8_t bits = line < font.height ? font.row(cell.code, line) : 0;
        const std::uint8_t* pixels = frame.pixels + (y0 + line) * frame.width + x0;
        for (int dot = 0; dot < 8; ++dot) {
            // The leftmost dot is the highest bit, and pixels hold palette indexes. Bits 0xC0 with
            // attribute 15 expect 15, 15 and then six zeros.
            const std::uint8_t expected = (bits & (0x80 >> dot)) ? cell.attribute : 0;
            if (pixels[dot] != expected) return false;
        }
    }
    return true;
}

}  // namespace

std::vector<PlacedCell> textOverlay(const Frame& frame, const Placement& place, int terminalRows,
                                    int terminalColumns, bool utf8) {
    std::vector<PlacedCell> overlay;
    if (frame.isText || frame.textRows <= 0 || frame.textColumns <= 0 || frame.pixels == nullptr)
        return overlay;
    const int cellHeight = frame.height / frame.textRows;
    // Rounding the cell height down and checking the width keep stillShown's reads inside the
    // picture: 25 rows in 200 lines give 8 lines each, and 80 columns need 640 pixels.
    if (cellHeight <= 0 || frame.textColumns * 8 > frame.width) return overlay;
    const Font& font = fontForCellHeight(cellHeight);
    const Rgb background = frame.palette[0];
    int lastRow = -1;
    for (int textRow = 0; textRow < frame.textRows; ++textRow) {
        // The terminal rows the text row's pixels fall on: the text goes on
        // the one at its middle; in a picture larger than the text grid the
        // others are blanked where the text's pixels stand.
        const int firstRow = place.row + textRow * place.rows / frame.textRows;
        // Rounded up, so a partly covered terminal row counts. With 25 text rows on 40 terminal
        // rows, text row 1 has first row 1, end row 4 and middle row 2.
        const int endRow =
            place.row + ((textRow + 1) * place.rows + frame.textRows - 1) / frame.textRows;
        int row = place.row + (2 * textRow + 1) * place.rows / (2 * frame.textRows);
        const bool band = place.rows > frame.textRows;
        bool rowHasText = false;
        int nextFree = 0;
        for (int start = 0; start < frame.textColumns;) {
            const auto shown = [&](int column) {
                // Attribute 0 expects nothing but zero pixels, so without this test untouched
                // background would pass as text.
                return frame.cell(textRow, column).attribute != 0 &&
                       stillShown(frame, font, cellHeight, textRow, column);
            };
            if (!shown(start)) {
                ++start;
                continue;
            }
            int end = start + 1;
            while (end < frame.textColumns && shown(end)) ++end;
            if (!rowHasText) {
                // Set by the first run only, so all runs of a text row share one line. On 12
                // terminal rows, text rows 0 and 1 of 25 both have middle row 0; if both hold
                // text, the second moves to 1.
                row = std::min(std::max(row, lastRow + 1), terminalRows - 1);
                rowHasText = true;
            }
            const int length = end - start;
            const int spanStart = place.column + start * place.columns / frame.textColumns;
            const int spanEnd =
                place.column + (end * place.columns + frame.textColumns - 1) / frame.textColumns;
            int column = std::max(spanStart, nextFree);
            column = std::max(0, std::min(column, terminalColumns - length));
            // Characters are never squeezed: a run of 6 from column 10 of 40, in a picture 20
            // columns wide, spans columns 5 to 7 but takes 5 to 10.
            const int width = std::max(length, spanEnd - column);
            for (int line = band ? firstRow : row; line < (band ? endRow : row + 1); ++line) {
                if (line < 0 || line >= terminalRows) continue;
                for (int i = 0; i < width && column + i < terminalColumns; ++i) {
                    // Beyond the run's end its last cell is used again, which keeps the index
                    // inside the text grid.
                    const TextCell& source = frame.cell(textRow, std::min(start + i, end - 1));
                    const bool text = line == row && i < length;
                    overlay.push_back({line, column + i,
                                       ScreenCell{text ? terminalGlyph(source.code, utf8) : U' ',
                                                  frame.palette[source.attribute], background}});
                }
            }
            nextFree = column + width + 1;
            start = end;
        }
        if (rowHasText) lastRow = band ? std::max(row, endRow - 1) : row;
    }
    return overlay;
}

}  // namespace kaleidra
