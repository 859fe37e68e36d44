#pragma once
// Successive screens as GIF frames that store only what changed: the
// rectangle around the changed pixels, in a colour table of just the colours
// it needs, with the unchanged pixels inside it made transparent when that
// compresses better. Every screen is scaled to the canvas by nearest pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/gif_file.h"
#include "machine/frame.h"
#include "machine/result.h"

namespace kaleidra {

// A frame of the animation, compressed and ready to be added.
struct GifDelta {
    std::string compressed;
    int transparentIndex = -1;
};

class GifDeltaCoder {
public:
    GifDeltaCoder(int canvasWidth, int canvasHeight);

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
    struct Stored {
        GifImage image;
        int transparentIndex = -1;
        long unchanged = 0;  // pixels of the rectangle that look as before
    };
    // The canvas pixels the native rectangle covers, as an image; with
    // `transparent`, the unchanged ones are the transparent index.
    Stored image(const Rectangle& changed, bool transparent) const;

    int canvasWidth_;
    int canvasHeight_;
    Picture picture_;
    // What the animation shows after the last frame, at its native size.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    std::vector<std::uint32_t> shown_;
    // The native pixel under each canvas column and row.
    int mappedWidth_ = 0;
    int mappedHeight_ = 0;
    std::vector<int> sourceColumn_;
    std::vector<int> sourceRow_;
};

}  // namespace kaleidra
