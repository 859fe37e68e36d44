/*
 * Decodes UTF-8 one sequence at a time and, on top of that, escapes text for messages.
 * printableText calls decodeUtf8 on the front of what is left and drops the bytes it has dealt
 * with, until none remain. No state is kept between calls.
 */
#include "base/utf8.h"

#include <cassert>
#include <cstdio>

namespace kaleidra {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence decodeUtf8(std::string_view bytes) {
    using Status = Utf8Sequence::Status;
    assert(!bytes.empty() && "decodeUtf8 needs at least the lead byte");
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {Status::Complete, lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The least code point that needs this many bytes: C0 80 decodes to 0, below 0x80, and so is
    // rejected as overlong.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return {Status::Malformed, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Status::Truncated, 0, i};
        // The breaking byte is not counted, as it may begin the next sequence: E2 41 gives length
        // 1, leaving the 41.
        if (!isContinuation(byte(i))) return {Status::Malformed, 0, i};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {Status::Malformed, 0, length};
    }
    return {Status::Complete, codePoint, length};
}

std::string printableText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Sequence sequence = decodeUtf8(bytes);
        const bool control = sequence.codePoint < 0x20 || sequence.codePoint == 0x7F ||
                             (sequence.codePoint >= 0x80 && sequence.codePoint < 0xA0);
        // Bad input advances one byte whatever length was reported, so a cut-off E2 82 becomes
        // \xE2\x82 over two rounds. A control character is escaped whole: U+0085 gives \xC2\x85.
        const std::size_t length =
            sequence.status == Utf8Sequence::Status::Complete ? sequence.length : 1;
        if (sequence.status == Utf8Sequence::Status::Complete && !control) {
            text.append(bytes.substr(0, length));
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<unsigned char>(bytes[i]));
                text += escaped;
            }
        }
        bytes.remove_prefix(length);
    }
    return text;
}

}  // namespace kaleidra
