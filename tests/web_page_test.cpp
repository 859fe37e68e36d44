// The web page's plain parts: the browser's key names in console keys, and
// the canvas's bytes against the RGB rendering every capture uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "capture/png_file.h"
#include "hosts/web/core/browser_keys.h"
#include "hosts/web/core/canvas_pixels.h"
#include "render/frame_image.h"
#include "render/screen_text.h"

namespace kaleidra {
namespace {

struct BrowserKeyCase {
    const char* name;
    std::string key;
    std::uint8_t modifiers;
    // nullopt where the name must give no console key.
    std::optional<KeyEvent> expected;
};

TEST(WebKeys, TranslatesBrowserKeyNamesIntoConsoleKeys) {
    // Every state at once, to show that Esc passes the modifiers through unchanged instead of
    // filtering them.
    const std::uint8_t allStates = kShift | kCtrl | kAlt | kNumLock | kCapsLock;
    // Printable names are UTF-8 and come out as CP437 codes, so "é" becomes 0x82, while "\xC3" is
    // a lead byte with its continuation missing. The function keys' scan codes run on from F1,
    // which puts F10 at kF1 + 9.
    const BrowserKeyCase cases[] = {
        {"a letter", "a", 0, characterKey('a')},
        {"a shifted letter keeps Shift", "A", kShift, characterKey('A', kShift)},
        {"a digit", "7", kNumLock, characterKey('7', kNumLock)},
        {"a space", " ", 0, characterKey(' ')},
        {"UTF-8 mapped to CP437", "é", 0, characterKey(0x82)},
        {"a line-drawing character", "▒", 0, characterKey(0xB1)},
        {"a character CP437 lacks", "€", 0, std::nullopt},
        {"two characters are no key", "ab", 0, std::nullopt},
        {"a malformed name", "\xC3", 0, std::nullopt},
        {"a control character", "\x01", 0, std::nullopt},
        {"Enter", "Enter", 0, enterKey()},
        {"Backspace", "Backspace", 0, backspaceKey()},
        {"Tab", "Tab", kShift, tabKey(kShift)},
        {"Esc", "Escape", 0, escKey()},
        {"Esc keeps every state for the trap", "Escape", allStates, escKey(allStates)},
        {"Up", "ArrowUp", 0, extendedKey(scan::kUp)},
        {"Down", "ArrowDown", 0, extendedKey(scan::kDown)},
        {"Left", "ArrowLeft", 0, extendedKey(scan::kLeft)},
        {"Right", "ArrowRight", kCtrl, extendedKey(scan::kRight, kCtrl)},
        {"Home", "Home", 0, extendedKey(scan::kHome)},
        {"End", "End", 0, extendedKey(scan::kEnd)},
        {"Del", "Delete", 0, extendedKey(scan::kDel)},
        {"Page Up", "PageUp", 0, extendedKey(73)},
        {"F1", "F1", 0, extendedKey(scan::kF1)},
        {"F10", "F10", 0, extendedKey(scan::kF1 + 9)},
        {"F11 stays with the browser", "F11", 0, std::nullopt},
        {"F12 stays with the browser", "F12", 0, std::nullopt},
        {"a shift key alone", "Shift", kShift, std::nullopt},
        {"a dead key", "Dead", 0, std::nullopt},
        {"a touch keyboard's unknown key", "Unidentified", 0, std::nullopt},
        {"nothing", "", 0, std::nullopt},
    };
    for (const BrowserKeyCase& c : cases) {
        EXPECT_EQ(translateBrowserKey(c.key, c.modifiers), c.expected) << c.name;
    }
}

TEST(WebKeys, TheNamesThePageKeepsFromTheBrowserAreTheOnesTranslated) {
    // Guards the list and the translation against drifting apart: a listed name that gave no key
    // would be kept from the browser for nothing.
    for (const std::string_view name : translatedKeyNames()) {
        EXPECT_TRUE(translateBrowserKey(name, 0).has_value()) << name;
        EXPECT_GT(name.size(), 1u) << "single characters need no list";
    }
    // The total is pinned, so adding or dropping a named key means changing it here as well.
    EXPECT_EQ(translatedKeyNames().size(), 24u);
}

// The frame points into the caller's `indices`, which must outlive it and must not be resized
// while it is in use. The low byte of each random number gives indices over the whole 0 to 255
// range, so the full palette can be reached.
Frame randomGraphicsFrame(std::mt19937& random, std::vector<std::uint8_t>& indices) {
    Frame frame;
    frame.isText = false;
    frame.width = 37;
    frame.height = 5;
    indices.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (auto& index : indices) index = static_cast<std::uint8_t>(random());
    frame.pixels = indices.data();
    for (auto& colour : frame.palette) {
        colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                  static_cast<std::uint8_t>(random())};
    }
    return frame;
}

// The canvas's bytes against the renderer's words, drawn afresh.
void expectSameAsRendering(const CanvasPicture& picture, const Frame& frame, bool blinkVisible,
                           bool showCursor, const char* what) {
    Image image;
    renderFrame(frame, image, blinkVisible, showCursor);
    // A failed ASSERT leaves only this helper, not the test that called it. The size checks come
    // first so that the loop below cannot index past either buffer.
    ASSERT_EQ(picture.width, image.width) << what;
    ASSERT_EQ(picture.height, image.height) << what;
    ASSERT_EQ(picture.rgba.size(), image.pixels.size() * 4) << what;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb c = rgbOf(image.pixels[i]);
        const std::uint8_t* p = &picture.rgba[4 * i];
        // Widened to int so that a failure prints numbers, not characters. The fourth byte is
        // alpha, which must be opaque throughout.
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                  (std::vector<int>{c.r, c.g, c.b, 255}))
            << what << ", pixel " << i;
    }
}

