#pragma once
// Decimal text to double, read as std::from_chars reads it. Some standard
// libraries (the browser build's among them) lack the floating-point
// overloads; which reading a build gets is chosen here, once.

#include <charconv>

namespace kaleidra {

// std::from_chars for doubles: the fixed or general decimal formats, with the
// same matches, end pointers and errors.
std::from_chars_result decimalFromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general);

// The portable reading: the grammar matched here, the value from strtod.
// Used where the library has no overload; tested against it where it has.
std::from_chars_result portableDecimalFromChars(const char* first, const char* last, double& value,
                                                std::chars_format format);

}  // namespace kaleidra
