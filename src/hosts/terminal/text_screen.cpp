#include "hosts/terminal/text_screen.h"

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
    if (code == 0) return U' ';
    if (utf8) return cp437ToUnicode(code);
    if (code < 32) return static_cast<char32_t>(kLowStandIns[code]);
    if (code == 127) return U'^';
    if (code < 128) return code;
    return static_cast<char32_t>(kHighStandIns[code - 128]);
}

CellGrid textScreenGrid(const Frame& frame, bool blinkVisible, int rows, int columns, bool utf8) {
    CellGrid grid(rows, columns);
    const Placement place = centred(rows, columns, frame.textRows, frame.textColumns);
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            const int at = place.column + column;
            const int line = place.row + row;
            if (line < 0 || line >= rows || at < 0 || at >= columns) continue;
            const TextCell& source = frame.cell(row, column);
            ScreenCell& cell = grid.at(line, at);
            cell.foreground = frame.palette[textForeground(source.attribute)];
            cell.background = frame.palette[textBackground(source.attribute)];
            const bool hidden = textBlinks(source.attribute) && !blinkVisible;
            cell.glyph = hidden ? U' ' : terminalGlyph(source.code, utf8);
        }
    }
    return grid;
}

CellGrid tooSmallGrid(int rows, int columns, int neededRows, int neededColumns) {
    const Rgb grey{170, 170, 170};
    const Rgb black{};
    CellGrid grid(rows, columns, ScreenCell{U' ', grey, black});
    const std::string lines[] = {
        "KALEIDRA needs a terminal of at least " + std::to_string(neededColumns) + "x" +
            std::to_string(neededRows) + ".",
        "This one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
        "Please enlarge it; the program goes on meanwhile.",
    };
    const int count = static_cast<int>(std::size(lines));
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<int>(lines[i].size());
        const int column = width < columns ? (columns - width) / 2 : 0;
        putText(grid, (rows - count) / 2 + i, column, lines[i], grey, black);
    }
    return grid;
}

}  // namespace kaleidra
