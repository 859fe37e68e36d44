/*
 * Checks how a terminal's answers and environment strings decide what the front end may draw with.
 * Raw reply bytes are parsed into flags and a cell size, a pixel method is chosen from such flags
 * and an optional override, and the colour depth comes from a string alone.
 */
#include <gtest/gtest.h>

#include "hosts/terminal/capabilities.h"

namespace kaleidra {
namespace {

struct ReplyCase {
    const char* name;
    std::string bytes;
    bool complete;
    bool kitty;
    bool sixel;
    // The reply gives height before width, so "6;20;10t" means 10 wide and 20 high; 0 by 0 stands
    // for no size reported.
    int cellWidth;
    int cellHeight;
};

TEST(TerminalCapabilities, ParsesQueryReplies) {
    // Only the attributes reply, ending in c, completes the set. A 4 means sixel in a later
    // position, not as the first parameter, which is the class.
    const ReplyCase cases[] = {
        {"nothing yet", "", false, false, false, 0, 0},
        {"plain attributes", "\x1b[?1;2c", true, false, false, 0, 0},
        {"sixel attribute", "\x1b[?62;4;22c", true, false, true, 0, 0},
        {"class 4 is not sixel", "\x1b[?4;6c", true, false, false, 0, 0},
        {"kitty ok", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, true, false, 0, 0},
        {"kitty refuses", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", true, false, false, 0, 0},
        {"cell size", "\x1b[6;20;10t\x1b[?1;2c", true, false, false, 10, 20},
        {"keys around replies", "ab\x1b[?64;4c\r", true, false, true, 0, 0},
        {"cell size before attributes", "\x1b[6;16;8t", false, false, false, 8, 16},
    };
    for (const ReplyCase& c : cases) {
        const QueryReplies replies = parseQueryReplies(c.bytes);
        EXPECT_EQ(replies.complete, c.complete) << c.name;
        EXPECT_EQ(replies.kitty, c.kitty) << c.name;
        EXPECT_EQ(replies.sixel, c.sixel) << c.name;
        EXPECT_EQ(replies.cell.width, c.cellWidth) << c.name;
        EXPECT_EQ(replies.cell.height, c.cellHeight) << c.name;
    }
}

TEST(TerminalCapabilities, PrefersKittyThenSixelUnlessTold) {
    QueryReplies both;
    both.kitty = both.sixel = true;
    QueryReplies sixel;
    sixel.sixel = true;
    EXPECT_EQ(choosePixelMethod(both, nullptr), PixelMethod::Kitty);
    // An empty override counts as none, like a null one.
    EXPECT_EQ(choosePixelMethod(sixel, ""), PixelMethod::Sixel);
    EXPECT_EQ(choosePixelMethod(QueryReplies{}, nullptr), PixelMethod::Symbols);
    EXPECT_EQ(choosePixelMethod(both, "symbols"), PixelMethod::Symbols);
    // A named method wins even when the replies do not offer it.
    EXPECT_EQ(choosePixelMethod(QueryReplies{}, "sixel"), PixelMethod::Sixel);
}

TEST(TerminalCapabilities, TrueColourOnlyWhenColortermSaysSo) {
    EXPECT_EQ(colourDepthFrom("truecolor"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFrom("24bit"), ColourDepth::TrueColour);
    EXPECT_EQ(colourDepthFrom("yes"), ColourDepth::Standard16);
    EXPECT_EQ(colourDepthFrom(nullptr), ColourDepth::Standard16);
}

}  // namespace
}  // namespace kaleidra
