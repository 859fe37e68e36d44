#pragma once
// Successive screens as GIF frames that store only what changed: the
// rectangle around the changed pixels, in the animation's global colours or
// a table of just the colours it needs, with pixels that look as before made
// transparent or not: the first way that applies, compressed once. Every
// screen is scaled to the canvas by nearest pixels.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "capture/gif_file.h"
#include "capture/text_indices.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// A frame of the animation, compressed and ready to be added.
struct GifDelta {
    // Shared: a blink turn keeps its frame to add it again.
    std::shared_ptr<const std::string> compressed;
    int transparentIndex = -1;
};

// The animation's global colours: the first screen's palette up to the
// highest index it uses (the 16 text colours for text), as a GIF table.
std::vector<Rgb> gifGlobalColours(const Frame& first);

class GifDeltaCoder {
public:
    GifDeltaCoder(int canvasWidth, int canvasHeight, std::vector<Rgb> globalColours);
    GifDeltaCoder(const GifDeltaCoder&) = delete;
    GifDeltaCoder& operator=(const GifDeltaCoder&) = delete;

    // The screen as `frame` shows it, blinking text and the cursor lit or
    // not, as an image over the one before; nothing if it looks the same.
    Result<std::optional<GifDelta>> next(const Frame& frame, bool blinkLit, GifWriter& writer);

private:
    // A screen at its native size, given a row of canonical colour indices
    // at a time: each index stands for the first index of its colour, so two
    // screens in one palette look the same where their indices are equal.
    // Text is kept as its cells and drawn a scan line at a time, so a
    // recording holds no picture of it.
    struct Screen {
        bool isText = true;
        int width = 0;
        int height = 0;
        std::array<Rgb, 256> palette{};
        std::array<std::uint8_t, 256> canonical{};
        bool canonicalIsIdentity = true;
        // Text: its cells, the blink phase and the cursor.
        std::vector<TextCell> cells;
        int textColumns = 0;
        bool lit = true;
        bool cursorShown = false;
        int cursorRow = 0;
        int cursorColumn = 0;
        // Graphics: its indices as the display has them.
        std::vector<std::uint8_t> pixels;
        // Text all of one colour index (a cleared screen), or -1: its rows
        // are one line of it, drawn once.
        int plainIndex = -1;
        // The text row drawn last, whose lines row() gives.
        mutable std::vector<std::uint8_t> drawnRow;
        mutable int drawnTextRow = -1;

        // Row y, in `scratch` (width bytes) or in the screen itself.
        const std::uint8_t* row(int y, std::uint8_t* scratch) const;
        TextLines textLines() const;
        std::array<std::uint8_t, 16> textIndexOf() const;
        // Whether text row `textRow` of the two is drawn the same.
        bool sameTextRow(const Screen& other, int textRow) const;
    };
    struct Rectangle {
        int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
        bool empty() const { return right <= left || bottom <= top; }
    };

    void takeScreen(const Frame& frame, bool blinkLit);
    // Compares the screen with the one shown: the rectangle around the
    // changes, which rows changed, the indices of the changed pixels and
    // whether any pixel in the rectangle looks as before.
    void compare();
    // The stretches of text row `textRow` whose cells may be drawn
    // differently in the two screens, into spans_.
    void differingCells(int textRow);
    void mapToCanvas(int width, int height);
    // A way to store an image: in the global colours or its own, and with
    // or without transparency.
    struct Way {
        bool global;
        bool transparent;
    };
    struct Stored {
        GifImage shape;  // without indices: they are made a row at a time
        int transparentIndex = -1;
        bool possible = true;  // the colours fit, and an index is free for transparency
        bool transparent = false;
        std::array<std::uint8_t, 256> entryOf{};
        bool entriesAreIndices = true;  // each index is its own entry
    };
    // The canvas pixels the changed rectangle covers, stored that way.
    const Stored& image(Way way);
    // The indices in the changed rectangle.
    const std::array<bool, 256>& rectangleIndices();
    // Canvas row y of the image, made from the native rows.
    const std::uint8_t* canvasRow(int y);
    void makeNativeRow(int nativeY);
    Result<std::optional<GifDelta>> compress(GifWriter& writer);

    // A screen by its display version and, for text, its blink phase: the
    // same key is the same picture (version 0: not known).
    struct Key {
        std::uint64_t version = 0;
        bool lit = true;
        bool operator==(const Key&) const = default;
    };
    // A text screen's way from one phase to the other, kept because a
    // screen that waits blinks back and forth between the same two.
    struct Turn {
        Key from, to;
        GifDelta delta;
        Screen screen;  // the screen it leaves
    };

    int canvasWidth_;
    int canvasHeight_;
    std::vector<Rgb> global_;
    Screen current_;
    // What the animation shows after the last frame.
    Screen shown_;
    bool anyShown_ = false;
    std::optional<Key> shownKey_;
    std::vector<Turn> turns_;  // the last two

    // What compare() found.
    bool sameSize_ = false;
    bool samePalette_ = false;
    // A canonical index of the shown screen as the current one's, 256 if
    // the current palette lacks its colour.
    std::array<std::uint16_t, 256> shownAsCurrent_{};
    Rectangle changed_;
    std::vector<bool> rowChanged_;
    std::vector<std::pair<int, int>> spans_;  // [from, to) pixel columns
    std::array<bool, 256> changedIndices_{};
    bool anyUnchanged_ = false;
    std::array<bool, 256> rectangleIndices_{};
    bool rectangleIndicesKnown_ = false;

    Stored stored_;
    std::vector<std::uint8_t> nowRow_, beforeRow_, nativeRow_, canvasRow_;
    int canvasRowMade_ = -1;
    // The native pixel under each canvas column and row.
    int mappedWidth_ = 0;
    int mappedHeight_ = 0;
    std::vector<int> sourceColumn_;
    std::vector<int> sourceRow_;
};

}  // namespace kaleidra
