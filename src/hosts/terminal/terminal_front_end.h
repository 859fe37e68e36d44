#pragma once
// Opening the terminal front end.

#include <memory>
#include <string>

#include "base/result.h"
#include "hosts/shared/front_end_settings.h"
#include "machine/host.h"

namespace kaleidra {

// The terminal the program runs in, if standard input and output are one.
Result<std::unique_ptr<Host>> openTerminalHost(const FrontendSettings& settings);
bool terminalPresent();
// Why the terminal front end cannot run here, or "" when it can.
std::string terminalAbsence();

}  // namespace kaleidra
