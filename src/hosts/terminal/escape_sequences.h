#pragma once
// Every escape sequence the terminal front end writes, and the openings of
// the replies it reads, in one table: a sequence's name and its bytes, each
// '%' in them standing for one argument (a number, or text already made of
// numbers and separators).

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#define KALEIDRA_TERMINAL_SEQUENCES(X)                                                \
    /* The screen and its modes */                                                    \
    X(EnterAlternateScreen, "\x1b[?1049h")                                            \
    X(LeaveAlternateScreen, "\x1b[?1049l")                                            \
    X(HideCursor, "\x1b[?25l")                                                        \
    X(ShowCursor, "\x1b[?25h")                                                        \
    X(ClearScreen, "\x1b[2J")                                                         \
    X(MouseReportsOff, "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l")                \
    X(BeginUpdate, "\x1b[?2026h") /* the terminal shows the update whole */           \
    X(EndUpdate, "\x1b[?2026l")                                                       \
    X(StringTerminator, "\x1b\\")                                                     \
    X(CursorTo, "\x1b[%;%H") /* row, column, counted from 1 */                        \
    /* Colours: one SGR of parameters made of the parts below */                      \
    X(ResetAttributes, "\x1b[0m")                                                     \
    X(GraphicRendition, "\x1b[%m")                                                    \
    X(ForegroundRgb, "38;2;%;%;%")                                                    \
    X(BackgroundRgb, "48;2;%;%;%")                                                    \
    X(ForegroundIndexed, "38;5;%")                                                    \
    X(BackgroundIndexed, "48;5;%")                                                    \
    /* Sixel images: 1:1 pixels, unpainted ones left as they are */                   \
    X(SixelStart, "\x1bP0;1;0q\"1;1;%;%") /* width, height */                         \
    X(SixelColour, "#%;2;%;%;%")          /* register, r, g, b in percent */          \
    X(SixelEnd, "\x1b\\")                                                             \
    /* Kitty images */                                                                \
    X(KittyChunk, "\x1b_G%;%\x1b\\") /* control data, base64 payload */               \
    /* first chunk: width, height, columns, rows, z-index, more chunks (0/1) */       \
    X(KittyImageControl, "a=T,f=24,o=z,s=%,v=%,c=%,r=%,z=%,C=1,q=2,m=%")              \
    X(KittyMoreControl, "m=%")                                                        \
    X(KittyDeleteImages, "\x1b_Ga=d,d=A\x1b\\")                                       \
    /* Queries, and how their replies begin */                                        \
    X(KittyQuery, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\")                       \
    X(KittyReply, "\x1b_Gi=31;")                                                      \
    X(PaletteQuery, "\x1b]4;255;?\x1b\\")                                             \
    X(PaletteReply, "\x1b]4;255;")                                                    \
    X(TrueColourQuery, "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m") /* set, ask, reset */ \
    X(StatusReply, "\x1bP1$r")                                                        \
    X(CellSizeQuery, "\x1b[16t")                                                      \
    X(DeviceAttributesQuery, "\x1b[c")                                                \
    X(ControlSequenceStart, "\x1b[")

namespace kaleidra {

enum class Escape {
#define KALEIDRA_ESCAPE_NAME(name, bytes) name,
    KALEIDRA_TERMINAL_SEQUENCES(KALEIDRA_ESCAPE_NAME)
#undef KALEIDRA_ESCAPE_NAME
};

// The sequence's bytes as the table holds them, '%' included.
constexpr std::string_view escapeBytes(Escape escape) {
    constexpr std::string_view kBytes[] = {
#define KALEIDRA_ESCAPE_BYTES(name, bytes) bytes,
        KALEIDRA_TERMINAL_SEQUENCES(KALEIDRA_ESCAPE_BYTES)
#undef KALEIDRA_ESCAPE_BYTES
    };
    return kBytes[static_cast<std::size_t>(escape)];
}

// One argument of a sequence: a number or text.
class EscapeArgument {
public:
    EscapeArgument(int number) : number_(number), isNumber_(true) {}
    EscapeArgument(std::string_view text) : text_(text) {}
    EscapeArgument(const std::string& text) : text_(text) {}
    void appendTo(std::string& out) const;

private:
    std::string_view text_;
    int number_ = 0;
    bool isNumber_ = false;
};

// Appends the sequence with its '%'s replaced by `arguments` in order.
void appendEscape(std::string& out, Escape escape,
                  std::initializer_list<EscapeArgument> arguments = {});
std::string escape(Escape escape, std::initializer_list<EscapeArgument> arguments = {});

}  // namespace kaleidra
