/*
 * Feeds single SDL events to translateInput and compares both halves of its result: the console
 * keys to type and the action the window keeps for itself. Each table row pairs an event, built by
 * keyDown or textInput, with a modifier state and the exact key list expected, so an empty list
 * asserts that nothing reaches the program. Printable characters are expected from text events,
 * while editing keys, arrows, function keys and Ctrl combinations come from key presses.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hosts/window/key_translation.h"

namespace kaleidra {
namespace {

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

// Copies at most one byte less than the buffer holds; the zeroed event then supplies the
// terminator. Longer text would be cut, possibly inside a UTF-8 character.
SDL_Event textInput(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

struct KeyCase {
    const char* name;
    SDL_Event event;
    // Passed beside the event, whose own keysym.mod keyDown leaves at zero.
    SDL_Keymod modState;
    std::vector<KeyEvent> keys;
    // Defaults to None, so rows that only type keys can leave it out.
    WindowAction action = WindowAction::None;
};

TEST(WindowKeys, TranslatesSdlEventsIntoConsoleKeys) {
    const KeyCase cases[] = {
        {"a typed letter", textInput("a"), KMOD_NONE, {characterKey('a')}},
        {"UTF-8 mapped to CP437",
         textInput("é½▒"),
         KMOD_NONE,
         {characterKey(0x82), characterKey(0xAB), characterKey(0xB1)}},
        {"a character CP437 lacks is dropped",
         textInput("x€y"),
         KMOD_NONE,
         {characterKey('x'), characterKey('y')}},
        {"a malformed byte is skipped", textInput("\xC3z"), KMOD_NONE, {characterKey('z')}},
        {"Enter", keyDown(SDLK_RETURN), KMOD_NONE, {enterKey()}},
        {"keypad Enter", keyDown(SDLK_KP_ENTER), KMOD_NONE, {enterKey()}},
        {"Backspace", keyDown(SDLK_BACKSPACE), KMOD_NONE, {backspaceKey()}},
        {"Tab", keyDown(SDLK_TAB), KMOD_NONE, {tabKey()}},
        {"Esc", keyDown(SDLK_ESCAPE), KMOD_NONE, {escKey()}},
        {"Esc keeps every shift state for the trap",
         keyDown(SDLK_ESCAPE),
         static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_NUM | KMOD_CAPS),
         {escKey(kShift | kCtrl | kAlt | kNumLock | kCapsLock)}},
        {"Up", keyDown(SDLK_UP), KMOD_NONE, {extendedKey(scan::kUp)}},
        {"Left", keyDown(SDLK_LEFT), KMOD_NONE, {extendedKey(scan::kLeft)}},
        {"Home", keyDown(SDLK_HOME), KMOD_NONE, {extendedKey(scan::kHome)}},
        {"End", keyDown(SDLK_END), KMOD_NONE, {extendedKey(scan::kEnd)}},
        {"Del", keyDown(SDLK_DELETE), KMOD_NONE, {extendedKey(scan::kDel)}},
        {"F1", keyDown(SDLK_F1), KMOD_NONE, {extendedKey(scan::kF1)}},
        {"F10", keyDown(SDLK_F10), KMOD_NONE, {extendedKey(scan::kF1 + 9)}},
        {"F11", keyDown(SDLK_F11), KMOD_NONE, {extendedKey(scan::kF11)}},
        {"Ctrl+C gives code 3", keyDown(SDLK_c), KMOD_LCTRL, {KeyEvent{3, 46, kCtrl}}},
        {"a letter's key press waits for its text", keyDown(SDLK_a), KMOD_NONE, {}},
        {"Alt+Enter is the window's",
         keyDown(SDLK_RETURN),
         KMOD_RALT,
         {},
         WindowAction::ToggleFullscreen},
        {"F12 is the window's", keyDown(SDLK_F12), KMOD_NONE, {}, WindowAction::SaveScreenshot},
        {"Shift+F12 is the window's",
         keyDown(SDLK_F12),
         KMOD_RSHIFT,
         {},
         WindowAction::ToggleRecording},
        {"Shift+F12 by the event's own shift, released since",
         [] {
             // The shift is set in the event alone while the row passes KMOD_NONE, so reading only
             // the passed state would give SaveScreenshot.
             SDL_Event event = keyDown(SDLK_F12);
             event.key.keysym.mod = KMOD_LSHIFT;
             return event;
         }(),
         KMOD_NONE,
         {},
         WindowAction::ToggleRecording},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TranslatedInput input = translateInput(c.event, c.modState);
        EXPECT_EQ(input.keys, c.keys);
        EXPECT_EQ(input.action, c.action);
    }
}

}  // namespace
}  // namespace kaleidra
