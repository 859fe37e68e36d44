/*
 * Keeps one compile-time table of named keys and searches it from the front by script name,
 * browser name or key event. The lookups by name return pointers into the table itself, so callers
 * own nothing and the result stays valid for the whole run. An unknown name or key gives nullptr
 * or an empty optional, which the caller has to check. Where two entries could match, the earlier
 * one wins.
 */
#include "machine/console/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kaleidra {

namespace {

constexpr KeyEvent extended(std::uint8_t scanCode) { return KeyEvent{0, scanCode, 0}; }
// Takes 1 to 12. The codes run in two separate ranges: F10 gives 59 + 10 - 1 = 68, but F12 gives
// 133 + 12 - 11 = 134.
constexpr KeyEvent function(int number) {
    return extended(static_cast<std::uint8_t>(number <= 10 ? scan::kF1 + number - 1
                                                           : scan::kF11 + number - 11));
}

// F11 and F12 stay with the browser (full screen, developer tools), as the
// window keeps F12 for itself.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", "Enter", KeyEvent{'\r', scan::kEnter, 0}},
    NamedKey{"Esc", "Escape", KeyEvent{27, scan::kEsc, 0}},
    NamedKey{"Tab", "Tab", KeyEvent{'\t', scan::kTab, 0}},
    NamedKey{"Backspace", "Backspace", KeyEvent{8, scan::kBackspace, 0}},
    NamedKey{"Space", "", KeyEvent{' ', scan::kSpace, 0}},
    NamedKey{"Up", "ArrowUp", extended(scan::kUp)},
    NamedKey{"Down", "ArrowDown", extended(scan::kDown)},
    NamedKey{"Left", "ArrowLeft", extended(scan::kLeft)},
    NamedKey{"Right", "ArrowRight", extended(scan::kRight)},
    NamedKey{"Home", "Home", extended(scan::kHome)},
    NamedKey{"End", "End", extended(scan::kEnd)},
    NamedKey{"PageUp", "PageUp", extended(scan::kPageUp)},
    NamedKey{"PageDown", "PageDown", extended(scan::kPageDown)},
    NamedKey{"Insert", "Insert", extended(scan::kInsert)},
    NamedKey{"Del", "Delete", extended(scan::kDel)},
    NamedKey{"F1", "F1", function(1)},
    NamedKey{"F2", "F2", function(2)},
    NamedKey{"F3", "F3", function(3)},
    NamedKey{"F4", "F4", function(4)},
    NamedKey{"F5", "F5", function(5)},
    NamedKey{"F6", "F6", function(6)},
    NamedKey{"F7", "F7", function(7)},
    NamedKey{"F8", "F8", function(8)},
    NamedKey{"F9", "F9", function(9)},
    NamedKey{"F10", "F10", function(10)},
    NamedKey{"F11", "", function(11)},
    NamedKey{"F12", "", function(12)},
};

// The sizes are compared first because std::equal takes only the start of `b` and would read past
// its end if `b` were shorter.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // std::ranges::equal is missing from the web build's older libc++.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, which a signed char
               // above 127 would become without the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const NamedKey> namedKeys() { return kNamedKeys; }

const NamedKey* keyForScriptName(std::string_view name) {
    for (const NamedKey& named : kNamedKeys) {
        if (equalsIgnoringCase(named.scriptName, name)) return &named;
    }
    return nullptr;
}

const NamedKey* keyForBrowserName(std::string_view name) {
    // Keys without a browser name hold an empty one, so an empty search would otherwise return
    // Space, the first of them.
    if (name.empty()) return nullptr;
    for (const NamedKey& named : kNamedKeys) {
        if (named.browserName == name) return &named;
    }
    return nullptr;
}

std::optional<std::string_view> scriptNameOf(const KeyEvent& key) {
    for (const NamedKey& named : kNamedKeys) {
        // Both fields are needed: Up and Down share character 0 and differ only in scan code. The
        // modifiers are left out, so Tab with Shift held is still Tab.
        if (named.key.character == key.character && named.key.scanCode == key.scanCode)
            return named.scriptName;
    }
    return std::nullopt;
}

}  // namespace kaleidra
