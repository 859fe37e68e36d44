#pragma once
// Running the program: the emulated machine on a host, and the whole
// command line around it.

#include <functional>
#include <iosfwd>
#include <string>

#include "display/console.h"
#include "display/display.h"
#include "display/modes.h"
#include "display/step_service.h"
#include "hosts/host.h"
#include "shell/program.h"

namespace kaleidra {

struct MachineConfig {
    ModeSet modes = modesOf(Adapter::Vga);
    PaceModel pace = PaceModel::unpaced();
    ConsoleConfig console;
    DrawObserver* observer = nullptr;
};

struct RunOutcome {
    int status = 0;
    bool failed = false;
    std::string message;  // the failure message, or why the run ended
};

// Runs the program from start-up to its end on `host`. `atEnd` sees the
// machine as the run left it, whatever ended it.
RunOutcome runProgram(Host& host, const MachineConfig& config,
                      const std::function<void(Program&)>& atEnd = {});

// The whole command line: returns the exit status.
int runKaleidra(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kaleidra
