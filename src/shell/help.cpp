/*
 * Shows the help as two fixed pages of text, waiting for a key after each. showHelp clears the
 * screen for a page, printHeading prints its title, and showPage prints the lines and the prompt.
 * Both helpers set the display's colours for their own text and leave them at 7 on 0, which the
 * text printed next relies on.
 */
#include <array>

#include "shell/shell.h"

namespace kaleidra {

namespace {

constexpr const char* kPage1Heading = "K A L E I D R A - HELP PAGE 1";
constexpr const char* kPage2Heading = "K A L E I D R A - HELP PAGE 2";
constexpr const char* kPressAnyKey = "Press any key to continue...";

// The length is written out and reaches showPage as N, so it must follow the text: with a line
// removed and the length kept, the last element would be a null pointer handed to printText, and a
// line too many fails to compile.
constexpr std::array<const char*, 19> kPage1{
    "Graphics capabilities:",
    " KALEIDRA uses the highest resolution and best color your PC allows.",
    "The menu:",
    " Enter the number of the effect that you want to see. A T means that the",
    "effect can e terminated any time.",
    "Effects #01, #03, #04, #05 and #06:",
    " These draw spirals or shapes that classify as SPIRAL.",
    "Effects #02 and #17:",
    " These draw bitmaps of 4 or 16 colors. #02 has no space between the squares",
    "but #17 does.",
    "Effects #07 and 08:",
    " These draw lines in 4 or 16 colors in random places on the screen.",
    "Effects #09, #10 and #11:",
    " These draw circles of random colors in random places on the screen. The size",
    "of the circles depends on the resolution of your PC.",
    "Effect #12:",
    " This effect draws a 4-color pattern that lloks like a galaxy.",
    "Effect #13:",
    " All this does is rotate the palette on a CGA machine.",
};

constexpr std::array<const char*, 8> kPage2{
    "Effect #14:",           " This draws lines in 4 colors. It is one of the weird effects.",
    "Effects #15 and #16:",  " These rotate the palette also.",
    "Effect #18:",           " This draws a checkerboard in high resolution.",
    "Effects #19, and #20:", " These effects work in text mode. All they do is discolor the menu.",
};

void printHeading(Program& program, const char* heading) {
    program.display.setColors(16, 1);
    program.console.printText(heading, true);
    program.display.setColors(7, 0);
}

// A page's lines, then the prompt on its own colours, then one key.
template <std::size_t N>
void showPage(Program& program, const std::array<const char*, N>& lines) {
    for (const char* line : lines) program.console.printText(line, true);
    program.display.setColors(0, 7);
    program.console.printText("", true);
    program.console.printText(kPressAnyKey, false);
    // The colours go back before the wait, so they are already 7 on 0 when the next page clears
    // the screen. The key returned is dropped, so its value makes no difference.
    program.display.setColors(7, 0);
    program.console.waitKey();
}

}  // namespace

void showHelp(Program& program) {
    Console& console = program.console;

    console.clearScreen();
    printHeading(program, kPage1Heading);
    console.printText("", true);
    showPage(program, kPage1);

    console.clearScreen();
    printHeading(program, kPage2Heading);
    showPage(program, kPage2);

    // The second heading shows again until the menu clears the screen.
    console.clearScreen();
    printHeading(program, kPage2Heading);
}

}  // namespace kaleidra
