#pragma once
// Code page 437, the PC's character set, and its Unicode equivalents.

#include <cstdint>
#include <optional>
#include <string>

namespace kaleidra {

// The Unicode code point of a CP437 code, taking 1-31 and 127 as their
// glyphs (smiley, hearts, arrows, house) and 0 as U+0000.
char32_t cp437ToUnicode(std::uint8_t code);

// The CP437 code that shows `codePoint`, if any. U+0000 maps to 0; ASCII maps
// to itself.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-8 of a CP437 code; code 0 gives a blank, as a text dump shows it.
std::string cp437ToUtf8(std::uint8_t code);

}  // namespace kaleidra
