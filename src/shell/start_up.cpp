#include "machine/failure.h"
#include "shell/shell.h"

namespace kaleidra {

namespace {

// Tries a mode switch; true when the adapter lacks the mode.
bool switchFails(Display& display, int mode) {
    try {
        display.setScreenMode(mode);
    } catch (const ModeUnavailable&) {
        return true;
    }
    return false;
}

}  // namespace

void startUp(Program& program) {
    Console& console = program.console;
    console.armEscapeTrap();
    console.seedRandom(static_cast<double>(console.secondsSinceMidnight()));
    probeAdapter(program);
    mainLoop(program);
}

void probeAdapter(Program& program) {
    Display& display = program.display;
    SharedState& shared = program.shared;

    // Each handler switches to mode 2 outside the try, so a failure there is
    // not caught and ends the program.
    if (switchFails(display, 12)) {
        display.setScreenMode(2);
        shared.lacksVga = -1;
    }
    if (switchFails(display, 9)) {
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
}

}  // namespace kaleidra
