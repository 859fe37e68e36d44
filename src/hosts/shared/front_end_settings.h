#pragma once
// What the command line tells the real front ends about presentation.

namespace kaleidra {

class ScreenRecordings;

struct FrontendSettings {
    int scale = 0;  // window: 0 picks a size that fits the desktop
    bool fullscreen = false;
    // The run's recordings, for a front end's own key or button to start
    // and stop one; it outlives the front end.
    ScreenRecordings* recordings = nullptr;
};

}  // namespace kaleidra
