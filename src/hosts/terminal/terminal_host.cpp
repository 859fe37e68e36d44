#include "hosts/frontends.h"

namespace kaleidra {

std::unique_ptr<Host> openTerminalHost(const FrontendSettings&, std::string& error) {
    error = "the terminal front end is not built into this version";
    return nullptr;
}

bool terminalPresent() { return false; }

}  // namespace kaleidra
