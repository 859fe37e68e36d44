#include "hosts/terminal/capabilities.h"

#include <cstring>
#include <vector>

namespace kaleidra {

namespace {

constexpr std::string_view kKittyQueryId = "\x1b_Gi=31;";

std::vector<int> numbersOf(std::string_view text) {
    std::vector<int> numbers{0};
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

}  // namespace

ColourDepth colourDepthFrom(const char* colorTerm) {
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
        return ColourDepth::TrueColour;
    }
    return ColourDepth::Standard16;
}

std::string capabilityQuery() {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
           "\x1b[16t"
           "\x1b[c";
}

QueryReplies parseQueryReplies(std::string_view bytes) {
    QueryReplies replies;
    if (const auto kitty = bytes.find(kKittyQueryId); kitty != std::string_view::npos) {
        replies.kitty = bytes.substr(kitty + kKittyQueryId.size()).starts_with("OK");
    }
    for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
         start = bytes.find("\x1b[", start + 2)) {
        std::size_t end = start + 2;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
               static_cast<unsigned char>(bytes[end]) <= 0x3F) {
            ++end;
        }
        if (end >= bytes.size()) break;
        const std::string_view parameters = bytes.substr(start + 2, end - start - 2);
        if (bytes[end] == 'c' && parameters.starts_with('?')) {
            replies.complete = true;
            const std::vector<int> numbers = numbersOf(parameters.substr(1));
            // Attribute 4 is sixel graphics; the first number is the class.
            for (std::size_t i = 1; i < numbers.size(); ++i) replies.sixel |= numbers[i] == 4;
        } else if (bytes[end] == 't') {
            const std::vector<int> numbers = numbersOf(parameters);
            if (numbers.size() == 3 && numbers[0] == 6 && numbers[1] > 0 && numbers[2] > 0) {
                replies.cell = CellPixels{numbers[2], numbers[1]};
            }
        }
    }
    return replies;
}

PixelMethod choosePixelMethod(const QueryReplies& replies, const char* choice) {
    const std::string_view wanted = choice != nullptr ? choice : "";
    if (wanted == "symbols") return PixelMethod::Symbols;
    if (wanted == "sixel") return PixelMethod::Sixel;
    if (wanted == "kitty") return PixelMethod::Kitty;
    if (replies.kitty) return PixelMethod::Kitty;
    if (replies.sixel) return PixelMethod::Sixel;
    return PixelMethod::Symbols;
}

}  // namespace kaleidra
