/*
 * Checks how key events are built and turned into the text a program reads. An event holds a
 * character, a scan code and shift flags. The builders fill these in, and keyText returns the
 * character, or a zero character followed by the scan code for extended keys.
 */
#include "machine/console/key_event.h"

#include <gtest/gtest.h>

#include <string>

namespace kaleidra {
namespace {

TEST(KeyEventTest, TextIsTheCharacterOrTheTwoCharacterExtendedForm) {
    EXPECT_EQ(keyText(characterKey('a')), "a");
    EXPECT_EQ(keyText(characterKey(0xB3)), "\xB3");
    EXPECT_EQ(keyText(enterKey()), "\r");
    // The semicolon is character 59, the scan code of F1.
    EXPECT_EQ(keyText(extendedKey(scan::kF1)), std::string("\0;", 2));
    EXPECT_EQ(keyText(extendedKey(scan::kF12)), std::string("\0\x86", 2));
    EXPECT_TRUE(extendedKey(scan::kUp).isExtended());
    EXPECT_FALSE(escKey().isExtended());
}

TEST(KeyEventTest, CharacterKeysCarryTheUsLayoutScanCode) {
    struct Case {
        std::uint8_t character;
        std::uint8_t scanCode;
    };
    // The scan code belongs to the key, so both characters on a key share it. Characters without a
    // key get 0, and so does 13 here, although enterKey gives it 28.
    const Case cases[] = {
        {'a', 30}, {'A', 30},  {'z', 44}, {'Q', 16}, {'m', 50},  {'1', 2},  {'!', 2},
        {'0', 11}, {')', 11},  {'=', 13}, {'+', 13}, {'-', 12},  {'_', 12}, {'`', 41},
        {'~', 41}, {'[', 26},  {'{', 26}, {'}', 27}, {'\\', 43}, {'|', 43}, {';', 39},
        {':', 39}, {'\'', 40}, {'"', 40}, {',', 51}, {'<', 51},  {'.', 52}, {'>', 52},
        {'/', 53}, {'?', 53},  {' ', 57}, {0x82, 0}, {0xFF, 0},  {13, 0},   {127, 0},
    };
    for (const Case& c : cases) {
        const KeyEvent key = characterKey(c.character, kAlt);
        EXPECT_EQ(key, (KeyEvent{c.character, c.scanCode, kAlt})) << "character " << +c.character;
    }
}

TEST(KeyEventTest, NamedKeysHaveTheirCharacterAndScanCode) {
    EXPECT_EQ(enterKey(kShift), (KeyEvent{13, 28, kShift}));
    EXPECT_EQ(escKey(kCtrl), (KeyEvent{27, 1, kCtrl}));
    EXPECT_EQ(backspaceKey(), (KeyEvent{8, 14, 0}));
    EXPECT_EQ(tabKey(kCapsLock), (KeyEvent{9, 15, kCapsLock}));
    EXPECT_EQ(extendedKey(scan::kDel, kCtrl | kAlt), (KeyEvent{0, 83, kCtrl | kAlt}));
}

}  // namespace
}  // namespace kaleidra
