#pragma once
// X servers report some errors long after the request that caused them, on
// connections the program does not own (the GL driver's among them). Xlib's
// default answer is to end the process; a window vanishing under a request
// must not end the program.

namespace kaleidra {

// Installed before SDL's video starts (harmless where it does not use X11):
// BadWindow errors are ignored, every other error goes on to the handler
// that was there before. A wake-up SDL sends to a window it is destroying
// is such an error, read only when SDL closes its connections.
void tolerateVanishedWindows();

}  // namespace kaleidra
