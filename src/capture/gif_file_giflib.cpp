/*
 * Encodes an animation through giflib, whose output callback appends to whichever string UserData
 * names. Starting a writer puts the header, global table and loop extension into the coder's
 * bytes. Compressing an image points the output at a separate string for that long and then back,
 * and adding a frame writes a control block followed by such a string. Finishing closes the giflib
 * handle and leaves it null, which later calls take as the sign that the writer has ended, while
 * bytes already made can still be taken.
 */
#include <gif_lib.h>

#include <new>
#include <utility>

#include "capture/gif_file.h"

namespace kaleidra {

struct GifWriter::Coder {
    GifFileType* gif = nullptr;
    std::string bytes;

    ~Coder() {
        if (gif == nullptr) return;
        // Closing writes the trailer; unfinished, it goes nowhere.
        std::string discarded;
        gif->UserData = &discarded;
        int error = 0;
        EGifCloseFile(gif, &error);
    }

    // Reads the code giflib keeps in the handle, so the handle must still be open. A failed open
    // or close has none to ask and reports through a local error variable instead.
    Error failure(const char* what) const {
        return Error{std::string("GIF ") + what + ": " + GifErrorString(gif->Error)};
    }
};

namespace {

// giflib's output callback: the bytes go to whichever string UserData names,
// so one encoder can compress an image aside and write the file proper.
int appendOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    // giflib is C code, so running out of memory must come back as a short count, not as an
    // exception thrown through its frames.
    try {
        static_cast<std::string*>(gif->UserData)
            ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return 0;  // giflib reports a failed write
    }
    return length;
}

// A colour table as giflib takes it (of a checked size); nullptr if memory
// ran out.
ColorMapObject* colourMap(const std::vector<Rgb>& colours) {
    std::vector<GifColorType> entries;
    entries.reserve(colours.size());
    for (const Rgb& c : colours) entries.push_back({c.r, c.g, c.b});
    // giflib copies the entries, so the vector may go; the caller owns the map and has to free it.
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

}  // namespace

Result<GifWriter> GifWriter::start(int width, int height, const std::vector<Rgb>& globalColours) {
    if (Status valid = checkGifCanvas(width, height, globalColours); !valid) return valid.error();
    ColorMapObject* global = colourMap(globalColours);
    if (global == nullptr) return Error{"out of memory"};
    auto coder = std::make_unique<Coder>();
    int error = 0;
    // UserData holds the address of the coder's string. The coder lives on the heap, so that
    // address stays good when the GifWriter is moved.
    coder->gif = EGifOpen(&coder->bytes, appendOutput, &error);
    if (coder->gif == nullptr) {
        GifFreeMapObject(global);
        return Error{GifErrorString(error)};
    }
    GifFileType* gif = coder->gif;
    // The version goes out with the screen descriptor, so it must be set before that call.
    EGifSetGifVersion(gif, true);
    const bool described = EGifPutScreenDesc(gif, width, height, 8, 0, global) != GIF_ERROR;
    GifFreeMapObject(global);
    if (!described) return coder->failure("screen");
    // Loop forever: the application extension that browsers read for it.
    static const unsigned char kLoopForever[] = {1, 0, 0};
    // The extension is an 11-byte application name, then a 3-byte block: the 1 marks the loop
    // setting, and the two zeros are a 16-bit count of 0, meaning without end.
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        return coder->failure("loop");
    }
    return GifWriter(std::move(coder));
}

GifWriter::GifWriter(std::unique_ptr<Coder> coder) : coder_(std::move(coder)) {}
GifWriter::GifWriter(GifWriter&& other) noexcept = default;
GifWriter::~GifWriter() = default;

Result<std::string> GifWriter::compress(const GifImage& image) {
    if (!coder_ || coder_->gif == nullptr) return Error{"GIF writer finished"};
    if (Status valid = checkGifImage(image); !valid) return valid.error();
    GifFileType* gif = coder_->gif;
    const bool ownColours = !image.colours.empty();
    ColorMapObject* table = ownColours ? colourMap(image.colours) : nullptr;
    if (ownColours && table == nullptr) return Error{"out of memory"};

    // giflib drops the last image's own colour table, unfreed, when the
    // next has none; it is freed here instead.
    if (!ownColours && gif->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    std::string compressed;
    gif->UserData = &compressed;
    bool ok = EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false,
                               table) != GIF_ERROR;
    // giflib made its own copy for the image, so this one is freed whether or not the call
    // succeeded.
    if (table != nullptr) GifFreeMapObject(table);
    // giflib masks each line in place, so it gets a copy.
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
    // Row y starts at index y * width: with a width of 5, row 2 starts at index 10. The first
    // failure ends the loop.
    for (int y = 0; ok && y < image.height; ++y) {
        const std::uint8_t* source =
            image.indices.data() + static_cast<std::size_t>(y) * image.width;
        line.assign(source, source + image.width);
        ok = EGifPutLine(gif, line.data(), image.width) != GIF_ERROR;
    }
    // Put back before the error check, so that after a failure, too, the output no longer points
    // at the local string.
    gif->UserData = &coder_->bytes;
    if (!ok) return coder_->failure("image");
    return compressed;
}

Status GifWriter::addFrame(const std::string& compressed, int delayCs, int transparentIndex) {
    if (!coder_ || coder_->gif == nullptr) return Error{"GIF writer finished"};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    // giflib's own value for no transparent colour is also -1, so it passes through unchanged.
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(coder_->gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                         extension) == GIF_ERROR) {
        return coder_->failure("frame");
    }
    // A control block applies to the image after it, so the two must stay next to each other.
    coder_->bytes += compressed;
    return done();
}

Status GifWriter::finish() {
    if (!coder_ || coder_->gif == nullptr) return Error{"GIF writer finished"};
    int error = 0;
    // The handle is nulled as it is closed, so the destructor won't close it again. The trailer
    // lands in the coder's bytes and still has to be taken.
    const int closed = EGifCloseFile(std::exchange(coder_->gif, nullptr), &error);
    if (closed == GIF_ERROR) return Error{std::string("GIF trailer: ") + GifErrorString(error)};
    return done();
}

std::string GifWriter::takeBytes() {
    return coder_ ? std::exchange(coder_->bytes, {}) : std::string();
}
std::size_t GifWriter::pendingBytes() const { return coder_ ? coder_->bytes.size() : 0; }

}  // namespace kaleidra
