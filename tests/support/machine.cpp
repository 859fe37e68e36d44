/*
 * Builds a machine on a headless host that plays a key script and ignores captures.
 */
#include "support/machine.h"

#include <stdexcept>

namespace kaleidra::testing {

KeyScript scriptOf(const std::string& text) {
    auto parsed = parseKeyScript(text);
    // A script that does not parse throws, so the machine is not built.
    if (!parsed) throw std::runtime_error(parsed.error().reason);
    return std::move(*parsed);
}

namespace {
MachineConfig configOf(ModeSet modes, double clockS, PaceModel pace) {
    MachineConfig config;
    config.modes = modes;
    config.pace = pace;
    config.console = ConsoleConfig{clockS, 1.0};
    return config;
}
}  // namespace

// The members are built in the order the header declares them: the machine needs the finished
// host, and the references need the finished machine.
TestMachine::TestMachine(const std::string& script, ModeSet modes, double clockS, PaceModel pace)
    : host(scriptOf(script), 60.0,
           [](CaptureKind, const Frame&, const std::string&) { return done(); }),
      machine(host, configOf(modes, clockS, pace)),
      steps(machine.steps),
      display(machine.display),
      console(machine.console) {}

}  // namespace kaleidra::testing
