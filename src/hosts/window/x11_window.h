#pragma once
// What the window needs from X11 itself, beyond SDL: noticing that another
// client destroyed the window or cut the connection, and covering the
// desktop under a window manager that knows no full screen. Each does
// nothing where the window is not on X11.

#include <SDL2/SDL.h>

namespace kaleidra {

// Starts watching `window`: its destruction by another client arrives as an
// SDL_SYSWMEVENT that windowDestroyed() recognises, and a connection cut
// (a client killed ours) makes displayLost() true instead of ending the
// process.
void watchWindow(SDL_Window* window);
bool windowDestroyed(const SDL_Event& event, SDL_Window* window);
bool displayLost();

// Whether the window manager takes full-screen requests (EWMH
// _NET_WM_STATE_FULLSCREEN); true where that cannot be asked.
bool windowManagerDoesFullscreen(SDL_Window* window);

// Whether OpenGL in this window could only rasterise in software: an X
// server that offers no direct rendering (DRI2, DRI3 or NVIDIA's GLX), as a
// virtual X server or a remote desktop, or Mesa told to use software. False
// where that cannot be told without making a context (not on X11).
bool glOnlyInSoftware(SDL_Window* window);

// Whether an X server answers at $DISPLAY. SDL's own start of its X11
// video would tell too, at the price of parsing the locale's Compose file,
// which the window's start then does again.
bool x11DisplayReachable();

// Puts the window over the whole display, out of the window manager's hands,
// or back where it was; false where that cannot be done.
bool coverDesktop(SDL_Window* window, bool cover);

}  // namespace kaleidra