TEST(WebCanvas, GraphicsFramesGiveTheRenderingsColoursInCanvasByteOrder) {
    // A fixed seed gives the same frame on each run, so a failing pixel can be found again.
    const unsigned seed = 11;
    std::mt19937 random(seed);
    std::vector<std::uint8_t> indices;
    const Frame frame = randomGraphicsFrame(random, indices);
    CanvasPicture picture;
    drawCanvasPicture(frame, true, true, picture);
    expectSameAsRendering(picture, frame, true, true, "graphics");
}

TEST(WebCanvas, TextFramesFollowTheBlinkPhaseAndTheCursor) {
    std::vector<TextCell> cells(2 * 3, TextCell{'A', 0x1E});
    // Index 4 is row 1, column 1 of the three-column screen, next to the cursor's cell at column
    // 2, so blink and cursor show in different places.
    cells[4] = {'B', 0x8F};  // blinking
    Frame frame;
    frame.isText = true;
    frame.textRows = 2;
    frame.textColumns = 3;
    frame.cells = cells.data();
    frame.cursorVisible = true;
    frame.cursorRow = 1;
    frame.cursorColumn = 2;
    for (int i = 0; i < 16; ++i) {
        // Each entry differs in all three channels, such as 16, 254, 1 for entry 1, so swapped
        // channels or a wrong index show up.
        frame.palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i),
                            static_cast<std::uint8_t>(i)};
    }
    // The storage is reused from one picture to the next, whatever its size.
    CanvasPicture picture;
    // One picture goes through all four combinations, so anything left over from the previous
    // phase or cursor would fail the comparison.
    for (const bool lit : {true, false}) {
        for (const bool cursor : {true, false}) {
            drawCanvasPicture(frame, lit, cursor, picture);
            expectSameAsRendering(picture, frame, lit, cursor,
                                  lit ? (cursor ? "lit with cursor" : "lit") : "dark");
        }
    }
}

