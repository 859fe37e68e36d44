#pragma once
// Number conversion of the console: the value of the number a text begins
// with, and whether a whole entry is a number.

#include <optional>
#include <string_view>

namespace kaleidra {

// Skips leading blanks, tabs and line feeds, then reads an optional sign,
// digits, an optional decimal point with digits and an optional exponent
// (E or D). Gives 0 when the text begins with no number; never fails.
// Values beyond double range come back as infinities.
double parseNumber(std::string_view text);

// The value of an entry that is a number and nothing else (blanks around it
// allowed; an empty entry counts as 0), or nothing.
std::optional<double> parseWholeNumber(std::string_view text);

}  // namespace kaleidra
