#include "app/run_program.h"

#include <exception>
#include <new>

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
    } catch (const std::bad_alloc&) {
        // Not the program's own failure, but the run still ends through
        // here, so its outputs are written and the host is restored.
        outcome.status = 1;
        outcome.message = "out of memory";
    } catch (const std::exception& error) {
        outcome.status = 1;
        outcome.message = error.what();
    }
    if (atEnd) atEnd(program);
    return outcome;
}

}  // namespace kaleidra