TEST(WebCanvas, OnlyTheAreasGivenAreConvertedAndSent) {
    std::vector<TextCell> cells(25 * 80, TextCell{' ', 0x07});
    Frame frame;
    frame.isText = true;
    frame.textRows = 25;
    frame.textColumns = 80;
    frame.cells = cells.data();
    // Only red varies between the colours, which is why comparing the red byte alone is enough
    // further down: attribute 0x07 draws with 112 and 0x0F with 240.
    for (int i = 0; i < 16; ++i) frame.palette[i] = {static_cast<std::uint8_t>(i * 16), 0, 0};
    CanvasPicture picture;
    // The area asked for is one cell, yet the answer covers all 80 x 9 by 25 x 16 pixels, since
    // the empty picture has nothing to keep.
    EXPECT_EQ(drawCanvasPicture(frame, true, false, {{0, 0, 9, 16}}, picture),
              (std::vector<PixelArea>{{0, 0, 720, 400}}))
        << "the first picture is sent whole";
    const std::vector<std::uint8_t> before = picture.rgba;
    // Two cells change; only the first one's area is asked for (and one
    // reaching past the picture is cut to it).
    cells[2 * 80 + 3] = {'A', 0x0F};
    cells[20 * 80 + 70] = {'B', 0x0F};
    // The cell at row 2, column 3 in pixels: 3 x 9 = 27 across and 2 x 16 = 32 down.
    const PixelArea first{27, 32, 9, 16};
    // The second area keeps 720 - 715 = 5 columns and 400 - 390 = 10 rows. It does not touch the
    // changed 'B' cell, which starts at 630, 320.
    EXPECT_EQ(drawCanvasPicture(frame, true, false, {first, {715, 390, 20, 20}}, picture),
              (std::vector<PixelArea>{first, {715, 390, 5, 10}}));
    Image now;
    renderFrame(frame, now, true, false);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 720; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 720 + x) * 4;
            const bool asked = x >= first.x && x < first.x + first.width && y >= first.y &&
                               y < first.y + first.height;
            // Outside the first area the old bytes must remain, even at the 'B' cell, where a
            // fresh rendering would differ. The clipped second area needs no case of its own, as
            // its cell did not change.
            const std::uint8_t expected = asked ? rgbOf(now.at(x, y)).r : before[at];
            ASSERT_EQ(picture.rgba[at], expected) << x << ", " << y;
        }
    }
    // Another size is sent whole.
    frame.textColumns = 40;
    // Forty columns of 9 pixels make the picture 360 wide, and the new size overrides the single
    // area asked for.
    EXPECT_EQ(drawCanvasPicture(frame, true, false, {first}, picture),
              (std::vector<PixelArea>{{0, 0, 360, 400}}));
}

TEST(WebCanvas, ScreenshotsCarryTheNativeScreenshotsPixelAspect) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{
             {320, 200}, {640, 200}, {640, 350}, {640, 480}, {720, 400}}) {
        const PngDensity ours = screenshotDensity(width, height);
        const PixelDensity native = displayAspectDensity(width, height);
        // Both numbers must agree, not just their ratio.
        EXPECT_EQ(ours.x, native.x) << width << "x" << height;
        EXPECT_EQ(ours.y, native.y) << width << "x" << height;
    }
}

// A frame of `rows` lines of text (cells of attribute `attribute`).
struct TextScreen {
    std::vector<TextCell> cells;
    // Points into `cells` above, so tests may edit cells in place, but a copied TextScreen would
    // still refer to the original's storage.
    Frame frame;

    TextScreen(const std::vector<std::string>& rows, int columns, bool text,
               std::uint8_t attribute) {
        // Cells that no text reaches keep attribute 0, which sets them apart from printed ones.
        cells.assign(rows.size() * columns, TextCell{' ', 0});
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // No row may be longer than `columns`: the excess would land in the next row, or past
            // the end for the last one.
            for (std::size_t column = 0; column < rows[row].size(); ++column) {
                cells[row * columns + column] = {static_cast<std::uint8_t>(rows[row][column]),
                                                 attribute};
            }
        }
        frame.isText = text;
        frame.textRows = static_cast<int>(rows.size());
        frame.textColumns = columns;
        frame.cells = cells.data();
    }
};

