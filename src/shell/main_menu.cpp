/*
 * Builds the main menu from the catalogue and prints it. showMainMenu resets the screen and prints
 * rows 3 to 20 in order; for each, menuRowText looks up the entries placed at the left and the
 * right and joins them into one string, so the catalogue decides what stands where.
 */
#include <cstdio>
#include <string>

#include "effects/catalogue.h"
#include "shell/shell.h"

namespace kaleidra {

namespace {

constexpr int kFirstItemRow = 3;
constexpr int kLastItemRow = 20;
constexpr int kMarkColumn = 40;  // the T of an effect that a key can end
constexpr int kRightColumn = 42;
constexpr int kScreenColumns = 80;
constexpr char kVerticalLine = '\xB3';

const CatalogueEntry* entryAt(int row, int column) {
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.menu.row == row && entry.menu.column == column) return &entry;
    }
    return nullptr;
}

std::string itemText(const CatalogueEntry& entry) {
    char number[8];
    // Entry 7 becomes "07) ", the form in which the user types it.
    std::snprintf(number, sizeof number, "%02d) ", entry.number);
    return number + std::string(entry.menu.text);
}

// The left entry fills the columns before the mark, the single vertical
// line stands just before the right entry.
std::string menuRowText(int row) {
    const CatalogueEntry* left = entryAt(row, 1);
    const CatalogueEntry* right = entryAt(row, kRightColumn);
    std::string text = left != nullptr ? itemText(*left) : "";
    // Pads or cuts to 39 characters, so that the mark lands in column 40, the line in 41 and the
    // right entry in 42, even where the left place is empty.
    text.resize(kMarkColumn - 1, ' ');
    text += left != nullptr && left->menu.stoppable ? 'T' : ' ';
    text += kVerticalLine;
    if (right != nullptr) {
        text += itemText(*right);
        if (right->menu.fillsRow) text.resize(kScreenColumns, ' ');
    }
    return text;
}

}  // namespace

void showMainMenu(Program& program) {
    Console& console = program.console;
    console.clearScreen();
    program.display.setScreenMode(0);
    console.setTextWidth(kScreenColumns);
    program.display.setColors(24, 7);
    console.printText("K A L E I D R A  V1.00 - MAIN MENU", true);
    program.display.setColors(15, 0);
    console.printText("", true);
    for (int row = kFirstItemRow; row <= kLastItemRow; ++row) {
        console.printText(menuRowText(row), true);
    }
    console.printText("", true);
}

}  // namespace kaleidra
