#pragma once
// The emulated PC wired together on a host: the step service, the display
// adapter and the console. The program, the tests and the fuzz targets all
// build their machine here.

#include "machine/adapter/display.h"
#include "machine/adapter/modes.h"
#include "machine/console/console.h"
#include "machine/host.h"
#include "machine/step_service.h"

namespace kaleidra {

struct MachineConfig {
    ModeSet modes = modesOf(Adapter::Vga);
    PaceModel pace = PaceModel::unpaced();
    ConsoleConfig console;
    DrawObserver* observer = nullptr;
};

struct Machine {
    Machine(Host& host, const MachineConfig& config);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    StepService steps;
    Display display;
    Console console;
};

}  // namespace kaleidra
