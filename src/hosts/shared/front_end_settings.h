#pragma once
// What the command line tells the real front ends about presentation.

#include <optional>
#include <string>

namespace kaleidra {

class ScreenRecordings;

// An X window that is not the program's own, drawn into instead of opening
// one (the screensaver).
struct ForeignWindow {
    bool root = false;     // the root window
    unsigned long id = 0;  // else the window of this id
};

struct FrontendSettings {
    int scale = 0;  // window: 0 picks a size that fits the desktop
    bool fullscreen = false;
    // The run's recordings, for a front end's own key or button to start
    // and stop one; it outlives the front end.
    ScreenRecordings* recordings = nullptr;
    // Window: draw into this window, which keeps its size; no keyboard.
    std::optional<ForeignWindow> foreignWindow;
    // terminal: "symbols", "sixel", "kitty", or "auto" for the best it has
    std::string graphics = "auto";
};

}  // namespace kaleidra
