/*
 * Builds key events and turns them into the strings the console hands to the program. A character
 * of 0 separates the two kinds: extendedKey sets it, and keyText tests it to choose between one
 * and two characters. Printable characters take their scan code from a table, while the other
 * makers use fixed pairs.
 */
#include "machine/console/key_event.h"

#include <array>

namespace kaleidra {

namespace {

// Scan codes of the US layout, indexed by printable ASCII (32..126). A shifted
// symbol sits on its unshifted key, so '!' shares 2 with '1'.
constexpr std::array<std::uint8_t, 95> kPrintableScanCodes = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,                          // 0-9
    39, 39, 51, 13, 52, 53, 3,                                       // :;<=>?@
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // N-Z
    26, 43, 27, 7,  12, 41,                                          // [\]^_`
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // n-z
    26, 43, 27, 41,                                                  // {|}~
};

}  // namespace

std::string keyText(const KeyEvent& key) {
    if (key.isExtended()) {
        // The braces build the string from two separate characters, so the leading zero is kept;
        // Up (scan code 72) gives the bytes 0 and 72.
        return std::string{'\0', static_cast<char>(key.scanCode)};
    }
    return std::string(1, static_cast<char>(key.character));
}

// A character of 0 passed here gives an event that counts as extended, with scan code 0.
KeyEvent characterKey(std::uint8_t character, std::uint8_t modifiers) {
    std::uint8_t scanCode = 0;  // codes the US keyboard has no key for
    if (character >= 32 && character <= 126) {
        // 'A' (65) reads entry 33 and 'a' (97) entry 65; both hold 30, the same key.
        scanCode = kPrintableScanCodes[character - 32];
    }
    return KeyEvent{character, scanCode, modifiers};
}

KeyEvent enterKey(std::uint8_t modifiers) { return KeyEvent{13, scan::kEnter, modifiers}; }

KeyEvent escKey(std::uint8_t modifiers) { return KeyEvent{27, scan::kEsc, modifiers}; }

KeyEvent backspaceKey(std::uint8_t modifiers) { return KeyEvent{8, scan::kBackspace, modifiers}; }

KeyEvent tabKey(std::uint8_t modifiers) { return KeyEvent{9, scan::kTab, modifiers}; }

KeyEvent extendedKey(std::uint8_t scanCode, std::uint8_t modifiers) {
    return KeyEvent{0, scanCode, modifiers};
}

}  // namespace kaleidra
