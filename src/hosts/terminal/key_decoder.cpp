/*
 * Turns the bytes a terminal sends into PC key events. Bytes collect in pending_, and decodeFront
 * reads one key, sequence or reply from its front and returns how many bytes that took, or 0 while
 * the front is unfinished. feed and flush do the erasing: feed stops at an unfinished front and
 * keeps it for the next call, while flush settles it at once. Control sequences go on to
 * decodeCsi, which finds the key by its final letter or by the number before '~'.
 */
#include "hosts/terminal/key_decoder.h"

#include <cstdint>
#include <optional>

#include "base/utf8.h"
#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kScanC = 46;
constexpr std::uint8_t kCtrlZ = 26;
// Sequences longer than this are not keys; they are dropped rather than kept
// waiting for an end that may never come.
constexpr std::size_t kLongestSequence = 64;
// Strings get a larger limit than key sequences, as they carry whole replies; past it decodeFront
// drops all it holds.
constexpr std::size_t kLongestString = 4096;

std::uint8_t byteAt(const std::string& text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

// xterm encodes Shift, Alt and Ctrl as one more than a bit set.
std::uint8_t modifiersOf(int parameter) {
    // A missing modifier, 0 or 1 means none. 6 gives bits 5, which is Shift and Ctrl; bits above
    // Ctrl are ignored.
    if (parameter < 2) return 0;
    const int bits = parameter - 1;
    std::uint8_t modifiers = 0;
    if (bits & 1) modifiers |= kShift;
    if (bits & 2) modifiers |= kAlt;
    if (bits & 4) modifiers |= kCtrl;
    return modifiers;
}

// Serves both ESC [ and ESC O sequences. P to S are F1 to F4, counted up from kF1, so those scan
// codes must be consecutive.
std::optional<std::uint8_t> letterKeyScan(char letter) {
    switch (letter) {
        case 'A':
            return scan::kUp;
        case 'B':
            return scan::kDown;
        case 'C':
            return scan::kRight;
        case 'D':
            return scan::kLeft;
        case 'H':
            return scan::kHome;
        case 'F':
            return scan::kEnd;
        case 'P':
            return scan::kF1;
        case 'Q':
            return static_cast<std::uint8_t>(scan::kF1 + 1);
        case 'R':
            return static_cast<std::uint8_t>(scan::kF1 + 2);
        case 'S':
            return static_cast<std::uint8_t>(scan::kF1 + 3);
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> tildeKeyScan(int number) {
    switch (number) {
        case 1:
        case 7:
            return scan::kHome;
        case 2:
            return scan::kInsert;
        case 3:
            return scan::kDel;
        case 4:
        case 8:
            return scan::kEnd;
        case 5:
            return scan::kPageUp;
        case 6:
            return scan::kPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            // 11 is F1 and 15 is F5. The numbering skips 16, hence the separate case below, where
            // 17 gives kF1 + 5, F6, and 21 gives F10.
            return static_cast<std::uint8_t>(scan::kF1 + number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<std::uint8_t>(scan::kF1 + 5 + number - 17);
        case 23:
            return scan::kF11;
        case 24:
            return scan::kF12;
        default:
            return std::nullopt;
    }
}

// A complete control sequence: parameters, then the final byte. Replies to
// queries (marked with '?', '>' or '<') and unknown finals give no key.
void decodeCsi(std::string_view parameters, char final, std::vector<KeyEvent>& keys) {
    if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' ||
                                parameters[0] == '<' || parameters[0] == '=')) {
        return;
    }
    // Starts with one 0 so that numbers[0] exists even without parameters: "" gives {0}, "1;5"
    // gives {1, 5} and ";5" gives {0, 5}.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
            // Checked after each digit, so the value stays below 100000 and cannot overflow
            // however many digits come.
            if (numbers.back() > 9999) return;
        } else {
            return;
        }
    }
    const std::uint8_t modifiers = numbers.size() > 1 ? modifiersOf(numbers[1]) : 0;
    if (final == '~') {
        if (auto scanCode = tildeKeyScan(numbers[0]))
            keys.push_back(extendedKey(*scanCode, modifiers));
        return;
    }
    if (final == 'Z') {
        keys.push_back(tabKey(kShift));
        return;
    }
    // A cursor position report also ends in R; a key has at most "1;m".
    if (numbers.size() > 2 || numbers[0] > 1) return;
    // ESC [ A arrives here with {0} and no modifiers; ESC [ 1;5C with {1, 5}, which is Right with
    // Ctrl.
    if (auto scanCode = letterKeyScan(final)) keys.push_back(extendedKey(*scanCode, modifiers));
}

KeyEvent controlKey(std::uint8_t code) {
    switch (code) {
        case '\r':
        case '\n':
            return enterKey();
        case '\t':
            return tabKey();
        case 8:
        case 127:
            return backspaceKey();
        default:
            break;
    }
    if (code >= 1 && code <= 26) {
        // Ctrl+letter: the letter's key, as the PC reports it.
        return KeyEvent{code, characterKey(static_cast<std::uint8_t>('a' + code - 1)).scanCode,
                        kCtrl};
    }
    return characterKey(code, kCtrl);
}

}  // namespace

