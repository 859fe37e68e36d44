#include <cmath>
#include <string>

#include "effects/colour/colour_effects.h"

namespace kaleidra {

namespace {

constexpr float kForegroundOnly = 0;
constexpr float kForegroundAndBackground = 2;
constexpr int kLastRow = 23;
constexpr int kColumns = 80;

}  // namespace

// Writes every character of the menu's top 23 rows again in random colours:
// entry 19 varies the foreground only, entry 20 the background as well.
void menuDiscolorationEffect(Program& program) {
    Console& console = program.console;
    Display& display = program.display;
    const float mode = program.stored.discolorMode;

    for (int row = 1; row <= kLastRow; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const int code = console.readScreenChar(row, column);
            if (mode == kForegroundOnly) {
                const float foreground = std::floor(console.randomUnit() * 32.0f);
                display.setColors(foreground, std::nullopt);
            }
            if (mode == kForegroundAndBackground) {
                // The foreground's number is drawn first.
                const float foreground = std::floor(console.randomUnit() * 32.0f);
                const float background = std::floor(console.randomUnit() * 8.0f);
                display.setColors(foreground, background);
            }
            console.locate(row, column);
            console.printText(std::string(1, static_cast<char>(code)), false);
        }
    }
    display.setColors(7, 0);
    console.waitKey();
}

}  // namespace kaleidra
