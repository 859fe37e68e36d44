#pragma once
// One effect routine on a bare machine with the shared state start-up's own
// probe leaves for an adapter, its drawing calls recorded.

#include <string>

#include "program/program.h"
#include "shell/shell.h"
#include "support/draw_recorder.h"
#include "support/machine.h"

namespace kaleidra::testing {

struct EffectRun {
    explicit EffectRun(Adapter adapter, const std::string& keys = "")
        : machine(keys, modesOf(adapter)), program{machine.display, machine.console} {
        probeAdapter(program);
        machine.display.setObserver(&recorder);
    }
    TestMachine machine;
    DrawRecorder recorder;
    Program program;
};

}  // namespace kaleidra::testing
