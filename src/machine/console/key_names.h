#pragma once
// The one table of the keys that have names: what a key script calls them
// (`{PageUp}`), what a browser's KeyboardEvent.key calls them, and the PC
// key each stands for. Key scripts, the page's key translation and --help
// read it, so every key a front end produces has a script name.

#include <optional>
#include <span>
#include <string_view>

#include "machine/console/key_event.h"

namespace kaleidra {

struct NamedKey {
    std::string_view scriptName;   // `{Name}` in a key script, any case
    std::string_view browserName;  // KeyboardEvent.key; empty: the browser keeps it
    KeyEvent key;                  // with no shift state
};

std::span<const NamedKey> namedKeys();

// The named key a script calls `name` (any case), or nullptr.
const NamedKey* keyForScriptName(std::string_view name);

// The named key with that browser name (exact), or nullptr.
const NamedKey* keyForBrowserName(std::string_view name);

// The script name of a key event, shift states aside: its entry's name, or
// nothing for a printable character or a key without a name.
std::optional<std::string_view> scriptNameOf(const KeyEvent& key);

}  // namespace kaleidra
