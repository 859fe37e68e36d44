// The shared UTF-8 decoder: what each kind of sequence decodes to, how many
// bytes a malformed one costs, and when it waits for more.

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kaleidra {
namespace {

using Status = Utf8Sequence::Status;

TEST(Utf8, DecodesStrictly) {
    const struct {
        const char* name;
        std::string bytes;
        Status status;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {"ASCII", "a!", Status::Complete, U'a', 1},
        {"two bytes", "\xC3\xA9", Status::Complete, U'\u00E9', 2},
        {"three bytes", "\xE2\x94\x80x", Status::Complete, U'\u2500', 3},
        {"four bytes", "\xF0\x9F\x98\x80", Status::Complete, U'\U0001F600', 4},
        {"highest", "\xF4\x8F\xBF\xBF", Status::Complete, U'\U0010FFFF', 4},
        {"cut off", "\xE2\x94", Status::Truncated, 0, 2},
        {"lead alone", "\xF0", Status::Truncated, 0, 1},
        {"stray continuation",
         "\x80"
         "a",
         Status::Malformed, 0, 1},
        {"invalid lead", "\xFF", Status::Malformed, 0, 1},
        {"broken after one", "\xE2x", Status::Malformed, 0, 1},
        {"broken after two", "\xE2\x94x", Status::Malformed, 0, 2},
        {"overlong slash", "\xC0\xAF", Status::Malformed, 0, 2},
        {"overlong three", "\xE0\x80\x80", Status::Malformed, 0, 3},
        {"surrogate", "\xED\xA0\x80", Status::Malformed, 0, 3},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Status::Malformed, 0, 4},
    };
    for (const auto& c : cases) {
        const Utf8Sequence sequence = decodeUtf8(c.bytes);
        EXPECT_EQ(sequence.status, c.status) << c.name;
        EXPECT_EQ(sequence.length, c.length) << c.name;
        if (c.status == Status::Complete) {
            EXPECT_EQ(sequence.codePoint, c.codePoint) << c.name;
        }
    }
}

// Text from outside, made safe for a message: printable UTF-8 kept, control
// characters and bytes that are not UTF-8 written as \xNN.
TEST(Utf8, PrintableTextEscapesControlsAndBrokenBytes) {
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain out/a b.png", "plain out/a b.png"},
        {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},
        {"\x1b[2J\x07\n\t\x7f", "\\x1B[2J\\x07\\x0A\\x09\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B"
         "2J"},  // C1 CSI
        {"\xFF\xC0\xAF", "\\xFF\\xC0\\xAF"},
        {"cut \xE2\x94", "cut \\xE2\\x94"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace kaleidra
