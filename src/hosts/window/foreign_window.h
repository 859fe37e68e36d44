#pragma once
// A window that is not ours to draw in: the one a screensaver framework made
// for its hack, the root window, or any window named by its X id. SDL draws
// into it as into its own, but its size, title, place and life stay its
// owner's.

#include <SDL2/SDL.h>

#include "base/result.h"
#include "hosts/shared/front_end_settings.h"

namespace kaleidra {

// Needs SDL's video subsystem initialised; on X11 only.
Result<SDL_Window*> adoptForeignWindow(const ForeignWindow& which);

}  // namespace kaleidra
