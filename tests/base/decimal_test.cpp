/*
 * Checks portableDecimalFromChars against std::from_chars, taking the library's answer as the
 * expected one, so no test spells out a result by hand. Both tests feed text to one helper, which
 * runs the two readers over the same characters and compares error, end offset and value. One test
 * supplies chosen edge cases in three formats, the other seeded random strings in two.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace kaleidra {
namespace {

// The portable reading must agree with the library's wherever the library
// has one: same value bits, same end, same error.
void expectSameReading(const std::string& text, std::chars_format format) {
    // Both start from the same odd value because from_chars leaves its output alone on failure; a
    // portable reader that wrote anything then would differ here.
    double library = -7.0;
    double portable = -7.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const std::from_chars_result expected = std::from_chars(first, last, library, format);
    const std::from_chars_result got = portableDecimalFromChars(first, last, portable, format);
    const auto label = [&] { return "\"" + text + "\" format " + std::to_string(int(format)); };
    EXPECT_EQ(got.ec, expected.ec) << label();
    EXPECT_EQ(got.ptr - first, expected.ptr - first) << label();
    // A NaN may carry different sign or payload bits, so it is only matched as NaN. Other values
    // compare by bytes, which tells -0 from 0 where == would not.
    if (std::isnan(library)) {
        EXPECT_TRUE(std::isnan(portable)) << label();
    } else {
        EXPECT_EQ(std::memcmp(&library, &portable, sizeof library), 0)
            << label() << ": " << portable << " instead of " << library;
    }
}

constexpr std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::fixed,
                                          std::chars_format::scientific};

TEST(DecimalTest, PortableReadingMatchesTheLibraryOnEdgeCases) {
    const char* const cases[] = {
        "0",
        "-0",
        "42",
        "3.25",
        ".5",
        "5.",
        ".",
        "-",
        "+1",
        " 1",
        "1e5",
        "1E-3",
        "1e",
        "1e+",
        "2.5e+3x",
        "1.2.3",
        "12:00",
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2e-310",
        "inf",
        "-Infinity",
        "infinit",
        "nan",
        "NaN(12)",
        "nan(",
        "0x1p3",
        "abc",
        "",
        "00012.50",
        "0.1",
        "1000000",
        "9007199254740993",
        "1e-5d",
        "123456789012345678901234567890",
        "0.000000000000000000000000000001",
    };
    for (const char* text : cases) {
        // The format changes the answer: "1e5" is 100000 in general, but fixed stops at the e with
        // 1, and scientific rejects "42" for lack of an exponent.
        for (const std::chars_format format : kFormats) expectSameReading(text, format);
    }
}

TEST(DecimalTest, PortableReadingMatchesTheLibraryOnRandomDecimals) {
    const unsigned seed = 20260101;
    std::mt19937 random(seed);
    const char alphabet[] = "0123456789.e-+";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 24);
        // The array holds 14 characters plus a terminating null; the - 1 keeps that null from
        // being drawn.
        for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectSameReading(text, std::chars_format::general);
        expectSameReading(text, std::chars_format::fixed);
    }
}

}  // namespace
}  // namespace kaleidra
