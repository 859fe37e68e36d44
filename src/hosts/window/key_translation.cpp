/*
 * Turns one SDL event into console key events or a window action. The modifier state is packed
 * into the console's bits once, then goes down one of two paths: text events give characters, key
 * presses give the keys that carry no text. A plain letter's key press therefore yields nothing
 * here, as its text event brings the character; answering both would type it twice.
 */
#include "hosts/window/key_translation.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

std::uint8_t modifierBits(SDL_Keymod modState) {
    std::uint8_t bits = 0;
    // SDL's shift, Ctrl and Alt masks each cover the left and right key, so either one sets the
    // bit.
    if (modState & KMOD_SHIFT) bits |= kShift;
    if (modState & KMOD_CTRL) bits |= kCtrl;
    if (modState & KMOD_ALT) bits |= kAlt;
    if (modState & KMOD_NUM) bits |= kNumLock;
    if (modState & KMOD_CAPS) bits |= kCapsLock;
    return bits;
}

std::optional<std::uint8_t> extendedScanCode(SDL_Keycode key) {
    // SDL numbers F1 to F10 in a row, so the distance from F1 carries over: F3 gives scan::kF1 +
    // 2.
    if (key >= SDLK_F1 && key <= SDLK_F10) return scan::kF1 + (key - SDLK_F1);
    switch (key) {
        case SDLK_F11:
            return scan::kF11;
        case SDLK_F12:
            return scan::kF12;
        case SDLK_UP:
            return scan::kUp;
        case SDLK_DOWN:
            return scan::kDown;
        case SDLK_LEFT:
            return scan::kLeft;
        case SDLK_RIGHT:
            return scan::kRight;
        case SDLK_HOME:
            return scan::kHome;
        case SDLK_END:
            return scan::kEnd;
        case SDLK_DELETE:
            return scan::kDel;
        case SDLK_PAGEUP:
            return scan::kPageUp;
        case SDLK_PAGEDOWN:
            return scan::kPageDown;
        case SDLK_INSERT:
            return scan::kInsert;
        default:
            return std::nullopt;
    }
}

TranslatedInput translateText(const char* text, std::uint8_t modifiers) {
    TranslatedInput input;
    // Malformed bytes are dropped; the rest of the text still counts.
    for (std::string_view rest = text; !rest.empty();) {
        const Utf8Sequence sequence = decodeUtf8(rest);
        // Steps on by at least one byte, so the loop ends even if a sequence reports length 0.
        rest.remove_prefix(std::max<std::size_t>(sequence.length, 1));
        if (sequence.status != Utf8Sequence::Status::Complete) continue;
        const std::optional<std::uint8_t> code = unicodeToCp437(sequence.codePoint);
        // Code 0 would read as an extended key.
        if (code && *code != 0) input.keys.push_back(characterKey(*code, modifiers));
    }
    return input;
}

TranslatedInput translateKeyDown(const SDL_Keysym& keysym, std::uint8_t modifiers) {
    TranslatedInput input;
    const SDL_Keycode key = keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    // Tested before plain Enter, which would otherwise take Alt+Enter and pass it to the program.
    if (enter && (modifiers & kAlt)) {
        input.action = WindowAction::ToggleFullscreen;
    } else if (key == SDLK_F12) {
        // The event's own shift state: the keyboard's may have moved on by
        // the time a busy program reads the event.
        const bool shifted = (keysym.mod & KMOD_SHIFT) != 0 || (modifiers & kShift) != 0;
        input.action = shifted ? WindowAction::ToggleRecording : WindowAction::SaveScreenshot;
    } else if (enter) {
        input.keys.push_back(enterKey(modifiers));
    } else if (key == SDLK_ESCAPE) {
        input.keys.push_back(escKey(modifiers));
    } else if (key == SDLK_BACKSPACE) {
        input.keys.push_back(backspaceKey(modifiers));
    } else if (key == SDLK_TAB) {
        input.keys.push_back(tabKey(modifiers));
    } else if (const std::optional<std::uint8_t> scanCode = extendedScanCode(key)) {
        // A key without an extended scan code gives nullopt and falls through to the Ctrl+letter
        // test.
        input.keys.push_back(extendedKey(*scanCode, modifiers));
    } else if ((modifiers & kCtrl) && key >= SDLK_a && key <= SDLK_z) {
        // Text input sends nothing for Ctrl+letter; the PC gives codes 1-26.
        KeyEvent control = characterKey(static_cast<std::uint8_t>(key), modifiers);
        // Only the character is replaced; the rest stays as characterKey made it from the letter.
        // Ctrl+C gives 'c' - 'a' + 1 = 3.
        control.character = static_cast<std::uint8_t>(key - SDLK_a + 1);
        input.keys.push_back(control);
    }
    // Still empty, with action None, when no branch matched, as for a plain letter or a lone
    // Shift.
    return input;
}

}  // namespace

TranslatedInput translateInput(const SDL_Event& event, SDL_Keymod modState) {
    const std::uint8_t modifiers = modifierBits(modState);
    switch (event.type) {
        case SDL_TEXTINPUT:
            return translateText(event.text.text, modifiers);
        case SDL_KEYDOWN:
            return translateKeyDown(event.key.keysym, modifiers);
        // Key releases and events that are not from the keyboard give no keys and no action.
        default:
            return {};
    }
}

}  // namespace kaleidra
