#include "capture/gif_file.h"

#include <utility>

#ifdef KALEIDRA_CAPTURE_WITHOUT_GIF

// A build without giflib (the web page's) knows recordings but cannot make
// them: starting one says so.
namespace kaleidra {

Result<GifWriter> GifWriter::start(int, int, const std::vector<Rgb>&) {
    return Error{"this build cannot record: it has no GIF encoder"};
}
GifWriter::GifWriter(void* gif) : gif_(gif) {}
GifWriter::GifWriter(GifWriter&& other) noexcept
    : gif_(std::exchange(other.gif_, nullptr)), bytes_(std::move(other.bytes_)) {}
GifWriter::~GifWriter() = default;
Error GifWriter::failure(const char* what) const { return Error{what}; }
Result<std::string> GifWriter::compress(const GifImage&) { return failure("no GIF encoder"); }
Status GifWriter::addFrame(const std::string&, int, int) { return failure("no GIF encoder"); }
Status GifWriter::finish() { return failure("no GIF encoder"); }
std::string GifWriter::takeBytes() { return std::exchange(bytes_, {}); }

}  // namespace kaleidra

#else

#include <gif_lib.h>

#include <bit>
#include <new>
#include <utility>

namespace kaleidra {

namespace {

GifFileType* gifOf(void* gif) { return static_cast<GifFileType*>(gif); }

// giflib's output callback: the bytes go to whichever string UserData names,
// so one encoder can compress an image aside and write the file proper.
int appendOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    try {
        static_cast<std::string*>(gif->UserData)
            ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return 0;  // giflib reports a failed write
    }
    return length;
}

bool validTableSize(std::size_t size) {
    return size >= 2 && size <= 256 && std::has_single_bit(size);
}

// A colour table as giflib takes it; nullptr if it is not a GIF table's size
// or memory ran out.
ColorMapObject* colourMap(const std::vector<Rgb>& colours) {
    if (!validTableSize(colours.size())) return nullptr;
    std::vector<GifColorType> entries;
    entries.reserve(colours.size());
    for (const Rgb& c : colours) entries.push_back({c.r, c.g, c.b});
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

}  // namespace

Result<GifWriter> GifWriter::start(int width, int height, const std::vector<Rgb>& globalColours) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        return Error{"GIF canvas of " + std::to_string(width) + "x" + std::to_string(height)};
    }
    ColorMapObject* global = colourMap(globalColours);
    if (global == nullptr) return Error{"malformed GIF colour table"};
    int error = 0;
    GifFileType* gif = EGifOpen(nullptr, appendOutput, &error);
    if (gif == nullptr) {
        GifFreeMapObject(global);
        return Error{GifErrorString(error)};
    }
    GifWriter writer(gif);
    gif->UserData = &writer.bytes_;
    EGifSetGifVersion(gif, true);
    const bool described = EGifPutScreenDesc(gif, width, height, 8, 0, global) != GIF_ERROR;
    GifFreeMapObject(global);
    if (!described) return writer.failure("screen");
    // Loop forever: the application extension that browsers read for it.
    static const unsigned char kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        return writer.failure("loop");
    }
    return writer;
}

GifWriter::GifWriter(void* gif) : gif_(gif) {}

GifWriter::GifWriter(GifWriter&& other) noexcept
    : gif_(std::exchange(other.gif_, nullptr)), bytes_(std::move(other.bytes_)) {
    if (gif_ != nullptr) gifOf(gif_)->UserData = &bytes_;
}

GifWriter::~GifWriter() {
    if (gif_ == nullptr) return;
    // Closing writes the trailer; unfinished, it goes nowhere.
    std::string discarded;
    gifOf(gif_)->UserData = &discarded;
    int error = 0;
    EGifCloseFile(gifOf(gif_), &error);
}

Error GifWriter::failure(const char* what) const {
    return Error{std::string("GIF ") + what + ": " + GifErrorString(gifOf(gif_)->Error)};
}

Result<std::string> GifWriter::compress(const GifImage& image) {
    if (gif_ == nullptr) return Error{"GIF writer finished"};
    const bool ownColours = !image.colours.empty();
    if ((ownColours && !validTableSize(image.colours.size())) || image.width <= 0 ||
        image.height <= 0 ||
        image.indices.size() != static_cast<std::size_t>(image.width) * image.height) {
        return Error{"malformed GIF image"};
    }
    GifFileType* gif = gifOf(gif_);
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
    if (table != nullptr) GifFreeMapObject(table);
    // giflib masks each line in place, so it gets a copy.
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        const std::uint8_t* source =
            image.indices.data() + static_cast<std::size_t>(y) * image.width;
        line.assign(source, source + image.width);
        ok = EGifPutLine(gif, line.data(), image.width) != GIF_ERROR;
    }
    gif->UserData = &bytes_;
    if (!ok) return failure("image");
    return compressed;
}

Status GifWriter::addFrame(const std::string& compressed, int delayCs, int transparentIndex) {
    if (gif_ == nullptr) return Error{"GIF writer finished"};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gifOf(gif_), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                         extension) == GIF_ERROR) {
        return failure("frame");
    }
    bytes_ += compressed;
    return done();
}

Status GifWriter::finish() {
    if (gif_ == nullptr) return Error{"GIF writer finished"};
    int error = 0;
    const int closed = EGifCloseFile(gifOf(std::exchange(gif_, nullptr)), &error);
    if (closed == GIF_ERROR) return Error{std::string("GIF trailer: ") + GifErrorString(error)};
    return done();
}

std::string GifWriter::takeBytes() { return std::exchange(bytes_, {}); }

}  // namespace kaleidra

#endif
