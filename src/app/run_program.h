#pragma once
// One run of the program on a host, from start-up to whatever ends it.

#include <functional>
#include <string>

#include "machine/host.h"
#include "machine/machine.h"
#include "program/program.h"

namespace kaleidra {

struct RunOutcome {
    int status = 0;
    bool failed = false;  // the program's own failure, its message on its screen
    std::string message;  // the failure message, or why the run ended
};

// `atEnd` sees the program as the run left it, however it ended.
RunOutcome runProgram(Host& host, const MachineConfig& config,
                      const std::function<void(Program&)>& atEnd = {});

}  // namespace kaleidra
