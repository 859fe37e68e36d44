#include <array>
#include <cmath>
#include <string>

#include "display/numbers.h"
#include "effects/registry.h"
#include "shell/shell.h"

namespace kaleidra {

namespace {

constexpr const char* kEntryPrompt = "Enter number of effect(00 to quit):";

// Values the dispatcher stores just before it starts the effect that reads them.
struct StoredValue {
    int effect;
    float DispatchValues::*field;
    float value;
};
constexpr std::array<StoredValue, 7> kStoredValues{{
    {7, &DispatchValues::lineCount, 1000},
    {8, &DispatchValues::lineCount, 2000},
    {9, &DispatchValues::circleCount, 1000},
    {10, &DispatchValues::circleCount, 2000},
    {11, &DispatchValues::circleCount, 5000},
    {19, &DispatchValues::discolorMode, 0},
    {20, &DispatchValues::discolorMode, 2},
}};

// After the key n the menu is drawn again; y ends the program.
void confirmQuit(Program& program) {
    Console& console = program.console;
    console.printText("Are you sure?", false);
    for (;;) {
        std::string key = console.waitKey();
        console.printText(key, false);
        if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] + 32);
        if (key == "y") console.endProgram();
        if (key == "n") return;
    }
}

void showNotAvailable(Program& program, const char* message) {
    Console& console = program.console;
    console.printText(message, false);
    const float start = console.secondsSinceMidnight();
    while (console.secondsSinceMidnight() < single(static_cast<double>(start) + 1.0)) {
    }
}

enum class AfterDispatch { RedrawMenu, PromptAgain };

AfterDispatch dispatch(Program& program) {
    for (;;) {
        const float selected = program.stored.selectedEffect;
        if (selected == 0) {
            confirmQuit(program);
            return AfterDispatch::RedrawMenu;
        }
        if (selected == 99) {
            chooseRandomEffect(program);
            continue;
        }
        if (selected == 98) {
            showHelp(program);
            return AfterDispatch::RedrawMenu;
        }
        if (selected == 15 && program.shared.isCgaOnly != 0) {
            showNotAvailable(program, "Item #15 is not available for CGA!");
            return AfterDispatch::RedrawMenu;
        }
        if (selected == 16 && program.shared.lacksVga != 0) {
            showNotAvailable(program, "Item #16 is not available for CGA or EGA!");
            return AfterDispatch::RedrawMenu;
        }
        const int number = static_cast<int>(selected);
        if (static_cast<float>(number) != selected) return AfterDispatch::PromptAgain;
        const std::optional<EffectRoutine> routine = findEffect(number);
        if (!routine) return AfterDispatch::PromptAgain;
        for (const StoredValue& stored : kStoredValues) {
            if (stored.effect == number) program.stored.*stored.field = stored.value;
        }
        (*routine)(program);
        return AfterDispatch::RedrawMenu;
    }
}

}  // namespace

void chooseRandomEffect(Program& program) {
    const bool cgaOnly = program.shared.isCgaOnly != 0;
    for (;;) {
        const float n = std::floor(program.console.randomUnit() * 19.0f);
        if (n == 0) continue;
        if (cgaOnly && (n == 11 || n == 15 || n == 16)) continue;
        program.stored.selectedEffect = n;
        return;
    }
}

void mainLoop(Program& program) {
    Console& console = program.console;
    for (;;) {
        showMainMenu(program);
        for (;;) {
            console.locate(23, 1, true);
            const std::string entry = console.inputLine(kEntryPrompt, false);
            program.stored.selectedEffect = single(parseNumber(std::string_view(entry).substr(0, 2)));
            if (dispatch(program) == AfterDispatch::RedrawMenu) break;
        }
    }
}

}  // namespace kaleidra
