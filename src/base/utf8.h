#pragma once
// The one UTF-8 decoder: key scripts, the window's text input, the
// terminal's bytes and the font converter all read UTF-8 through it. It is
// strict: overlong forms, surrogates and code points beyond U+10FFFF are
// malformed.

#include <cstddef>
#include <string>
#include <string_view>

namespace kaleidra {

struct Utf8Sequence {
    enum class Status {
        Complete,   // `codePoint`, `length` bytes long
        Truncated,  // a valid beginning that the bytes end too soon to finish
        Malformed,  // not UTF-8: skip `length` bytes (the lead, or up to the break)
    };
    Status status;
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// The sequence at the front of `bytes`, which must not be empty.
Utf8Sequence decodeUtf8(std::string_view bytes);

// Outside text (an option's value, a file name, a script's fault) as it may
// appear in a message on a terminal: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 become \xNN, so none reaches the terminal raw.
std::string printableText(std::string_view bytes);

}  // namespace kaleidra
