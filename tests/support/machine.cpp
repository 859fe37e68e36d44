#include "support/machine.h"

#include <stdexcept>

namespace kaleidra::testing {

KeyScript scriptOf(const std::string& text) {
    auto parsed = parseKeyScript(text);
    if (auto* error = std::get_if<KeyScriptError>(&parsed)) throw std::runtime_error(error->reason);
    return std::get<KeyScript>(std::move(parsed));
}

Machine::Machine(const std::string& script, ModeSet modes, double clockS, PaceModel pace)
    : host(scriptOf(script), 60.0, [](const Frame&, bool, const std::string&) { return std::string(); }),
      steps(host, pace),
      display(steps, modes),
      console(steps, display, ConsoleConfig{clockS, 1.0}) {}

}  // namespace kaleidra::testing
