// The GIF writer: blocks and LZW coding from gif_encoding.h.

#include <utility>

#include "capture/gif_encoding.h"
#include "capture/gif_file.h"

namespace kaleidra {

struct GifWriter::Coder {
    gif::LzwCoder lzw;
    // Set once in start(), for images that bring no table and so index the global one.
    int globalBits = 0;
    bool finished = false;
    std::string bytes;
};

Result<GifWriter> GifWriter::start(int width, int height, const std::vector<Rgb>& globalColours) {
    if (Status valid = checkGifCanvas(width, height, globalColours); !valid) return valid.error();
    auto coder = std::make_unique<Coder>();
    coder->globalBits = gif::tableBits(globalColours.size());
    // The order is the file's own: header and global table first, then the loop extension, ahead
    // of the frames.
    gif::appendHeader(coder->bytes, width, height, globalColours);
    gif::appendLoopForever(coder->bytes);
    return GifWriter(std::move(coder));
}

GifWriter::GifWriter(std::unique_ptr<Coder> coder) : coder_(std::move(coder)) {}
// Defaulted here, where Coder is a complete type. The move leaves the other writer's pointer null,
// which the methods test for.
GifWriter::GifWriter(GifWriter&& other) noexcept = default;
GifWriter::~GifWriter() = default;

Result<std::string> GifWriter::compress(const GifImage& image) {
    // The check is evaluated before the call, but a finished writer is reported ahead of a bad
    // image.
    return compressCoded(image, checkGifImage(image), [&](gif::LzwCoder& lzw) {
        lzw.add(image.indices.data(), image.indices.size());
    });
}

Result<std::string> GifWriter::compress(const GifImage& shape, const Rows& row) {
    return compressCoded(shape, checkGifImageShape(shape), [&](gif::LzwCoder& lzw) {
        for (int y = 0; y < shape.height; ++y)
            lzw.add(row(y), static_cast<std::size_t>(shape.width));
    });
}

Result<std::string> GifWriter::compressPlain(const GifImage& shape, std::uint8_t index) {
    return compressCoded(shape, checkGifImageShape(shape), [&](gif::LzwCoder& lzw) {
        // Widened before multiplying, since 50000 x 50000 is already more than a 32-bit int holds.
        lzw.addRun(index, static_cast<std::size_t>(shape.width) * shape.height);
    });
}

Result<std::string> GifWriter::compressCoded(const GifImage& shape, const Status& valid,
                                             const std::function<void(gif::LzwCoder&)>& code) {
    if (!coder_ || coder_->finished) return Error{"GIF writer finished"};
    if (!valid) return valid.error();
    std::string compressed;
    // Written ahead of the pixels, which follow the descriptor and its table in the file.
    gif::appendImageDescriptor(compressed, shape.left, shape.top, shape.width, shape.height,
                               shape.colours);
    const int bits =
        shape.colours.empty() ? coder_->globalBits : gif::tableBits(shape.colours.size());
    coder_->lzw.begin(compressed, bits);
    // Runs only once both checks have passed, so a refused image never has its rows asked for.
    code(coder_->lzw);
    coder_->lzw.end();
    return compressed;
}

Status GifWriter::addFrame(const std::string& compressed, int delayCs, int transparentIndex) {
    if (!coder_ || coder_->finished) return Error{"GIF writer finished"};
    // The control block governs the image right after it, so nothing may come between them.
    gif::appendFrameControl(coder_->bytes, delayCs, transparentIndex);
    coder_->bytes += compressed;
    return done();
}

Status GifWriter::finish() {
    if (!coder_ || coder_->finished) return Error{"GIF writer finished"};
    gif::appendTrailer(coder_->bytes);
    // Blocks further images and frames but keeps the bytes, so the trailer can still be taken.
    coder_->finished = true;
    return done();
}

std::string GifWriter::takeBytes() {
    // Leaves an empty string behind, so no byte is handed out twice; a moved-from writer gives an
    // empty string.
    return coder_ ? std::exchange(coder_->bytes, {}) : std::string();
}
std::size_t GifWriter::pendingBytes() const { return coder_ ? coder_->bytes.size() : 0; }

}  // namespace kaleidra
