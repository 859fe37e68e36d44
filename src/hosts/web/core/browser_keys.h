#pragma once
// The browser's keyboard in the console's terms. One function, so every key
// the page knows is translated in one place; the page sends it the key names
// of its key events (KeyboardEvent.key) and the characters of text input.

#include <optional>
#include <span>
#include <string_view>

#include "machine/console/key_event.h"

namespace kaleidra {

// A key event's name and KeyModifier bits (from getModifierState) as the
// console key they make: a single character mapped to CP437, Enter,
// Backspace, Tab, Esc or an extended key. Nothing for names the program has
// no use for and for characters CP437 lacks.
std::optional<KeyEvent> translateBrowserKey(std::string_view key, std::uint8_t modifiers);

// The names other than single characters that translateBrowserKey takes:
// the page keeps these from the browser (no scrolling, no shortcut).
std::span<const std::string_view> translatedKeyNames();

}  // namespace kaleidra
