#pragma once
// One emulated machine on a headless host, for tests that call display and
// console operations directly instead of running the whole program.

#include <string>

#include "hosts/headless/headless_host.h"
#include "hosts/script/key_script.h"
#include "machine/machine.h"

namespace kaleidra::testing {

// Counts the host's waits, so a test can tell sleeping from spinning.
class CountingHost : public HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    int waits = 0;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        ++waits;
        HeadlessHost::waitEvents(deadline, kind, sink);
    }
};

KeyScript scriptOf(const std::string& text);

struct TestMachine {
    explicit TestMachine(const std::string& script = "", ModeSet modes = modesOf(Adapter::Vga),
                         double clockS = 10 * 3600.0, PaceModel pace = PaceModel::unpaced());

    CountingHost host;
    kaleidra::Machine machine;
    StepService& steps;
    Display& display;
    Console& console;
};

}  // namespace kaleidra::testing
