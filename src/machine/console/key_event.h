#pragma once
// A key as the PC keyboard reports it: the character (a CP437 code, 0 for an
// extended key), the scan code and the shift states that the Esc trap checks.

#include <cstdint>
#include <string>

namespace kaleidra {

enum KeyModifier : std::uint8_t {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kNumLock = 8,
    kCapsLock = 16,
};

namespace scan {
inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

struct KeyEvent {
    std::uint8_t character = 0;  // CP437 code; 0 marks an extended key
    std::uint8_t scanCode = 0;
    std::uint8_t modifiers = 0;  // KeyModifier bits

    bool isExtended() const { return character == 0; }
    bool operator==(const KeyEvent&) const = default;
};

// The key as the console returns it: one character, or for an extended key
// the PC's two-character form (code 0, then the scan code).
std::string keyText(const KeyEvent& key);

// A key event for a printable CP437 character, with the US layout's scan code.
KeyEvent characterKey(std::uint8_t character, std::uint8_t modifiers = 0);

KeyEvent enterKey(std::uint8_t modifiers = 0);
KeyEvent escKey(std::uint8_t modifiers = 0);
KeyEvent backspaceKey(std::uint8_t modifiers = 0);
KeyEvent tabKey(std::uint8_t modifiers = 0);
KeyEvent extendedKey(std::uint8_t scanCode, std::uint8_t modifiers = 0);

}  // namespace kaleidra
