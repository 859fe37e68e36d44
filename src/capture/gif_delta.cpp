#include "capture/gif_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "render/frame_image.h"

namespace kaleidra {

namespace {

int ceilDiv(long numerator, long denominator) {
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

// Which table entry shows each palette index of a screen: in a table of the
// image's own colours, each once however many indices show it, or in the
// animation's global table, where a colour it lacks cannot be shown.
class EntryTable {
public:
    EntryTable(const std::array<Rgb, 256>& palette, const std::vector<Rgb>* global)
        : palette_(palette), global_(global) {
        entryOf_.fill(kUnknown);
    }

    // The entry, or -1 if the global table lacks the colour.
    int entry(std::uint8_t index) {
        if (entryOf_[index] == kUnknown) entryOf_[index] = static_cast<std::int16_t>(find(index));
        return entryOf_[index];
    }
    int size() const { return static_cast<int>(colours_.size()); }

    // The table padded to the power of two a GIF needs, with room for
    // `extra` more entries; empty for the global one.
    std::vector<Rgb> padded(int extra) const {
        if (global_ != nullptr) return {};
        const std::size_t needed = std::max<std::size_t>(2, colours_.size() + extra);
        std::vector<Rgb> table = colours_;
        table.resize(std::bit_ceil(needed));
        return table;
    }

private:
    static constexpr std::int16_t kUnknown = -2;

    int find(std::uint8_t index) {
        const std::vector<Rgb>& colours = global_ != nullptr ? *global_ : colours_;
        const auto found = std::find(colours.begin(), colours.end(), palette_[index]);
        if (found != colours.end()) return static_cast<int>(found - colours.begin());
        if (global_ != nullptr) return -1;
        colours_.push_back(palette_[index]);
        return size() - 1;
    }

    const std::array<Rgb, 256>& palette_;
    const std::vector<Rgb>* global_;
    std::array<std::int16_t, 256> entryOf_;
    std::vector<Rgb> colours_;
};

}  // namespace

std::vector<Rgb> gifGlobalColours(const Frame& first) {
    int highest = 15;
    if (!first.isText) {
        const std::size_t count = static_cast<std::size_t>(first.width) * first.height;
        highest = count == 0 ? 0 : *std::max_element(first.pixels, first.pixels + count);
    }
    std::vector<Rgb> colours(first.palette.begin(), first.palette.begin() + highest + 1);
    colours.resize(std::bit_ceil(std::max<std::size_t>(2, colours.size())));
    return colours;
}

GifDeltaCoder::GifDeltaCoder(int canvasWidth, int canvasHeight, std::vector<Rgb> globalColours)
    : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight), global_(std::move(globalColours)) {}

void GifDeltaCoder::takePicture(const Frame& frame, bool blinkLit) {
    Picture& p = picture_;
    p.palette = frame.palette;
    const PixelSize size = renderedSize(frame);
    p.width = size.width;
    p.height = size.height;
    const std::size_t count = static_cast<std::size_t>(p.width) * p.height;
    p.words.resize(count);
    const PixelRows rows{p.words.data(), p.width, p.height, p.width};
    if (!frame.isText) {
        p.indices.assign(frame.pixels, frame.pixels + count);
        renderFrame(frame, rows);
        return;
    }
    // Text is drawn by the one text renderer, in stand-in colours whose red
    // is the index they stand for, so the picture reads back as indices.
    Frame standIn = frame;
    for (int i = 0; i < 256; ++i) standIn.palette[i] = {static_cast<std::uint8_t>(i), 0, 0};
    renderFrame(standIn, rows, blinkLit, blinkLit);
    std::array<std::uint32_t, 256> words;
    for (int i = 0; i < 256; ++i) words[i] = pixelWord(frame.palette[i]);
    p.indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint8_t>(p.words[i] >> 16);
        p.indices[i] = index;
        p.words[i] = words[index];
    }
}

