#include "display/failure.h"
#include "shell/shell.h"

namespace kaleidra {

void startUp(Program& program) {
    Display& display = program.display;
    Console& console = program.console;
    SharedState& shared = program.shared;

    console.armEscapeTrap();
    console.seedRandom(static_cast<double>(console.secondsSinceMidnight()));

    // Each handler switches to mode 2 outside the try, so a failure there is
    // not caught and ends the program.
    bool mode12Failed = false;
    try {
        display.setScreenMode(12);
    } catch (const ModeUnavailable&) {
        mode12Failed = true;
    }
    if (mode12Failed) {
        display.setScreenMode(2);
        shared.lacksVga = -1;
    }

    bool mode9Failed = false;
    try {
        display.setScreenMode(9);
    } catch (const ModeUnavailable&) {
        mode9Failed = true;
    }
    if (mode9Failed) {
        display.setScreenMode(2);
        shared.isCgaOnly = -1;
    }

    shared.graphicsMode = 9;
    shared.colorMode = 7;
    shared.colorCount = 16;
    if (shared.isCgaOnly != 0) {
        shared.graphicsMode = 2;
        shared.colorMode = 1;
        shared.colorCount = 4;
    }
    mainLoop(program);
}

}  // namespace kaleidra
