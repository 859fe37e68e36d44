#include "hosts/web/core/browser_keys.h"

#include <array>
#include <cstdint>

#include "base/utf8.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

// PC scan codes of keys key_event.h leaves out.
constexpr std::uint8_t kPageUpScan = 73;
constexpr std::uint8_t kPageDownScan = 81;
constexpr std::uint8_t kInsertScan = 82;

struct NamedKey {
    std::string_view name;
    KeyEvent (*make)(std::uint8_t scanCode, std::uint8_t modifiers);
    std::uint8_t scanCode;
};

KeyEvent enterOf(std::uint8_t, std::uint8_t modifiers) { return enterKey(modifiers); }
KeyEvent escOf(std::uint8_t, std::uint8_t modifiers) { return escKey(modifiers); }
KeyEvent backspaceOf(std::uint8_t, std::uint8_t modifiers) { return backspaceKey(modifiers); }
KeyEvent tabOf(std::uint8_t, std::uint8_t modifiers) { return tabKey(modifiers); }

// F11 and F12 stay with the browser (full screen, developer tools), as the
// window keeps F12 for itself.
constexpr std::array<NamedKey, 24> kNamedKeys{{
    {"Enter", &enterOf, 0},
    {"Escape", &escOf, 0},
    {"Backspace", &backspaceOf, 0},
    {"Tab", &tabOf, 0},
    {"ArrowUp", &extendedKey, scan::kUp},
    {"ArrowDown", &extendedKey, scan::kDown},
    {"ArrowLeft", &extendedKey, scan::kLeft},
    {"ArrowRight", &extendedKey, scan::kRight},
    {"Home", &extendedKey, scan::kHome},
    {"End", &extendedKey, scan::kEnd},
    {"Delete", &extendedKey, scan::kDel},
    {"PageUp", &extendedKey, kPageUpScan},
    {"PageDown", &extendedKey, kPageDownScan},
    {"Insert", &extendedKey, kInsertScan},
    {"F1", &extendedKey, scan::kF1},
    {"F2", &extendedKey, scan::kF1 + 1},
    {"F3", &extendedKey, scan::kF1 + 2},
    {"F4", &extendedKey, scan::kF1 + 3},
    {"F5", &extendedKey, scan::kF1 + 4},
    {"F6", &extendedKey, scan::kF1 + 5},
    {"F7", &extendedKey, scan::kF1 + 6},
    {"F8", &extendedKey, scan::kF1 + 7},
    {"F9", &extendedKey, scan::kF1 + 8},
    {"F10", &extendedKey, scan::kF1 + 9},
}};

constexpr std::array<std::string_view, kNamedKeys.size()> kNames = [] {
    std::array<std::string_view, kNamedKeys.size()> names{};
    for (std::size_t i = 0; i < kNamedKeys.size(); ++i) names[i] = kNamedKeys[i].name;
    return names;
}();

}  // namespace

std::optional<KeyEvent> translateBrowserKey(std::string_view key, std::uint8_t modifiers) {
    if (key.empty()) return std::nullopt;
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == key) return named.make(named.scanCode, modifiers);
    }
    // Otherwise a key is one character, or it is a name ("Shift", "Dead",
    // "Unidentified") that types nothing.
    const Utf8Sequence sequence = decodeUtf8(key);
    if (sequence.status != Utf8Sequence::Status::Complete || sequence.length != key.size())
        return std::nullopt;
    if (sequence.codePoint < 0x20 || sequence.codePoint == 0x7F) return std::nullopt;
    const std::optional<std::uint8_t> code = unicodeToCp437(sequence.codePoint);
    // Code 0 would read as an extended key.
    if (!code || *code == 0) return std::nullopt;
    return characterKey(*code, modifiers);
}

std::span<const std::string_view> translatedKeyNames() { return kNames; }

}  // namespace kaleidra
