#pragma once
// SDL's keyboard events in the console's terms. One function, so every key
// the window knows is translated in one place.

#include <SDL2/SDL.h>

#include <vector>

#include "machine/console/key_event.h"

namespace kaleidra {

// Keys the window keeps for itself; they never reach the program.
enum class WindowAction {
    None,
    ToggleFullscreen,  // Alt+Enter
    SaveScreenshot,    // F12
    ToggleRecording,   // Shift+F12
};

struct TranslatedInput {
    std::vector<KeyEvent> keys;  // text input may carry several characters
    WindowAction action = WindowAction::None;
};

// Characters come from text input (UTF-8 mapped to CP437; characters CP437
// lacks are dropped); key presses give Enter, Backspace, Tab, Esc, the
// extended keys and Ctrl+letter codes. `modState` is SDL_GetModState() at the
// time of the event, for the shift states the Esc trap looks at.
TranslatedInput translateInput(const SDL_Event& event, SDL_Keymod modState);

}  // namespace kaleidra
