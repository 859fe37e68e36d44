/*
 * Walks a sequence's bytes once, copying them to the end of the caller's string and putting the
 * next argument in place of each '%'.
 */
#include "hosts/terminal/escape_sequences.h"

#include <charconv>

namespace kaleidra {

void EscapeArgument::appendTo(std::string& out) const {
    if (!isNumber_) {
        out += text_;
        return;
    }
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, number_);
    out.append(digits, written.ptr);
}

void appendEscape(std::string& out, Escape escape,
                  std::initializer_list<EscapeArgument> arguments) {
    const std::string_view bytes = escapeBytes(escape);
    const EscapeArgument* next = arguments.begin();
    for (const char c : bytes) {
        // Once the arguments run out, a further '%' is written as it stands; arguments left over
        // are ignored.
        if (c == '%' && next != arguments.end()) {
            (next++)->appendTo(out);
        } else {
            out += c;
        }
    }
}

std::string escape(Escape escape, std::initializer_list<EscapeArgument> arguments) {
    std::string out;
    appendEscape(out, escape, arguments);
    return out;
}

}  // namespace kaleidra
