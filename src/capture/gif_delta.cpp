#include "capture/gif_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "capture/frame_image.h"

namespace kaleidra {

namespace {

std::uint32_t colourWord(const Rgb& c) {
    return 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The first palette index showing `c`; text uses the first 16.
std::uint8_t indexShowing(const std::array<Rgb, 256>& palette, const Rgb& c) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] == c) return static_cast<std::uint8_t>(i);
    }
    return 0;
}

int ceilDiv(long numerator, long denominator) {
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

// The colours an image uses, each once, by the palette indices that show
// them: two indices of one colour share an entry.
class ColourTable {
public:
    explicit ColourTable(const std::array<Rgb, 256>& palette) : palette_(palette) {
        entryOf_.fill(-1);
    }

    std::uint8_t entry(std::uint8_t index) {
        if (entryOf_[index] < 0) {
            const auto found = std::find(colours_.begin(), colours_.end(), palette_[index]);
            entryOf_[index] = static_cast<std::int16_t>(found - colours_.begin());
            if (found == colours_.end()) colours_.push_back(palette_[index]);
        }
        return static_cast<std::uint8_t>(entryOf_[index]);
    }
    int size() const { return static_cast<int>(colours_.size()); }

    // The table padded to the power of two a GIF needs, with room for
    // `extra` more entries.
    std::vector<Rgb> padded(int extra) const {
        const std::size_t needed = std::max<std::size_t>(2, colours_.size() + extra);
        std::vector<Rgb> table = colours_;
        table.resize(std::bit_ceil(needed));
        return table;
    }

private:
    const std::array<Rgb, 256>& palette_;
    std::array<std::int16_t, 256> entryOf_;
    std::vector<Rgb> colours_;
};

}  // namespace

GifDeltaCoder::GifDeltaCoder(int canvasWidth, int canvasHeight)
    : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight) {}

void GifDeltaCoder::takePicture(const Frame& frame, bool blinkLit) {
    Picture& p = picture_;
    p.palette = frame.palette;
    if (!frame.isText) {
        p.width = frame.width;
        p.height = frame.height;
        const std::size_t count = static_cast<std::size_t>(p.width) * p.height;
        p.indices.assign(frame.pixels, frame.pixels + count);
        p.words.resize(count);
        expandToArgb8888(frame, p.words.data());
        return;
    }
    // Text is drawn by the one text renderer, then read back into the text
    // colours it was drawn in.
    const Image image = renderFrame(frame, blinkLit, blinkLit);
    p.width = image.width;
    p.height = image.height;
    p.indices.resize(image.pixels.size());
    p.words.resize(image.pixels.size());
    Rgb last = image.pixels.empty() ? Rgb{} : image.pixels[0];
    std::uint8_t lastIndex = indexShowing(p.palette, last);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgb& c = image.pixels[i];
        if (!(c == last)) {
            last = c;
            lastIndex = indexShowing(p.palette, c);
        }
        p.indices[i] = lastIndex;
        p.words[i] = colourWord(c);
    }
}