TEST(WebScreenText, RowsAreUtf8LinesWithoutTrailingBlanks) {
    // Leading blanks stay and trailing ones go. The CP437 codes 0xB3 and 0x01 come out as a
    // line-drawing bar and a smiling face, so even control codes have a glyph.
    TextScreen screen({"  12) Galaxy   ", "", "\xB3\x01x"}, 20, true, 0x07);
    screen.cells[1 * 20 + 5] = {0, 0x07};  // code 0 is a blank
    EXPECT_EQ(screenLines(screen.frame),
              (std::vector<std::string>{"  12) Galaxy", "", "\u2502\u263Ax"}));
    // In graphics modes only what was printed counts.
    TextScreen graphics({"DONE", "ab"}, 10, false, 0x0F);
    // Index 10 is the first cell of the second row. With attribute 0 its 'a' counts as not printed
    // and reads as a blank, which keeps 'b' in its column.
    graphics.cells[10] = {'a', 0};
    EXPECT_EQ(screenLines(graphics.frame), (std::vector<std::string>{"DONE", " b"}));
}

TEST(WebScreenText, TheChosenMenuItemIsFoundByItsNumber) {
    const std::vector<std::string> menu = {
        "K A L E I D R A  V1.00 - MAIN MENU",
        "01) Spiral                             T\u250218) Checkerboard",
        "12) Galaxy                             T\u250221) Explosion (Boom ball type)",
        "Enter number of effect(00 to quit):12",
    };
    // The item ends before the padding and the T that precede the column bar.
    EXPECT_EQ(chosenMenuItem(menu, "12"), "12) Galaxy");
    EXPECT_EQ(chosenMenuItem(menu, "21"), "21) Explosion (Boom ball type)");
    // Numbers are compared by value: "1" finds "01)" and is not taken for the start of "12)".
    EXPECT_EQ(chosenMenuItem(menu, "1"), "01) Spiral");
    EXPECT_EQ(chosenMenuItem(menu, "5"), "");
    EXPECT_EQ(chosenMenuItem(menu, ""), "");
    EXPECT_EQ(chosenMenuItem(menu, "x"), "");
}

TEST(WebScreenText, AGraphicsScreenIsReadAsTheEntryChosenAndTheTextPrinted) {
    // One reading follows all the screens below, so their order matters: the menu's answer has to
    // be seen before the graphics prompt.
    ScreenReading reading;
    // The literal is split after \xB3 because a hex escape takes in every hex digit that follows,
    // and would swallow the 21.
    TextScreen menu({"12) Galaxy             T\xB3"
                     "21) Explosion",
                     "", "Enter number:21"},
                    60, true, 0x07);
    EXPECT_TRUE(reading.follow(menu.frame));
    // The empty middle row counts as a line.
    EXPECT_EQ(reading.lines().size(), 3u);
    EXPECT_FALSE(reading.follow(menu.frame)) << "the same text again is no change";
    // The screen cleared on the way keeps the menu's answer.
    TextScreen cleared({"", "", ""}, 60, true, 0x07);
    // Clearing is a change of text, so it is reported, though the answer 21 is remembered behind
    // it.
    EXPECT_TRUE(reading.follow(cleared.frame));
    TextScreen prompt({"Size in pixels:", "", ""}, 40, false, 0x0F);
    EXPECT_TRUE(reading.follow(prompt.frame));
    // The remembered entry comes first, without its number prompt, then the printed text; the two
    // blank rows add nothing.
    EXPECT_EQ(reading.lines(), (std::vector<std::string>{"21) Explosion", "Size in pixels:"}));
}

}  // namespace
}  // namespace kaleidra
