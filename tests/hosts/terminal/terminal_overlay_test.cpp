// Text printed in a graphics mode, laid over the terminal's picture: where
// it lands at pictures smaller and larger than the text grid, what it covers,
// and what is left to the picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/text_overlay.h"
#include "hosts/terminal/text_screen.h"
#include "support/harness.h"

namespace kaleidra {
namespace {

// The overlay as text: one line per row it touches, "row column: text"
// with blanks as '_'.
std::string describe(const std::vector<PlacedCell>& overlay) {
    std::string text;
    int row = -1, next = -1;
    for (const PlacedCell& cell : overlay) {
        if (cell.row != row || cell.column != next) {
            if (!text.empty()) text += '\n';
            text += std::to_string(cell.row) + " " + std::to_string(cell.column) + ": ";
        }
        text += cell.cell.glyph == U' ' ? '_' : static_cast<char>(cell.cell.glyph);
        row = cell.row;
        next = cell.column + 1;
    }
    return text;
}

struct OverlayCase {
    const char* name;
    Placement place;
    int rows, columns;
    const char* expected;
};

TEST(TerminalOverlay, PromptLandsWhereItStandsInThePicture) {
    // Effect 21's prompt: 15 characters at the top left of a 40-column mode.
    const testing::RunResult run = testing::runHeadless({"{idle}21{Enter}{idle}{shot p}{Esc}"});
    const testing::FrameCopy& prompt = run.capture("p");
    ASSERT_EQ(prompt.rowText(1).substr(0, 15), "Size in pixels:");
    const OverlayCase cases[] = {
        // 80x25 in symbols: 67 columns for 40, the text whole from column 6
        // and blanks to where its pixels end.
        {"smaller", {0, 6, 25, 67}, 25, 80, "0 6: Size_in_pixels:___________"},
        // 200x60: 160 columns and 60 rows; the text on the middle one of the
        // three rows its pixels fall on, the others blanked under them.
        {"larger",
         {0, 20, 60, 160},
         60,
         200,
         "0 20: ____________________________________________________________\n"
         "1 20: Size_in_pixels:_____________________________________________\n"
         "2 20: ____________________________________________________________"},
        // A picture at the right edge: the text moves left to stay whole.
        {"at the edge", {0, 70, 25, 10}, 25, 80, "0 65: Size_in_pixels:"},
    };
    for (const OverlayCase& c : cases) {
        EXPECT_EQ(describe(textOverlay(prompt.view(), c.place, c.rows, c.columns, true)),
                  c.expected)
            << c.name;
    }
    const std::vector<PlacedCell> overlay =
        textOverlay(prompt.view(), {0, 6, 25, 67}, 25, 80, true);
    ASSERT_FALSE(overlay.empty());
    EXPECT_EQ(overlay[0].cell.foreground, prompt.palette[15]);
    EXPECT_EQ(overlay[0].cell.background, prompt.palette[0]);
}

TEST(TerminalOverlay, TextDrawnOverIsLeftToThePicture) {
    testing::RunResult run = testing::runHeadless({"{idle}21{Enter}{idle}{shot p}{Esc}"});
    testing::FrameCopy prompt = run.capture("p");
    // A line through the first character, in another colour.
    for (int y = 0; y < 8; ++y) prompt.pixels[static_cast<std::size_t>(y) * prompt.width + 3] = 4;
    EXPECT_EQ(describe(textOverlay(prompt.view(), {0, 6, 25, 67}, 25, 80, true)),
              "0 7: ize_in_pixels:___________");
    // A clear screen leaves nothing.
    testing::FrameCopy cleared = prompt;
    for (TextCell& cell : cleared.cells) cell = TextCell{' ', 0};
    EXPECT_TRUE(textOverlay(cleared.view(), {0, 6, 25, 67}, 25, 80, true).empty());
}

TEST(TerminalOverlay, TextModeHasNone) {
    const testing::RunResult run = testing::runHeadless({"{idle}{shot menu}{Esc}"});
    EXPECT_TRUE(textOverlay(run.capture("menu").view(), {0, 0, 25, 80}, 25, 80, true).empty());
}

TEST(TerminalAscii, EveryCodeHasAPrintableStandIn) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = terminalGlyph(static_cast<std::uint8_t>(code), false);
        EXPECT_TRUE(glyph >= 0x20 && glyph < 0x7F) << code;
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(glyph, static_cast<char32_t>(code)) << code;
        }
    }
    const struct {
        std::uint8_t code;
        char32_t glyph;
    } lines[] = {{0xB3, U'|'}, {0xBA, U'|'}, {0xC4, U'-'}, {0xCD, U'='}, {0xC9, U'+'},
                 {0xDB, U'#'}, {0xB0, U'.'}, {0x82, U'e'}, {0xE1, U'B'}, {0x00, U' '}};
    for (const auto& line : lines) EXPECT_EQ(terminalGlyph(line.code, false), line.glyph);
    EXPECT_EQ(terminalGlyph(0xB3, true), U'\u2502');
}

}  // namespace
}  // namespace kaleidra
