/*
 * Works out what the terminal can show by composing questions for it and reading its answers. The
 * bytes from capabilityQuery are meant for the terminal, and what comes back goes through
 * parseQueryReplies as one buffer. The resulting QueryReplies then join the environment's values,
 * passed in as strings that may be null, in the choice of colour depth and pixel method. The
 * parser keeps nothing between calls, so a buffer that has grown can be parsed again from its
 * start until the replies are complete.
 */
#include "hosts/terminal/capabilities.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <vector>

#include "hosts/terminal/escape_sequences.h"

namespace kaleidra {

namespace {

constexpr std::string_view kKittyQueryId = escapeBytes(Escape::KittyReply);
constexpr std::string_view kPaletteReply = escapeBytes(Escape::PaletteReply);
constexpr std::string_view kStatusReply = escapeBytes(Escape::StatusReply);
constexpr std::string_view kControlSequence = escapeBytes(Escape::ControlSequenceStart);

// The numbers of a parameter string, `;` and `:` alike separating them;
// empty fields (the colour space that `48:2::r:g:b` leaves out) are skipped.
std::vector<int> numbersOf(std::string_view text) {
    std::vector<int> numbers;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) numbers.push_back(0);
            inNumber = true;
            // Digits are dropped once the number has reached 100000, so a long run of them cannot
            // overflow the int: the largest value kept is 999999.
            if (numbers.back() < 100000) numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            inNumber = false;
        }
    }
    return numbers;
}

// The reply to DECRQSS for SGR names the background the query set.
bool keptTrueColour(std::string_view parameters) {
    const std::vector<int> numbers = numbersOf(parameters);
    const std::vector<int> wanted = {48, 2, 1, 2, 3};
    // The five may stand anywhere in the list: `0;48:2::1:2:3` gives 0, 48, 2, 1, 2, 3 and matches
    // at i = 1. Adding on the left keeps the bound right for short lists, where an unsigned
    // subtraction would wrap.
    for (std::size_t i = 0; i + wanted.size() <= numbers.size(); ++i) {
        if (std::equal(wanted.begin(), wanted.end(), numbers.begin() + i)) return true;
    }
    return false;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string capabilityQuery(bool askKitty) {
    std::string query(askKitty ? escapeBytes(Escape::KittyQuery) : "");
    for (const Escape part : {Escape::PaletteQuery, Escape::TrueColourQuery, Escape::CellSizeQuery,
                              Escape::DeviceAttributesQuery}) {
        query += escapeBytes(part);
    }
    return query;
}

bool insideMultiplexer(const char* term, const char* tmux) {
    const std::string_view name = term != nullptr ? term : "";
    // An empty TMUX counts as unset; the prefixes also take in names such as screen-256color.
    return (tmux != nullptr && *tmux != '\0') || name.starts_with("screen") ||
           name.starts_with("tmux");
}

QueryReplies parseQueryReplies(std::string_view bytes) {
    QueryReplies replies;
    if (const auto kitty = bytes.find(kKittyQueryId); kitty != std::string_view::npos) {
        // The id alone is no yes: without OK straight after it, kitty stays false.
        replies.kitty = bytes.substr(kitty + kKittyQueryId.size()).starts_with("OK");
    }
    replies.palette256 = bytes.find(kPaletteReply) != std::string_view::npos;
    if (const auto status = bytes.find(kStatusReply); status != std::string_view::npos) {
        const std::string_view rest = bytes.substr(status + kStatusReply.size());
        // The parameters end at the next escape byte; when none has come, find gives npos and
        // substr takes all the rest.
        replies.trueColour = keptTrueColour(rest.substr(0, rest.find('\x1b')));
    }
    for (std::size_t start = bytes.find(kControlSequence); start != std::string_view::npos;
         start = bytes.find(kControlSequence, start + kControlSequence.size())) {
        std::size_t end = start + kControlSequence.size();
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
               static_cast<unsigned char>(bytes[end]) <= 0x3F) {
            ++end;
        }
        // A sequence cut off by the end of the buffer is not read, so half a device attributes
        // reply does not set complete.
        if (end >= bytes.size()) break;
        const std::size_t first = start + kControlSequence.size();
        const std::string_view parameters = bytes.substr(first, end - first);
        if (bytes[end] == 'c' && parameters.starts_with('?')) {
            replies.complete = true;
            // `?62;4;6c` gives 62, 4, 6: the 62 is passed over and the 4 sets sixel.
            const std::vector<int> numbers = numbersOf(parameters.substr(1));
            // Attribute 4 is sixel graphics; the first number is the class.
            for (std::size_t i = 1; i < numbers.size(); ++i) replies.sixel |= numbers[i] == 4;
        } else if (bytes[end] == 't') {
            // Height comes before width: `6;16;8t` is a cell 8 wide and 16 high. A zero in either
            // leaves the size unknown.
            const std::vector<int> numbers = numbersOf(parameters);
            if (numbers.size() == 3 && numbers[0] == 6 && numbers[1] > 0 && numbers[2] > 0) {
                replies.cell = CellPixels{numbers[2], numbers[1]};
            }
        }
    }
    return replies;
}

ColourDepth chooseColourDepth(const char* term, const char* colorTerm,
                              const QueryReplies& replies) {
    const std::string_view colours = colorTerm != nullptr ? colorTerm : "";
    if (colours == "truecolor" || colours == "24bit" || replies.trueColour) {
        return ColourDepth::TrueColour;
    }
    if ((term != nullptr && endsWith(term, "256color")) || replies.palette256) {
        return ColourDepth::Palette256;
    }
    return ColourDepth::Standard16;
}

PixelMethod choosePixelMethod(const QueryReplies& replies, const char* choice) {
    const std::string_view wanted = choice != nullptr ? choice : "";
    // A named choice wins even over replies that lack it; other text, "auto" included, falls
    // through to the replies, kitty before sixel.
    if (wanted == "symbols") return PixelMethod::Symbols;
    if (wanted == "sixel") return PixelMethod::Sixel;
    if (wanted == "kitty") return PixelMethod::Kitty;
    if (replies.kitty) return PixelMethod::Kitty;
    if (replies.sixel) return PixelMethod::Sixel;
    return PixelMethod::Symbols;
}

std::optional<std::string> unusableTerminal(const char* term) {
    if (term != nullptr && std::strcmp(term, "dumb") == 0) {
        return "this terminal (TERM=dumb) cannot move the cursor or show colours";
    }
    return std::nullopt;
}

bool localeIsUtf8() {
    // The user's locale read without making it the program's: number
    // formatting elsewhere stays in the C locale.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // A locale the system does not have counts as not UTF-8.
    if (user == static_cast<locale_t>(nullptr)) return false;
    const char* codeset = nl_langinfo_l(CODESET, user);
    // The codeset's name belongs to the locale object, so it is compared before that is freed.
    const bool utf8 = codeset != nullptr &&
                      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(user);
    return utf8;
}

}  // namespace kaleidra
