#include <array>
#include <string>

#include "shell/shell.h"

namespace kaleidra {

namespace {

struct MenuRow {
    const char* left;
    bool stoppable;  // the T of column 40: a key can end the effect at any time
    const char* right;
};

// Rows 3 to 20: the left entry fills columns 1-39, column 40 holds the T
// mark, column 41 the single vertical line (CP437 B3), and the right entry
// starts at column 42.
constexpr std::array<MenuRow, 18> kMenuRows{{
    {"00) Quit", false, "18) Checkerboard"},
    {"01) Spiral", true, "19) Menu discoloration foreground only"},
    {"02) Random Bitmap", true, "20) Total menu discoloration"},
    {"03) Hexagon Spiral", false, "21) Explosion (Boom ball type)"},
    {"04) Triangle Spiral", false, "22) Swirling effect"},
    {"05) 12-sided Spiral", false, ""},
    {"06) User-defined sided spiral/pattern", false, ""},
    {"07) 1000 random lines", true, ""},
    {"08) 2000 random lines", true, ""},
    {"09) 1000 random-colored circles", true, ""},
    {"10) 2000 random-colored circles", true, ""},
    {"11) 5000 random-colored circles", true, ""},
    {"12) Galaxy", true, ""},
    {"13) CGA color effect #1(4 colors)", true, ""},
    {"14) CGA color effect #2", false, ""},
    {"15) EGA color effect", true, ""},
    {"16) VGA/MCGA color effect", true, "98) Help"},
    {"17) Weird Random Bitmap", true, "99) Randomly chosen effect"},
}};

std::string menuRowText(const MenuRow& row) {
    std::string text = row.left;
    text.resize(39, ' ');
    text += row.stoppable ? 'T' : ' ';
    text += '\xB3';
    text += row.right;
    // The help entries are padded to the full width of the screen.
    if (row.right[0] == '9') text.resize(80, ' ');
    return text;
}

}  // namespace

void showMainMenu(Program& program) {
    Console& console = program.console;
    console.clearScreen();
    program.display.setScreenMode(0);
    console.setTextWidth(80);
    program.display.setColors(24, 7);
    console.printText("K A L E I D R A  V1.00 - MAIN MENU", true);
    program.display.setColors(15, 0);
    console.printText("", true);
    for (const MenuRow& row : kMenuRows) console.printText(menuRowText(row), true);
    console.printText("", true);
}

}  // namespace kaleidra
