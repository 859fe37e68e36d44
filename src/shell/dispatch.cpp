/*
 * Turns the stored menu number into an action. The number is looked up in the catalogue, and the
 * entry found leads either to its own routine or to one of the shell's actions; the result tells
 * the main loop whether to draw the menu again or only to ask again. A random choice stores a new
 * number and goes round the loop, to be looked up like a typed one.
 */
#include "shell/dispatch.h"

#include <cmath>
#include <string>
#include <string_view>

#include "effects/catalogue.h"
#include "machine/numbers.h"
#include "shell/shell.h"

namespace kaleidra {

namespace {

// After the key n the menu is drawn again; y ends the program.
void confirmQuit(Program& program) {
    Console& console = program.console;
    console.printText("Are you sure?", false);
    for (;;) {
        std::string key = console.waitKey();
        console.printText(key, false);
        // The key is echoed as typed and folded afterwards: 'Y' (89) becomes 'y' (121). A key
        // string of another length matches neither answer, so the loop waits for the next key.
        if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
            key[0] = static_cast<char>(key[0] + 32);
        if (key == "y") console.endProgram();
        if (key == "n") return;
    }
}

// One second of the message; keys typed meanwhile wait for the next entry.
void showNotAvailable(Program& program, std::string_view message) {
    Console& console = program.console;
    console.printText(message, false);
    const float start = console.secondsSinceMidnight();
    while (console.secondsSinceMidnight() < single(static_cast<double>(start) + 1.0)) {
    }
}

bool adapterOffers(const Program& program, AdapterNeed need) {
    switch (need) {
        case AdapterNeed::Any:
            return true;
        case AdapterNeed::Ega:
            return program.shared.isCgaOnly == 0;
        case AdapterNeed::Vga:
            return program.shared.lacksVga == 0;
    }
    return false;
}

// The entry a selected value names: whole numbers only, by exact equality.
const CatalogueEntry* selectedEntry(float selected) {
    // The range test comes before the cast, as converting a float too large for int is undefined.
    // 2.5 fails the first test, and so does a NaN, which equals nothing.
    if (std::trunc(selected) != selected || std::fabs(selected) > 1000) return nullptr;
    return findEntry(static_cast<int>(selected));
}

}  // namespace

AfterDispatch dispatch(Program& program) {
    for (;;) {
        const CatalogueEntry* entry = selectedEntry(program.stored.selectedEffect);
        if (entry == nullptr) return AfterDispatch::PromptAgain;
        switch (entry->action) {
            case EntryAction::ConfirmQuit:
                confirmQuit(program);
                return AfterDispatch::RedrawMenu;
            case EntryAction::ChooseRandomly:
                chooseRandomEffect(program);
                continue;
            case EntryAction::ShowHelp:
                showHelp(program);
                return AfterDispatch::RedrawMenu;
            case EntryAction::Effect:
                break;
        }
        if (!adapterOffers(program, entry->needs)) {
            showNotAvailable(program, entry->notAvailable);
            return AfterDispatch::RedrawMenu;
        }
        // Stored only once the adapter check has passed, and before the routine starts, so that
        // the routine finds it set.
        if (entry->stored) program.stored.*entry->stored->field = entry->stored->value;
        entry->routine(program);
        return AfterDispatch::RedrawMenu;
    }
}

}  // namespace kaleidra
