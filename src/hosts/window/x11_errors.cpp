/*
 * Puts an Xlib error handler in front of the existing one, dropping BadWindow and forwarding the
 * rest.
 */
#include "hosts/window/x11_errors.h"

#include <X11/Xlib.h>

namespace kaleidra {

namespace {

XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* event) {
    if (event->error_code == BadWindow) return 0;
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

}  // namespace

void tolerateVanishedWindows() {
    const XErrorHandler current = XSetErrorHandler(onXError);
    // On a second call the displaced handler is onXError itself; storing it would make it call
    // itself without end.
    if (current != onXError) previousHandler = current;
}

}  // namespace kaleidra
