/*
 * Runs the shell without end: the outer loop draws the menu, the inner one reads an entry, stores
 * its number and dispatches it.
 */
#include <string>
#include <string_view>

#include "machine/numbers.h"
#include "shell/dispatch.h"
#include "shell/shell.h"

namespace kaleidra {

namespace {
constexpr const char* kEntryPrompt = "Enter number of effect(00 to quit):";
}  // namespace

void mainLoop(Program& program) {
    Console& console = program.console;
    for (;;) {
        showMainMenu(program);
        for (;;) {
            console.locate(23, 1, true);
            const std::string entry = console.inputLine(kEntryPrompt, false);
            // Only the first two characters of the entry count.
            program.stored.selectedEffect =
                single(parseNumber(std::string_view(entry).substr(0, 2)));
            // PromptAgain stays in the inner loop, so the menu is kept and only the prompt
            // returns.
            if (dispatch(program) == AfterDispatch::RedrawMenu) break;
        }
    }
}

}  // namespace kaleidra
