#include "hosts/window/foreign_window.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kaleidra {

namespace {

// The root window of the default screen, asked on a connection of its own:
// SDL shows its own only through a window it already has.
unsigned long rootWindowId() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    const unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

}  // namespace

Result<SDL_Window*> adoptForeignWindow(const ForeignWindow& which) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return Error{"--screensaver draws into an X window, and this display is not X11"};
    }
    const unsigned long id = which.root ? rootWindowId() : which.id;
    if (id == 0) return Error{"cannot find the root window of the X display"};
    // Ours to draw in, never to resize, retitle or destroy: SDL leaves a
    // window it did not make standing when it lets go of it.
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
    if (window == nullptr) {
        return Error{"cannot draw into X window 0x" + [id] {
            char hex[24];
            std::snprintf(hex, sizeof hex, "%lx", id);
            return std::string(hex);
        }() + ": " + SDL_GetError()};
    }
    return window;
}

}  // namespace kaleidra
