#pragma once
// Successive screens as GIF frames that store only what changed: the
// rectangle around the changed pixels, in the animation's global colours or
// a table of just the colours it needs, with pixels that look as before made
// transparent or not: the first way that applies, compressed once. Every
// screen is scaled to the canvas by nearest pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/gif_file.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// A frame of the animation, compressed and ready to be added.
struct GifDelta {
    std::string compressed;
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
    // The screen at its native size: a colour index and a colour word
    // (0xAARRGGBB) for every pixel.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> indices;
        std::array<Rgb, 256> palette{};
        std::vector<std::uint32_t> words;
    };
    struct Rectangle {
        int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
        bool empty() const { return right <= left || bottom <= top; }
    };

    void takePicture(const Frame& frame, bool blinkLit);
    Rectangle changedRectangle() const;
    void mapToCanvas(int width, int height);
    // A way to store an image: in the global colours or its own, and with
    // or without transparency.
    struct Way {
        bool global;
        bool transparent;
    };
    struct Stored {
        GifImage image;
        int transparentIndex = -1;
        bool possible = true;  // the colours fit, and an index is free for transparency
    };
    // The canvas pixels the native rectangle covers, as an image stored
    // that way; its buffers are reused from one image to the next.
    const Stored& image(const Rectangle& changed, Way way);
    long unchangedIn(const Rectangle& changed) const;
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
        std::vector<std::uint32_t> words;  // the picture it leaves
    };

    int canvasWidth_;
    int canvasHeight_;
    std::vector<Rgb> global_;
    Picture picture_;
    // What the animation shows after the last frame, at its native size.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    std::vector<std::uint32_t> shownWords_;
    // The words shown: shownWords_, or a kept turn's, which a turn that
    // comes again shows without a copy.
    const std::vector<std::uint32_t>* shown_ = &shownWords_;
    std::optional<Key> shownKey_;
    Stored stored_;
    std::vector<std::uint8_t> nativeRow_;
    std::vector<Turn> turns_;  // the last two
    // The native pixel under each canvas column and row.
    int mappedWidth_ = 0;
    int mappedHeight_ = 0;
    std::vector<int> sourceColumn_;
    std::vector<int> sourceRow_;
};

}  // namespace kaleidra
