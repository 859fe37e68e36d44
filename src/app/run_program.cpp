#include "app/run_program.h"

#include <exception>

#include "machine/failure.h"
#include "shell/shell.h"

namespace kaleidra {

RunOutcome runProgram(Host& host, const MachineConfig& config,
                      const std::function<void(Program&)>& atEnd) {
    Machine machine(host, config);
    Program program{machine.display, machine.console};
    RunOutcome outcome;
    try {
        startUp(program);
    } catch (const ProgramEnd& end) {
        outcome.status = end.status();
        outcome.message = end.reason();
    } catch (const ProgramFailure& failure) {
        outcome.status = 1;
        outcome.failed = true;
        outcome.message = failure.what();
        machine.console.showFailure(failure.what());
        host.present(machine.display.frame());
        host.holdFailure(machine.display.frame());
    } catch (const std::exception& error) {
        // Not the program's own failure (out of memory, say), but the run
        // still ends through here so the host is restored.
        outcome.status = 1;
        outcome.failed = true;
        outcome.message = error.what();
    }
    if (atEnd) atEnd(program);
    return outcome;
}

}  // namespace kaleidra
