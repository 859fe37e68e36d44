#pragma once
// A looping GIF89a animation, coded by this program's own LZW coder
// (gif_encoding.h). Images are compressed on their own first, so that a
// frame's delay can be set once the next frame is known.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

namespace gif {
class LzwCoder;
}

// One image of the animation: a rectangle of the canvas in colour indices.
struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The local colour table, 2, 4, 8, ... or 256 entries; none: the global one.
    std::vector<Rgb> colours;
    std::vector<std::uint8_t> indices;  // width * height, row by row
};

class GifWriter {
public:
    // Starts an animation on a canvas of width x height that loops forever,
    // with a global colour table of 2, 4, 8, ... or 256 entries.
    static Result<GifWriter> start(int width, int height, const std::vector<Rgb>& globalColours);

    GifWriter(GifWriter&& other) noexcept;  // the moved-from writer takes nothing
    GifWriter& operator=(GifWriter&& other) = delete;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter();

    // The image's descriptor, colour table and compressed pixels; nothing is
    // added to the file.
    Result<std::string> compress(const GifImage& image);
    // The same for an image given a row at a time: `shape` without indices,
    // `row(y)` the width indices of row y, asked for in order.
    using Rows = std::function<const std::uint8_t*(int y)>;
    Result<std::string> compress(const GifImage& shape, const Rows& row);
    // The same for an image all of one index.
    Result<std::string> compressPlain(const GifImage& shape, std::uint8_t index);

    // Adds a compressed image, drawn over what is there and shown for
    // `delayCs` hundredths of a second; `transparentIndex` (or -1) shows
    // what was there before.
    Status addFrame(const std::string& compressed, int delayCs, int transparentIndex);

    // Ends the file. The writer takes nothing after it.
    Status finish();

    // The bytes of the file made since the last call, in order.
    std::string takeBytes();
    std::size_t pendingBytes() const;

private:
    struct Coder;  // the encoder's state and the bytes not yet taken
    explicit GifWriter(std::unique_ptr<Coder> coder);
    // The descriptor, then the pixels `code` gives the coder, once the
    // writer can take an image and `valid` holds.
    Result<std::string> compressCoded(const GifImage& shape, const Status& valid,
                                      const std::function<void(gif::LzwCoder&)>& code);

    std::unique_ptr<Coder> coder_;
};

// The checks every encoder makes of what it is given.
bool isGifTableSize(std::size_t size);
Status checkGifCanvas(int width, int height, const std::vector<Rgb>& globalColours);
Status checkGifImage(const GifImage& image);
// The same of an image's place and table, whatever its indices.
Status checkGifImageShape(const GifImage& image);

}  // namespace kaleidra
