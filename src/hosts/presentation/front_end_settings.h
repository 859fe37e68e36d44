#pragma once
// What the command line tells the real front ends about presentation.

namespace kaleidra {

struct FrontendSettings {
    int scale = 0;  // window: 0 picks a size that fits the desktop
    bool fullscreen = false;
};

}  // namespace kaleidra
