/*
 * Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 text. The
 * first test covers all 256 codes in both directions, the second pins chosen codes to their
 * expected glyphs, and the third covers characters that convert only by likeness or not at all.
 */
#include "machine/console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kaleidra {
namespace {

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const char32_t codePoint = cp437ToUnicode(static_cast<std::uint8_t>(code));
        // Two codes sharing a code point could not both convert back, so each insertion must be
        // new.
        EXPECT_TRUE(seen.insert(codePoint).second) << "code " << code << " shares its code point";
        EXPECT_EQ(unicodeToCp437(codePoint), std::optional<std::uint8_t>(code)) << "code " << code;
    }
}

TEST(Cp437, KnownCodesMapToTheirGlyphs) {
    struct Case {
        std::uint8_t code;
        char32_t codePoint;
        const char* utf8;
    };
    // Code 0 keeps code point 0 but is shown as a space in UTF-8.
    const Case cases[] = {
        {0x00, 0x0000, " "},      {0x01, 0x263A, "\u263A"}, {0x10, 0x25BA, "\u25BA"},
        {0x41, 0x0041, "A"},      {0x7F, 0x2302, "\u2302"}, {0x80, 0x00C7, "\u00C7"},
        {0xB3, 0x2502, "\u2502"}, {0xC4, 0x2500, "\u2500"}, {0xDB, 0x2588, "\u2588"},
        {0xE1, 0x00DF, "\u00DF"}, {0xFE, 0x25A0, "\u25A0"}, {0xFF, 0x00A0, "\u00A0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.codePoint) << int{c.code};
        EXPECT_EQ(cp437ToUtf8(c.code), c.utf8) << int{c.code};
    }
}

TEST(Cp437, LookAlikesAndControlCodesMapBack) {
    // This mapping goes one way: beta gives 0xE1, while 0xE1 gives sharp s.
    EXPECT_EQ(unicodeToCp437(U'\u03B2'), std::optional<std::uint8_t>(0xE1));  // beta as sharp s
    EXPECT_EQ(unicodeToCp437(U'\u00B7'), std::optional<std::uint8_t>(0xFA));
    EXPECT_EQ(unicodeToCp437(U'\u2219'), std::optional<std::uint8_t>(0xF9));
    EXPECT_EQ(unicodeToCp437(U'\n'), std::optional<std::uint8_t>(0x0A));  // ASCII is itself
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);                   // euro sign
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
}

}  // namespace
}  // namespace kaleidra
