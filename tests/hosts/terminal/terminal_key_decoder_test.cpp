/*
 * Feeds terminal bytes to a KeyDecoder and compares the PC key events that come out, including for
 * UTF-8 text and for query replies, which must give no key. The decoder appends to a vector owned
 * by the caller and keeps an unfinished sequence from one feed to the next. hasPending tells
 * whether bytes are held back, and flush turns them into keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace kaleidra {
namespace {

// Feeds once and never flushes, so bytes the decoder still holds at the end are missing from the
// result.
std::vector<KeyEvent> decodeAll(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.feed(bytes, keys);
    return keys;
}

// The scan codes of F1 to F10 are consecutive, but F11 starts a run of its own: kF(10) is kF1 + 9,
// kF(11) is kF11 + 0.
constexpr std::uint8_t kF(int n) {
    return static_cast<std::uint8_t>(n <= 10 ? scan::kF1 + n - 1 : scan::kF11 + n - 11);
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<KeyEvent> keys;
};

TEST(TerminalKeyDecoder, DecodesBytesIntoPcKeys) {
    // Some cases differ only in detail. The modifier parameter is one more than its bits, so 2 is
    // Shift and 5 is Ctrl. Shift-F3 and the cursor position reply both end in R and are told apart
    // by their numbers. A broken UTF-8 lead byte is dropped without taking the following letter
    // with it. An empty key list means the bytes are swallowed.
    const std::vector<DecodeCase> cases = {
        {"letter", "a", {characterKey('a')}},
        {"shifted symbol", "!", {characterKey('!')}},
        {"carriage return", "\r", {enterKey()}},
        {"line feed", "\n", {enterKey()}},
        {"delete as backspace", "\x7f", {backspaceKey()}},
        {"ctrl-h as backspace", "\x08", {backspaceKey()}},
        {"tab", "\t", {tabKey()}},
        {"shift-tab", "\x1b[Z", {tabKey(kShift)}},
        {"ctrl-a", "\x01", {KeyEvent{1, 30, kCtrl}}},
        {"ctrl-c", "\x03", {KeyEvent{3, 46, kCtrl}}},
        {"nul dropped", std::string(1, '\0'), {}},
        {"up", "\x1b[A", {extendedKey(scan::kUp)}},
        {"down, application mode", "\x1bOB", {extendedKey(scan::kDown)}},
        {"ctrl-right", "\x1b[1;5C", {extendedKey(scan::kRight, kCtrl)}},
        {"shift-left", "\x1b[1;2D", {extendedKey(scan::kLeft, kShift)}},
        {"home", "\x1b[H", {extendedKey(scan::kHome)}},
        {"home, vt", "\x1b[1~", {extendedKey(scan::kHome)}},
        {"home, rxvt", "\x1b[7~", {extendedKey(scan::kHome)}},
        {"end", "\x1b[F", {extendedKey(scan::kEnd)}},
        {"end, vt", "\x1b[4~", {extendedKey(scan::kEnd)}},
        {"delete", "\x1b[3~", {extendedKey(scan::kDel)}},
        {"F1", "\x1bOP", {extendedKey(kF(1))}},
        {"F4", "\x1bOS", {extendedKey(kF(4))}},
        {"F1, linux console", "\x1b[[A", {extendedKey(kF(1))}},
        {"F5", "\x1b[15~", {extendedKey(kF(5))}},
        {"F6", "\x1b[17~", {extendedKey(kF(6))}},
        {"F10", "\x1b[21~", {extendedKey(kF(10))}},
        {"F11", "\x1b[23~", {extendedKey(kF(11))}},
        {"F12", "\x1b[24~", {extendedKey(kF(12))}},
        {"shift-F3", "\x1b[1;2R", {extendedKey(kF(3), kShift)}},
        {"unknown sequence dropped", "\x1b[99~", {}},
        {"alt-x", "\x1bx", {characterKey('x', kAlt)}},
        {"esc esc up", "\x1b\x1b[A", {escKey(), extendedKey(scan::kUp)}},
        {"utf-8 e acute", "\xc3\xa9", {characterKey(0x82)}},
        {"utf-8 light shade", "\xe2\x96\x91", {characterKey(0xB0)}},
        {"utf-8 smiley", "\xe2\x98\xba", {characterKey(1)}},
        {"utf-8 outside cp437", "\xe2\x82\xac", {}},
        {"broken utf-8 then letter", "\xc3z", {characterKey('z')}},
        {"device attributes reply", "\x1b[?62;4c", {}},
        {"cell size reply", "\x1b[6;16;8t", {}},
        {"cursor position reply", "\x1b[12;40R", {}},
        {"graphics reply", "\x1b_Gi=31;OK\x1b\\", {}},
        {"mixed",
         "1\x1b[B2\r",
         {characterKey('1'), extendedKey(scan::kDown), characterKey('2'), enterKey()}},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.name;
    }
}

// Terminals split their writes anywhere; a key must not depend on where.
TEST(TerminalKeyDecoder, SameKeysWhateverTheSplit) {
    const std::string bytes = "a\x1b[1;5C\xe2\x96\x91\x1b[?1;2c\x1bOQ\x1b[24~z";
    const std::vector<KeyEvent> whole = decodeAll(bytes);
    // The six are a, Ctrl-Right, the light shade, F2, F12 and z; the attributes reply in the
    // middle adds none.
    ASSERT_EQ(whole.size(), 6u);
    // Both parts are non-empty for each split, and the cuts include the one right after an ESC,
    // where the decoder must wait instead of reporting the Esc key.
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        KeyDecoder decoder;
        std::vector<KeyEvent> keys;
        decoder.feed(bytes.substr(0, split), keys);
        decoder.feed(bytes.substr(split), keys);
        EXPECT_EQ(keys, whole) << "split at " << split;
        EXPECT_FALSE(decoder.hasPending()) << "split at " << split;
    }
}

// An ESC byte alone may be the Esc key or the start of a sequence. feed cannot tell, so it holds
// the byte until more arrive or the caller flushes.
TEST(TerminalKeyDecoder, LoneEscWaitsThenFlushesAsEsc) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.hasPending());
    decoder.flush(keys);
    EXPECT_EQ(keys, std::vector<KeyEvent>{escKey()});
    EXPECT_FALSE(decoder.hasPending());

    // Esc then '[' typed slowly: the flush gives both keys, not a sequence.
    keys.clear();
    decoder.feed("\x1b[", keys);
    decoder.flush(keys);
    EXPECT_EQ(keys, (std::vector<KeyEvent>{escKey(), characterKey('[')}));
}

// Ctrl-A is here to show that the Ctrl state alone is not enough. at(0) throws if no key was
// decoded, which fails the test instead of reading past the end.
TEST(TerminalKeyDecoder, InterruptIsOnlyCtrlC) {
    EXPECT_TRUE(isInterruptKey(decodeAll("\x03").at(0)));
    EXPECT_FALSE(isInterruptKey(decodeAll("c").at(0)));
    EXPECT_FALSE(isInterruptKey(decodeAll("\x01").at(0)));
}

// 0x1a is Ctrl-Z. Ctrl-C must not count, which keeps suspending apart from interrupting.
TEST(TerminalKeyDecoder, SuspendIsOnlyCtrlZ) {
    EXPECT_TRUE(isSuspendKey(decodeAll("\x1a").at(0)));
    EXPECT_FALSE(isSuspendKey(decodeAll("z").at(0)));
    EXPECT_FALSE(isSuspendKey(decodeAll("\x03").at(0)));
}

}  // namespace
}  // namespace kaleidra
