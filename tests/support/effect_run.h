#pragma once
// One effect routine on a bare machine with the shared state start-up would
// leave for an adapter, its drawing calls recorded.

#include <string>

#include "program/program.h"
#include "support/draw_recorder.h"
#include "support/machine.h"

namespace kaleidra::testing {

inline SharedState sharedStateFor(Adapter adapter) {
    if (adapter == Adapter::Cga) return {2, 1, 4, -1, -1};
    if (adapter == Adapter::Ega) return {9, 7, 16, 0, -1};
    return {9, 7, 16, 0, 0};
}

struct EffectRun {
    explicit EffectRun(Adapter adapter, const std::string& keys = "")
        : machine(keys, modesOf(adapter)), program{machine.display, machine.console} {
        program.shared = sharedStateFor(adapter);
        machine.display.setObserver(&recorder);
    }
    TestMachine machine;
    DrawRecorder recorder;
    Program program;
};

}  // namespace kaleidra::testing
