/*
 * Measures how much of the text is a number with a grammar of its own, then has strtod convert a
 * copy of just that span. The portable reading takes off a minus sign, tries the special names,
 * then plain decimals, and reports failures through the result as std::from_chars does. Which
 * reading callers of decimalFromChars() get is settled at compile time.
 */
#include "base/decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kaleidra {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only `text` is folded to lower case, so `word` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) return false;
    }
    return true;
}

// The length of "inf", "infinity", "nan" or "nan(chars)" at the start, or 0.
std::size_t specialLength(std::string_view text) {
    // The longer word goes first, or "infinity" would match as "inf" and end after 3 characters.
    if (startsWithNoCase(text, "infinity")) return 8;
    if (startsWithNoCase(text, "inf")) return 3;
    if (!startsWithNoCase(text, "nan")) return 0;
    std::size_t i = 3;
    if (i < text.size() && text[i] == '(') {
        std::size_t j = i + 1;
        while (j < text.size() &&
               (isDigit(text[j]) || text[j] == '_' || (text[j] >= 'a' && text[j] <= 'z') ||
                (text[j] >= 'A' && text[j] <= 'Z')))
            ++j;
        // The brackets count only when closed: "nan(12)" gives 7, "nan(1" just 3.
        if (j < text.size() && text[j] == ')') i = j + 1;
    }
    return i;
}

// The length of the decimal number at the start, or 0 when there is none.
std::size_t numberLength(std::string_view text, std::chars_format format) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0) return 0;
    const bool exponentAllowed = (format & std::chars_format::scientific) != std::chars_format{};
    const bool exponentRequired = format == std::chars_format::scientific;
    if (exponentAllowed && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            return j;
        }
    }
    // An exponent without digits is not consumed: "1e+" gives 1 in the general format, but 0 in
    // the scientific one, which demands an exponent.
    return exponentRequired ? 0 : i;
}

}  // namespace

std::from_chars_result portableDecimalFromChars(const char* first, const char* last, double& value,
                                                std::chars_format format) {
    const std::string_view text(first, static_cast<std::size_t>(last - first));
    if (format == std::chars_format::hex) return {first, std::errc::invalid_argument};
    // Only a minus is taken; "+1" fails, as no number starts with the plus.
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::string_view body = text.substr(sign);
    std::size_t length = specialLength(body);
    if (length == 0) length = numberLength(body, format);
    if (length == 0) return {first, std::errc::invalid_argument};
    // strtod reads exactly this span: it stops where the grammar above does.
    const std::string span(text.substr(0, sign + length));
    // strtod does not clear errno, so an old ERANGE could make a plain "0" look out of range.
    errno = 0;
    const double read = std::strtod(span.c_str(), nullptr);
    const char* end = first + span.size();
    // A subnormal result also sets ERANGE, but from_chars reads it.
    if (errno == ERANGE && (read == 0 || std::isinf(read)))
        return {end, std::errc::result_out_of_range};
    // Reached only on success; each error return leaves the caller's value as it was.
    value = read;
    return {end, std::errc{}};
}

std::from_chars_result decimalFromChars(const char* first, const char* last, double& value,
                                        std::chars_format format) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value, format);
#else
    return portableDecimalFromChars(first, last, value, format);
#endif
}

}  // namespace kaleidra
