#pragma once
// One emulated machine on a headless host, for the targets that drive the
// display and console directly.

#include <string>
#include <utility>

#include "fuzz_input.h"
#include "hosts/headless/headless_host.h"
#include "machine/failure.h"
#include "machine/machine.h"

namespace kaleidra::fuzz {

inline MachineConfig fuzzMachineConfig(ModeSet modes) {
    MachineConfig config;
    config.modes = modes;
    config.console = ConsoleConfig{36000.0, 1.0};
    return config;
}

struct FuzzMachine {
    explicit FuzzMachine(KeyScript script = {}, ModeSet modes = modesOf(Adapter::Vga))
        : host(std::move(script), 60.0,
               [](CaptureKind, const Frame&, const std::string&) { return done(); }),
          machine(host, fuzzMachineConfig(modes)),
          display(machine.display),
          console(machine.console) {}

    HeadlessHost host;
    Machine machine;
    Display& display;
    Console& console;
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
