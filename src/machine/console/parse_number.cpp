/*
 * Scans a number by hand into a plain spelling and leaves the conversion to decimalFromChars. Both
 * public functions skip leading white space and share scanNumber; parseNumber ignores whatever
 * follows the number, while parseWholeNumber uses the reported end to reject it.
 */
#include "machine/console/parse_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/decimal.h"

namespace kaleidra {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Scanned {
    double value = 0;
    std::size_t end = 0;  // one past the number; 0 when there was none
};

Scanned scanNumber(std::string_view text, std::size_t i) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string clean;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) clean += text[i++], ++digits;
    if (i < text.size() && text[i] == '.') {
        clean += text[i++];
        while (i < text.size() && isDigit(text[i])) clean += text[i++], ++digits;
    }
    // A lone sign or point has no digits, so the end stays 0, which parseWholeNumber takes as no
    // number.
    if (digits == 0) return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        // The exponent is read ahead with `j` and accepted only if it has a digit. `2E+` therefore
        // gives 2 and ends before the E, while `1D3` is rewritten as `1e3` and gives 1000.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) exponent += text[j++];
            clean += exponent;
            i = j;
        }
    }
    double value = 0;
    const auto [ptr, error] = decimalFromChars(clean.data(), clean.data() + clean.size(), value);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: tell overflow from underflow by
        // the magnitude the digits and exponent imply.
        const double rough = std::strtod(clean.c_str(), nullptr);
        // strtod gives a huge value on overflow and a tiny one on underflow, so comparing with 1
        // tells them apart: 1e999 becomes infinity, 1e-999 becomes 0.
        value = std::fabs(rough) >= 1 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return {negative ? -value : value, i};
}

std::size_t skipLeading(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    return i;
}

}  // namespace

double parseNumber(std::string_view text) { return scanNumber(text, skipLeading(text)).value; }

std::optional<double> parseWholeNumber(std::string_view text) {
    const std::size_t start = skipLeading(text);
    if (start == text.size()) return 0.0;
    const Scanned number = scanNumber(text, start);
    if (number.end == 0) return std::nullopt;
    // The end is an index into the whole text, not an offset from `start`.
    for (std::size_t i = number.end; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') return std::nullopt;
    }
    return number.value;
}

}  // namespace kaleidra
