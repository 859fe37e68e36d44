#include "hosts/frontends.h"

namespace kaleidra {

std::unique_ptr<Host> openWindowHost(const FrontendSettings&, std::string& error) {
    error = "the window front end is not built into this version";
    return nullptr;
}

bool windowDisplayPresent() { return false; }

}  // namespace kaleidra
