#pragma once
// The real front ends. Each opens its host or says why it cannot.

#include <memory>
#include <string>

#include "hosts/host.h"

namespace kaleidra {

struct FrontendSettings {
    int scale = 0;  // window: 0 picks a size that fits the desktop
    bool fullscreen = false;
};

// A desktop window; nullptr and a one-line reason when none can be opened.
std::unique_ptr<Host> openWindowHost(const FrontendSettings& settings, std::string& error);
// Whether a desktop is there to open a window on (checked without opening one).
bool windowDisplayPresent();

// The terminal the program runs in; nullptr and a reason when there is none.
std::unique_ptr<Host> openTerminalHost(const FrontendSettings& settings, std::string& error);
bool terminalPresent();

}  // namespace kaleidra
