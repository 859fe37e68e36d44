#pragma once
// What a host needs to show the emulated screen: a read-only view of the
// display's state at one moment. Hosts turn it into pixels; nothing here knows
// about any host.

#include <array>
#include <cstdint>

namespace kaleidra {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// One character cell. In text mode `attribute` is foreground & 15, background
// in bits 4-6 and blink in bit 7; in graphics modes it is the colour the
// character was printed in (0 where nothing was printed).
struct TextCell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 0;
    bool operator==(const TextCell&) const = default;
};

// The parts of a text-mode attribute.
constexpr int textForeground(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int textBackground(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool textBlinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }
// The line-drawing codes reach into a text cell's ninth dot column, so that
// their lines join.
constexpr bool textReachesNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }
// The text cursor underlines the last two of a 16-line cell's scan lines.
constexpr int kTextCursorFirstLine = 14;

struct Frame {
    int mode = 0;
    bool isText = true;

    // Graphics modes: the attribute of every pixel, row by row, and the colour
    // each attribute shows in (8-bit, already scaled from the 6-bit DAC).
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
    std::array<Rgb, 256> palette{};

    // The character grid of every mode. In text mode it is all there is to
    // draw; `palette` then holds the 16 text colours.
    int textRows = 0;
    int textColumns = 0;
    const TextCell* cells = nullptr;
    bool cursorVisible = false;
    int cursorRow = 0;     // 0-based
    int cursorColumn = 0;  // 0-based

    // Bumped on every change, so a host can skip presenting an unchanged frame.
    std::uint64_t version = 0;

    const TextCell& cell(int row, int column) const { return cells[row * textColumns + column]; }
    std::uint8_t pixel(int x, int y) const { return pixels[y * width + x]; }
};

}  // namespace kaleidra
