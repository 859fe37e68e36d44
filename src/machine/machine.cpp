/*
 * Wires the machine bottom up: the display needs the steps, the console needs both.
 */
#include "machine/machine.h"

namespace kaleidra {

Machine::Machine(Host& host, const MachineConfig& config)
    : steps(host, config.pace),
      display(steps, config.modes),
      console(steps, display, config.console) {
    display.setObserver(config.observer);
}

}  // namespace kaleidra