// Matches the event decodeFront builds for byte 3; all three parts must agree.
bool isInterruptKey(const KeyEvent& key) {
    return key.character == kCtrlC && key.scanCode == kScanC && (key.modifiers & kCtrl);
}

bool isSuspendKey(const KeyEvent& key) {
    return key.character == kCtrlZ && (key.modifiers & kCtrl);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& keys) {
    // A sequence may be split between calls: ESC [ waits here until a later A completes it as Up.
    pending_.append(bytes);
    std::size_t used = 0;
    while (!pending_.empty() && (used = decodeFront(keys)) > 0) pending_.erase(0, used);
}

void KeyDecoder::flush(std::vector<KeyEvent>& keys) {
    while (!pending_.empty()) {
        std::size_t used = decodeFront(keys);
        if (used == 0) {
            // A lone ESC looks like the start of a sequence, so feed holds it back and the Esc key
            // is reported here. After an unfinished ESC [ the '[' is then decoded as a character
            // of its own.
            if (pending_[0] == kEscape) keys.push_back(escKey());
            used = 1;  // an unfinished UTF-8 character is dropped
        }
        pending_.erase(0, used);
    }
}

// Needs a non-empty pending_. Since 0 means "wait for more", each branch that gives up on its
// input must return at least 1, or feed would stall on it.
std::size_t KeyDecoder::decodeFront(std::vector<KeyEvent>& keys) const {
    const std::string& text = pending_;
    const std::uint8_t first = byteAt(text, 0);
    if (first == kEscape) {
        if (text.size() < 2) return 0;
        const char kind = text[1];
        if (kind == '[') {
            if (text.size() < 3) return 0;
            if (text[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
                if (text.size() < 4) return 0;
                if (text[3] >= 'A' && text[3] <= 'E') {
                    keys.push_back(
                        extendedKey(static_cast<std::uint8_t>(scan::kF1 + text[3] - 'A')));
                }
                return 4;
            }
            // For ESC [ 1;5C the final byte is at i = 5: the parameters are the 3 characters from
            // index 2, and 6 bytes are used.
            for (std::size_t i = 2; i < text.size(); ++i) {
                const std::uint8_t byte = byteAt(text, i);
                if (byte >= 0x40 && byte <= 0x7E) {
                    decodeCsi(std::string_view(text).substr(2, i - 2), text[i], keys);
                    return i + 1;
                }
                // The byte at i is left in place and decoded afresh, so an ESC that cuts a
                // sequence short still begins the next one.
                if (byte < 0x20 || byte > 0x3F || i >= kLongestSequence) return i;
            }
            return 0;
        }
        if (kind == 'O') {
            if (text.size() < 3) return 0;
            if (auto scanCode = letterKeyScan(text[2])) keys.push_back(extendedKey(*scanCode));
            return 3;
        }
        if (kind == '_' || kind == 'P' || kind == ']' || kind == '^' || kind == 'X') {
            // A string (a reply to a graphics query): up to ST, or BEL.
            for (std::size_t i = 2; i < text.size(); ++i) {
                // An ESC that is the last byte so far may be the first half of ST, so the string
                // stays pending until the next byte shows.
                if (text[i] == '\a') return i + 1;
                if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
            }
            return text.size() > kLongestString ? text.size() : 0;
        }
        // Alt+key comes as ESC and then the character. '[', 'O' and the string openers were taken
        // above and do not get here.
        const std::uint8_t second = byteAt(text, 1);
        if (second >= 0x20 && second <= 0x7E) {
            keys.push_back(characterKey(second, kAlt));
            return 2;
        }
        // Uses the ESC alone, so that ESC ESC [ A gives Esc and then Up.
        keys.push_back(escKey());
        return 1;
    }
    if (first == 0) return 1;
    if (first == kCtrlC) {
        keys.push_back(KeyEvent{kCtrlC, kScanC, kCtrl});
        return 1;
    }
    if (first < 0x20 || first == 0x7F) {
        keys.push_back(controlKey(first));
        return 1;
    }
    if (first < 0x80) {
        keys.push_back(characterKey(first));
        return 1;
    }
    const Utf8Sequence sequence = decodeUtf8(text);
    switch (sequence.status) {
        case Utf8Sequence::Status::Truncated:
            return 0;  // the rest is still on its way
        case Utf8Sequence::Status::Malformed:
            return sequence.length;  // broken: drop what came so far
        case Utf8Sequence::Status::Complete:
            break;
    }
    // A character code page 437 lacks gives no key, but its bytes are still used up so that
    // decoding moves on.
    if (auto code = unicodeToCp437(sequence.codePoint); code && *code != 0)
        keys.push_back(characterKey(*code));
    return sequence.length;
}

}  // namespace kaleidra