GifDeltaCoder::Rectangle GifDeltaCoder::changedRectangle() const {
    const Picture& p = picture_;
    if (p.width != shownWidth_ || p.height != shownHeight_) return {0, 0, p.width, p.height};
    Rectangle changed{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* now = p.words.data() + static_cast<std::size_t>(y) * p.width;
        const std::uint32_t* before = shown_->data() + static_cast<std::size_t>(y) * p.width;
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

long GifDeltaCoder::unchangedIn(const Rectangle& changed) const {
    const Picture& p = picture_;
    if (p.width != shownWidth_ || p.height != shownHeight_) return 0;
    long unchanged = 0;
    for (int y = changed.top; y < changed.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * p.width;
        for (int x = changed.left; x < changed.right; ++x) {
            unchanged += p.words[row + x] == (*shown_)[row + x];
        }
    }
    return unchanged;
}

const GifDeltaCoder::Stored& GifDeltaCoder::image(const Rectangle& changed, Way way) {
    const Picture& p = picture_;
    const bool transparent = way.transparent && p.width == shownWidth_ && p.height == shownHeight_;
    Stored& stored = stored_;
    stored.transparentIndex = -1;
    stored.possible = true;
    const auto looksAsBefore = [&](std::size_t at) {
        return transparent && p.words[at] == (*shown_)[at];
    };

    // The indices whose colours the image stores, then an entry for each.
    std::array<bool, 256> needed{};
    for (int y = changed.top; y < changed.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * p.width;
        for (int x = changed.left; x < changed.right; ++x) {
            if (!looksAsBefore(row + x)) needed[p.indices[row + x]] = true;
        }
    }
    EntryTable table(p.palette, way.global ? &global_ : nullptr);
    std::array<std::uint8_t, 256> entryOf{};
    std::array<bool, 256> used{};
    for (int index = 0; index < 256; ++index) {
        if (!needed[index]) continue;
        const int e = table.entry(static_cast<std::uint8_t>(index));
        if (e < 0) {
            stored.possible = false;
            return stored;
        }
        entryOf[index] = static_cast<std::uint8_t>(e);
        used[e] = true;
    }
    if (transparent) {
        if (way.global) {
            // Any entry of the global table that no pixel here uses.
            const auto unused = std::find(used.begin(), used.begin() + global_.size(), false);
            stored.transparentIndex = static_cast<int>(unused - used.begin());
            if (stored.transparentIndex >= static_cast<int>(global_.size()))
                stored.possible = false;
        } else {
            stored.transparentIndex = table.size();
            if (table.size() >= 256) stored.possible = false;  // no index to spare
        }
        if (!stored.possible) return stored;
    }
    const auto transparentEntry = static_cast<std::uint8_t>(std::max(stored.transparentIndex, 0));

    GifImage& image = stored.image;
    image.left = ceilDiv(long{changed.left} * canvasWidth_, p.width);
    image.top = ceilDiv(long{changed.top} * canvasHeight_, p.height);
    image.width = ceilDiv(long{changed.right} * canvasWidth_, p.width) - image.left;
    image.height = ceilDiv(long{changed.bottom} * canvasHeight_, p.height) - image.top;
    image.colours = table.padded(transparent ? 1 : 0);
    image.indices.resize(static_cast<std::size_t>(image.width) * image.height);
    // Each native row once into entries, then out to the canvas columns;
    // canvas rows of the same native row are copies.
    const int rectangleWidth = changed.right - changed.left;
    nativeRow_.resize(static_cast<std::size_t>(rectangleWidth));
    const int* column = sourceColumn_.data() + image.left;
    std::uint8_t* out = image.indices.data();
    int rowMade = -1;
    for (int y = image.top; y < image.top + image.height; ++y, out += image.width) {
        if (sourceRow_[y] == rowMade) {
            std::memcpy(out, out - image.width, static_cast<std::size_t>(image.width));
            continue;
        }
        rowMade = sourceRow_[y];
        const std::size_t row = static_cast<std::size_t>(rowMade) * p.width + changed.left;
        const std::uint8_t* indices = p.indices.data() + row;
        if (!transparent) {
            for (int x = 0; x < rectangleWidth; ++x) nativeRow_[x] = entryOf[indices[x]];
        } else {
            // A pixel that looks as before goes on the run before it when
            // that run is of its colour, and is transparent otherwise: runs
            // are what the compression is good at.
            const std::uint32_t* now = p.words.data() + row;
            const std::uint32_t* before = shown_->data() + row;
            bool previousColoured = false;
            for (int x = 0; x < rectangleWidth; ++x) {
                if (now[x] != before[x]) {
                    nativeRow_[x] = entryOf[indices[x]];
                    previousColoured = true;
                } else if (previousColoured && now[x] == now[x - 1]) {
                    nativeRow_[x] = nativeRow_[x - 1];
                } else {
                    nativeRow_[x] = transparentEntry;
                    previousColoured = false;
                }
            }
        }
        if (image.width == rectangleWidth) {
            std::memcpy(out, nativeRow_.data(), static_cast<std::size_t>(image.width));
        } else {
            for (int x = 0; x < image.width; ++x) out[x] = nativeRow_[column[x] - changed.left];
        }
    }
    return stored;
}

Result<std::optional<GifDelta>> GifDeltaCoder::next(const Frame& frame, bool blinkLit,
                                                    GifWriter& writer) {
    const Key key{frame.version, frame.isText ? blinkLit : true};
    const std::optional<Key> before = shownKey_;
    if (key.version != 0 && before == key) return std::optional<GifDelta>();
    if (frame.isText && key.version != 0 && before) {
        for (const Turn& turn : turns_) {
            if (turn.from == *before && turn.to == key) {
                shown_ = &turn.words;
                shownKey_ = key;
                return std::optional<GifDelta>(turn.delta);
            }
        }
    }
    takePicture(frame, blinkLit);
    Result<std::optional<GifDelta>> delta = compress(writer);
    if (!delta) return delta;
    shownKey_ = key.version != 0 ? std::optional<Key>(key) : std::nullopt;
    if (frame.isText && key.version != 0 && before && delta->has_value()) {
        if (turns_.size() == 2) turns_.erase(turns_.begin());
        turns_.push_back({*before, key, **delta, *shown_});
    }
    return delta;
}

Result<std::optional<GifDelta>> GifDeltaCoder::compress(GifWriter& writer) {
    const Picture& p = picture_;
    const Rectangle changed = changedRectangle();
    if (changed.empty()) return std::optional<GifDelta>();
    mapToCanvas(p.width, p.height);

    // Stored in the first way that can be, compressed once: the global
    // colours, transparent where any pixel looks as before (most images),
    // else a table of the image's own colours, which keeps the transparency
    // after a palette change; without it only when no index is free.
    const bool anyUnchanged = unchangedIn(changed) > 0;
    std::optional<GifDelta> delta;
    for (const Way way :
         {Way{true, anyUnchanged}, Way{false, anyUnchanged}, Way{true, false}, Way{false, false}}) {
        const Stored& stored = image(changed, way);
        if (!stored.possible) continue;
        Result<std::string> compressed = writer.compress(stored.image);
        if (!compressed) return compressed.error();
        delta = GifDelta{std::move(*compressed), stored.transparentIndex};
        break;
    }
    shownWords_.swap(picture_.words);
    shown_ = &shownWords_;
    shownWidth_ = p.width;
    shownHeight_ = p.height;
    return delta;
}

}  // namespace kaleidra
