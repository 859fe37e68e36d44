/*
 * Checks how a terminal's answers to queries become decisions about drawing. Raw bytes go through
 * parseQueryReplies into a QueryReplies, and choosePixelMethod and chooseColourDepth weigh its
 * flags against strings that may be null. The parser is tested on literal replies, while the
 * choosers get a QueryReplies filled in by hand, so an error in parsing does not show up as an
 * error in choosing.
 */
#include <gtest/gtest.h>

#include "hosts/terminal/capabilities.h"

namespace kaleidra {
namespace {

// The expected flags are those of a single parse of bytes. A cell size of 0 by 0 means that no
// size was reported.
struct ReplyCase {
    const char* name;
    std::string bytes;
    bool complete;
    bool kitty;
    bool sixel;
    bool palette256;
    bool trueColour;
    int cellWidth;
    int cellHeight;
};

TEST(TerminalCapabilities, ParsesQueryReplies) {
    // The cases set complete exactly where a device attributes reply (ESC [ ? ... c) is present,
    // so a cell size alone leaves it false. The first number of that reply is the terminal's
    // class, not a feature: "?62;4;22c" has sixel, "?4;6c" has not. The size reply gives height
    // before width, so "6;20;10t" is 10 wide and 20 high.
    const ReplyCase cases[] = {
        {"nothing yet", "", false, false, false, false, false, 0, 0},
        {"plain attributes", "\x1b[?1;2c", true, false, false, false, false, 0, 0},
        {"sixel attribute", "\x1b[?62;4;22c", true, false, true, false, false, 0, 0},
        {"class 4 is not sixel", "\x1b[?4;6c", true, false, false, false, false, 0, 0},
        {"kitty ok", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, true, false, false, false, 0, 0},
        {"kitty refuses", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", true, false, false, false, false,
         0, 0},
        {"cell size", "\x1b[6;20;10t\x1b[?1;2c", true, false, false, false, false, 10, 20},
        {"keys around replies", "ab\x1b[?64;4c\r", true, false, true, false, false, 0, 0},
        {"cell size before attributes", "\x1b[6;16;8t", false, false, false, false, false, 8, 16},
        {"colour 255 told", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?1;2c", true, false, false,
         true, false, 0, 0},
        // The SGR state as xterm reports it (colons, the colour space left
        // out) and with semicolons; a terminal without 24-bit colour drops
        // the background or reports the nearest of its own.
        {"24-bit kept, colons", "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?1;2c", true, false, false, false,
         true, 0, 0},
        {"24-bit kept, semicolons", "\x1bP1$r48;2;1;2;3m\x1b\\\x1b[?1;2c", true, false, false,
         false, true, 0, 0},
        {"24-bit dropped", "\x1bP1$r0m\x1b\\\x1b[?1;2c", true, false, false, false, false, 0, 0},
        {"24-bit made 256", "\x1bP1$r0;48;5;16m\x1b\\\x1b[?1;2c", true, false, false, false, false,
         0, 0},
        {"status refused", "\x1bP0$r\x1b\\\x1b[?1;2c", true, false, false, false, false, 0, 0},
        {"xterm's whole answer",
         "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?63;1;2;4;6;9;15;"
         "16;22;28c",
         true, false, true, true, true, 0, 0},
    };
    for (const ReplyCase& c : cases) {
        const QueryReplies replies = parseQueryReplies(c.bytes);
        EXPECT_EQ(replies.complete, c.complete) << c.name;
        EXPECT_EQ(replies.kitty, c.kitty) << c.name;
        EXPECT_EQ(replies.sixel, c.sixel) << c.name;
        EXPECT_EQ(replies.palette256, c.palette256) << c.name;
        EXPECT_EQ(replies.trueColour, c.trueColour) << c.name;
        EXPECT_EQ(replies.cell.width, c.cellWidth) << c.name;
        EXPECT_EQ(replies.cell.height, c.cellHeight) << c.name;
    }
}

TEST(TerminalCapabilities, PrefersKittyThenSixelUnlessTold) {
    QueryReplies both;
    both.kitty = both.sixel = true;
    QueryReplies sixel;
    sixel.sixel = true;
    // A null and an empty setting both leave the choice to the replies.
    EXPECT_EQ(choosePixelMethod(both, nullptr), PixelMethod::Kitty);
    EXPECT_EQ(choosePixelMethod(sixel, ""), PixelMethod::Sixel);
    EXPECT_EQ(choosePixelMethod(QueryReplies{}, nullptr), PixelMethod::Symbols);
    // A named method wins over the replies both ways: symbols although kitty answered, and sixel
    // although nothing did.
    EXPECT_EQ(choosePixelMethod(both, "symbols"), PixelMethod::Symbols);
    EXPECT_EQ(choosePixelMethod(QueryReplies{}, "sixel"), PixelMethod::Sixel);
}

struct DepthCase {
    const char* term;
    const char* colorTerm;
    bool palette256;
    bool trueColour;
    ColourDepth expected;
};

TEST(TerminalCapabilities, ColourDepthFromEnvironmentAndReplies) {
    // Either a known colorTerm or the 24-bit reply is enough for TrueColour. Failing both, the
    // palette reply or a term such as "tmux-256color" gives Palette256. The near misses "yes" and
    // "xterm-256colour" must not match.
    const DepthCase cases[] = {
        {"xterm", "truecolor", false, false, ColourDepth::TrueColour},
        {"xterm", "24bit", false, false, ColourDepth::TrueColour},
        {"xterm", nullptr, true, true, ColourDepth::TrueColour},
        {"tmux-256color", nullptr, false, false, ColourDepth::Palette256},
        {"xterm", "yes", true, false, ColourDepth::Palette256},
        {"xterm-256colour", nullptr, false, false, ColourDepth::Standard16},
        {"screen", nullptr, false, false, ColourDepth::Standard16},
        {nullptr, nullptr, false, false, ColourDepth::Standard16},
    };
    for (const DepthCase& c : cases) {
        QueryReplies replies;
        replies.palette256 = c.palette256;
        replies.trueColour = c.trueColour;
        EXPECT_EQ(chooseColourDepth(c.term, c.colorTerm, replies), c.expected)
            << (c.term ? c.term : "(no TERM)") << " " << (c.colorTerm ? c.colorTerm : "-");
    }
}

// A value in the result means refusal. A null name is accepted, just like an ordinary one.
TEST(TerminalCapabilities, DumbTerminalIsRefused) {
    EXPECT_TRUE(unusableTerminal("dumb").has_value());
    EXPECT_FALSE(unusableTerminal("xterm").has_value());
    EXPECT_FALSE(unusableTerminal(nullptr).has_value());
}

}  // namespace
}  // namespace kaleidra
