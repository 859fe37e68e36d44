#pragma once
// One emulated machine on a headless host, for the targets that drive the
// display and console directly.

#include <string>
#include <utility>

#include "display/console.h"
#include "display/display.h"
#include "display/failure.h"
#include "fuzz_input.h"
#include "hosts/headless/headless_host.h"

namespace kaleidra::fuzz {

struct FuzzMachine {
    explicit FuzzMachine(KeyScript script = {}, ModeSet modes = modesOf(Adapter::Vga))
        : host(std::move(script), 60.0,
               [](const Frame&, bool, const std::string&) { return std::string(); }),
          steps(host, PaceModel::unpaced()),
          display(steps, modes),
          console(steps, display, ConsoleConfig{36000.0, 1.0}) {}

    HeadlessHost host;
    StepService steps;
    Display display;
    Console console;
};

// The display and console fail only with the messages they define.
inline void requireDefinedFailure(const ProgramFailure& failure) {
    const std::string message = failure.what();
    if (message != kIllegalFunctionCall && message != kOverflow) {
        fail("undefined failure message:", failure.what());
    }
}

inline void requireCursorOnGrid(const Display& display) {
    const Display::Cursor& cursor = display.cursor();
    if (cursor.row < 0 || cursor.row >= display.textRows() || cursor.column < 0 ||
        cursor.column >= display.textColumns()) {
        fail("cursor off the text grid");
    }
}

}  // namespace kaleidra::fuzz
