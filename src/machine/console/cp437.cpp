#include "machine/console/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace kaleidra {

namespace {

// Code 0 stays U+0000; 1-31 and 127 are the glyphs the PC shows for them.
constexpr std::array<char32_t, 256> kCp437 = [] {
    std::array<char32_t, 256> table{};
    constexpr char32_t kLow[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    constexpr char32_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    for (int code = 0; code < 32; ++code) table[code] = kLow[code];
    for (int code = 32; code < 127; ++code) table[code] = static_cast<char32_t>(code);
    table[127] = 0x2302;
    for (int code = 128; code < 256; ++code) table[code] = kHigh[code - 128];
    return table;
}();

struct Alias {
    char32_t codePoint;
    std::uint8_t code;
};

// Look-alikes that text from elsewhere tends to use for the same glyphs.
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for sharp s
    {0x03BC, 0xE6},  // Greek mu for micro sign
    {0x2126, 0xEA},  // ohm sign for omega
    {0x2211, 0xE4},  // n-ary sum for sigma
    {0x2208, 0xEE},  // element of for epsilon
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set, drawn as phi
};

// Every code point beyond ASCII that shows as a code, sorted for a binary
// search; where two codes show the same one, the first listed wins: 128-255,
// then 1-31 and 127, then the look-alikes.
constexpr std::size_t kNonAscii = 128 + 31 + 1 + std::size(kAliases);
constexpr std::array<Alias, kNonAscii> kFromUnicode = [] {
    std::array<Alias, kNonAscii> entries{};
    std::size_t n = 0;
    for (int code = 128; code < 256; ++code)
        entries[n++] = {kCp437[code], static_cast<std::uint8_t>(code)};
    for (int code = 1; code < 32; ++code)
        entries[n++] = {kCp437[code], static_cast<std::uint8_t>(code)};
    entries[n++] = {kCp437[127], 127};
    for (const Alias& alias : kAliases) entries[n++] = alias;
    // An insertion sort: stable, and allowed at compile time.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = i; j > 0 && entries[j - 1].codePoint > entries[j].codePoint; --j)
            std::swap(entries[j - 1], entries[j]);
    }
    return entries;
}();

}  // namespace

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

char32_t cp437ToUnicode(std::uint8_t code) { return kCp437[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
    const auto found = std::lower_bound(
        kFromUnicode.begin(), kFromUnicode.end(), codePoint,
        [](const Alias& entry, char32_t wanted) { return entry.codePoint < wanted; });
    if (found == kFromUnicode.end() || found->codePoint != codePoint) return std::nullopt;
    return found->code;
}

std::string cp437ToUtf8(std::uint8_t code) {
    if (code == 0) return " ";
    std::string out;
    appendUtf8(out, kCp437[code]);
    return out;
}

}  // namespace kaleidra
