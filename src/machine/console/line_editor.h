#pragma once
// Line input of the console, kept apart from the screen: what each key does
// to the entry, and how a finished entry is read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "machine/console/key_event.h"

namespace kaleidra {

class LineEditor {
public:
    static constexpr std::size_t kMaxLength = 255;

    struct Edit {
        enum Kind { None, Append, Erase, Done } kind = None;
        std::uint8_t character = 0;  // Append: the character to echo
        std::size_t count = 0;       // Erase: how many characters to take back
    };

    // Printable keys are appended, Backspace takes back one character, an
    // Esc that reaches the program (the trap did not take it) clears the
    // entry, Enter ends it; other keys are ignored.
    Edit apply(const KeyEvent& key);
    const std::string& entry() const { return entry_; }

private:
    std::string entry_;
};

// A finished entry read as one value: blanks around it removed, the text
// between double quotes when it is quoted. Nothing when it must be typed
// again (text after a comma, text after the closing quote).
std::optional<std::string> readEntryValue(std::string_view entry);

}  // namespace kaleidra