GifDeltaCoder::Rectangle GifDeltaCoder::changedRectangle() const {
    const Picture& p = picture_;
    if (p.width != shownWidth_ || p.height != shownHeight_) return {0, 0, p.width, p.height};
    Rectangle changed{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* now = p.words.data() + static_cast<std::size_t>(y) * p.width;
        const std::uint32_t* before = shown_.data() + static_cast<std::size_t>(y) * p.width;
        if (std::memcmp(now, before, sizeof *now * p.width) == 0) continue;
        int left = 0;
        while (now[left] == before[left]) ++left;
        int right = p.width;
        while (now[right - 1] == before[right - 1]) --right;
        changed.left = std::min(changed.left, left);
        changed.right = std::max(changed.right, right);
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    return changed;
}

void GifDeltaCoder::mapToCanvas(int width, int height) {
    if (width == mappedWidth_ && height == mappedHeight_) return;
    mappedWidth_ = width;
    mappedHeight_ = height;
    sourceColumn_.resize(static_cast<std::size_t>(canvasWidth_));
    for (int x = 0; x < canvasWidth_; ++x)
        sourceColumn_[x] = static_cast<int>(long{x} * width / canvasWidth_);
    sourceRow_.resize(static_cast<std::size_t>(canvasHeight_));
    for (int y = 0; y < canvasHeight_; ++y)
        sourceRow_[y] = static_cast<int>(long{y} * height / canvasHeight_);
}

GifDeltaCoder::Stored GifDeltaCoder::image(const Rectangle& changed, bool transparent) const {
    const Picture& p = picture_;
    const bool sameSize = p.width == shownWidth_ && p.height == shownHeight_;
    // Unchanged pixels are marked with an entry no colour has, then given
    // the transparent index once every colour is counted.
    constexpr std::uint16_t kUnchanged = 256;
    Stored stored;
    ColourTable table(p.palette);
    std::vector<std::uint16_t> entries(static_cast<std::size_t>(changed.right - changed.left) *
                                       (changed.bottom - changed.top));
    std::uint16_t* entry = entries.data();
    for (int y = changed.top; y < changed.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * p.width;
        for (int x = changed.left; x < changed.right; ++x) {
            const bool same = sameSize && p.words[row + x] == shown_[row + x];
            stored.unchanged += same;
            *entry++ = transparent && same ? kUnchanged : table.entry(p.indices[row + x]);
        }
    }
    if (transparent) {
        // With every colour of the table in use there is no index to spare.
        if (table.size() >= 256) return stored;
        stored.transparentIndex = table.size();
        for (std::uint16_t& e : entries) {
            if (e == kUnchanged) e = static_cast<std::uint16_t>(stored.transparentIndex);
        }
    }

    GifImage& image = stored.image;
    image.left = ceilDiv(long{changed.left} * canvasWidth_, p.width);
    image.top = ceilDiv(long{changed.top} * canvasHeight_, p.height);
    image.width = ceilDiv(long{changed.right} * canvasWidth_, p.width) - image.left;
    image.height = ceilDiv(long{changed.bottom} * canvasHeight_, p.height) - image.top;
    image.colours = table.padded(transparent ? 1 : 0);
    image.indices.resize(static_cast<std::size_t>(image.width) * image.height);
    const int rectangleWidth = changed.right - changed.left;
    std::uint8_t* out = image.indices.data();
    for (int y = image.top; y < image.top + image.height; ++y) {
        const std::uint16_t* source =
            entries.data() + static_cast<std::size_t>(sourceRow_[y] - changed.top) * rectangleWidth;
        for (int x = image.left; x < image.left + image.width; ++x) {
            *out++ = static_cast<std::uint8_t>(source[sourceColumn_[x] - changed.left]);
        }
    }
    return stored;
}

Result<std::optional<GifDelta>> GifDeltaCoder::next(const Frame& frame, bool blinkLit,
                                                    GifWriter& writer) {
    takePicture(frame, blinkLit);
    const Picture& p = picture_;
    const Rectangle changed = changedRectangle();
    if (changed.empty()) return std::optional<GifDelta>();
    mapToCanvas(p.width, p.height);

    const Stored plain = image(changed, false);
    Result<std::string> compressed = writer.compress(plain.image);
    if (!compressed) return compressed.error();
    GifDelta delta{std::move(*compressed), -1};
    // Transparency can only leave out pixels that look as before; the
    // smaller of the two ways is kept.
    if (plain.unchanged > 0) {
        const Stored sparse = image(changed, true);
        if (sparse.transparentIndex >= 0) {
            Result<std::string> sparseBytes = writer.compress(sparse.image);
            if (!sparseBytes) return sparseBytes.error();
            if (sparseBytes->size() < delta.compressed.size()) {
                delta = {std::move(*sparseBytes), sparse.transparentIndex};
            }
        }
    }
    shown_.swap(picture_.words);
    shownWidth_ = p.width;
    shownHeight_ = p.height;
    return std::optional<GifDelta>(std::move(delta));
}

}  // namespace kaleidra
