#include "capture/gif_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "capture/text_indices.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// Screen::drawnTextRow once the one line of a plain screen is drawn.
constexpr int kWholeScreen = -2;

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

namespace {

std::uint32_t colourKey(const Rgb& c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// Each of the first `used` indices to the first index of its colour.
bool canonicalise(const std::array<Rgb, 256>& palette, int used,
                  std::array<std::uint8_t, 256>& canonical) {
    std::array<std::uint32_t, 256> keys;
    for (int i = 0; i < used; ++i) keys[i] = colourKey(palette[i]) << 8 | static_cast<unsigned>(i);
    std::sort(keys.begin(), keys.begin() + used);
    bool identity = true;
    std::uint8_t first = 0;
    for (int k = 0; k < used; ++k) {
        const auto index = static_cast<std::uint8_t>(keys[k] & 0xFF);
        if (k == 0 || keys[k] >> 8 != keys[k - 1] >> 8) first = index;
        canonical[index] = first;
        identity = identity && first == index;
    }
    for (int i = used; i < 256; ++i) canonical[i] = static_cast<std::uint8_t>(i);
    return identity;
}

// Bit i set where a[i] != b[i], for the `count` (at most 64) indices from
// `a` and `b` on.
std::uint64_t differingBits(const std::uint8_t* a, const std::uint8_t* b, int count) {
    std::uint64_t bits = 0;
    int at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= count; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        bits |= std::uint64_t{~same & 0xFFFFu} << at;
    }
#endif
    for (; at < count; ++at) bits |= std::uint64_t{a[at] != b[at]} << at;
    return bits;
}

// Which pixels of a stretch are stored in colour when pixels that look as
// before are transparent unless they carry on a coloured run of their
// colour: coloured(i) = changed(i) | (continues(i) & coloured(i - 1)), with
// `colouredBefore` for the pixel before the stretch. That is the carry
// chain of changed | continues plus changed: a change generates, a
// continuing pixel propagates, 64 pixels in one addition.
std::uint64_t colouredBits(std::uint64_t changed, std::uint64_t continues, bool colouredBefore) {
    const std::uint64_t a = changed | continues;
    const std::uint64_t partial = a + changed;
    const std::uint64_t sum = partial + (colouredBefore ? 1 : 0);
    const bool carryOut = partial < a || sum < partial;
    // The carry into each bit is sum ^ a ^ changed; pixel i's is the one
    // out of bit i.
    return (sum ^ a ^ changed) >> 1 | std::uint64_t{carryOut} << 63;
}

// Each of the low eight bits as a byte of 0xFF or 0, bit i in byte i.
std::uint64_t bytesOfBits(unsigned bits) {
    const std::uint64_t one = (bits * 0x0101010101010101ull) & 0x8040201008040201ull;
    return (((one + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7) * 0xFFu;
}

// Sixteen pixels of an image row: the entry of each index from `now` on
// whose bit `coloured` has, `transparent` where it has not.
void storeSixteen(std::uint8_t* out, const std::uint8_t* now, unsigned coloured,
                  const std::array<std::uint8_t, 256>& entryOf, bool entriesAreIndices,
                  std::uint8_t transparent) {
    if (coloured == 0) {
        std::memset(out, transparent, 16);
        return;
    }
#if defined(__SSE2__)
    if (entriesAreIndices) {
        const __m128i bitOf =
            _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const __m128i spread = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(coloured & 0xFF)),
                                                  _mm_set1_epi8(static_cast<char>(coloured >> 8)));
        const __m128i mask = _mm_cmpeq_epi8(_mm_and_si128(spread, bitOf), bitOf);
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now));
        const __m128i blended =
            _mm_or_si128(_mm_and_si128(mask, indices),
                         _mm_andnot_si128(mask, _mm_set1_epi8(static_cast<char>(transparent))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blended);
        return;
    }
#endif
    for (int k = 0; k < 16; k += 8) {
        const unsigned bits = coloured >> k & 0xFFu;
        if (bits == 0) {
            std::memset(out + k, transparent, 8);
        } else if (entriesAreIndices && std::endian::native == std::endian::little) {
            std::uint64_t indices;
            std::memcpy(&indices, now + k, sizeof indices);
            const std::uint64_t mask = bytesOfBits(bits);
            const std::uint64_t eight =
                (indices & mask) | (0x0101010101010101ull * transparent & ~mask);
            std::memcpy(out + k, &eight, sizeof eight);
        } else {
            for (int i = k; i < k + 8; ++i)
                out[i] = (coloured >> i & 1u) != 0 ? entryOf[now[i]] : transparent;
        }
    }
}

}  // namespace

const std::uint8_t* GifDeltaCoder::Screen::row(int y, std::uint8_t* scratch) const {
    if (!isText) {
        const std::uint8_t* indices = pixels.data() + static_cast<std::size_t>(y) * width;
        if (canonicalIsIdentity) return indices;
        for (int x = 0; x < width; ++x) scratch[x] = canonical[indices[x]];
        return scratch;
    }
    const std::size_t pitch = static_cast<std::size_t>(width);
    if (plainIndex >= 0) {
        if (drawnTextRow != kWholeScreen) {
            drawnRow.assign(pitch, static_cast<std::uint8_t>(plainIndex));
            drawnTextRow = kWholeScreen;
        }
        return drawnRow.data();
    }
    // Passes go down the screen, so a text row drawn whole serves 16 lines.
    if (const int textRow = y / kTextCellHeight; textRow != drawnTextRow) {
        drawnRow.resize(pitch * kTextCellHeight);
        drawTextRow(textLines(), textRow, textIndexOf(), drawnRow.data(), pitch);
        drawnTextRow = textRow;
    }
    return drawnRow.data() + pitch * (y % kTextCellHeight);
}

TextLines GifDeltaCoder::Screen::textLines() const {
    return {cells.data(), textColumns, lit, cursorShown, cursorRow, cursorColumn};
}

std::array<std::uint8_t, 16> GifDeltaCoder::Screen::textIndexOf() const {
    std::array<std::uint8_t, 16> indexOf;
    std::copy_n(canonical.begin(), indexOf.size(), indexOf.begin());
    return indexOf;
}

bool GifDeltaCoder::Screen::sameTextRow(const Screen& other, int textRow) const {
    const auto cursorIn = [textRow](const Screen& s) {
        return s.cursorShown && s.cursorRow == textRow;
    };
    if (!isText || !other.isText || textColumns != other.textColumns || lit != other.lit ||
        cursorIn(*this) || cursorIn(other)) {
        return false;
    }
    const std::size_t from = static_cast<std::size_t>(textRow) * textColumns;
    return std::equal(cells.begin() + from, cells.begin() + from + textColumns,
                      other.cells.begin() + from);
}

void GifDeltaCoder::takeScreen(const Frame& frame, bool blinkLit) {
    Screen& s = current_;
    const PixelSize size = renderedSize(frame);
    s.isText = frame.isText;
    s.width = size.width;
    s.height = size.height;
    s.palette = frame.palette;
    // Text shows the 16 text colours only.
    s.canonicalIsIdentity = canonicalise(s.palette, frame.isText ? 16 : 256, s.canonical);
    s.plainIndex = -1;
    if (frame.isText) {
        s.cells.assign(frame.cells, frame.cells + frame.textRows * frame.textColumns);
        s.textColumns = frame.textColumns;
        s.lit = blinkLit;
        // The cursor flashes with the blink phase.
        s.cursorShown = blinkLit && frame.cursorVisible;
        s.cursorRow = frame.cursorRow;
        s.cursorColumn = frame.cursorColumn;
        s.drawnTextRow = -1;
        s.pixels.clear();
        const TextLines lines = s.textLines();
        const std::array<std::uint8_t, 16> indexOf = s.textIndexOf();
        s.plainIndex = plainTextRowIndex(lines, 0, indexOf);
        for (int row = 1; row < frame.textRows && s.plainIndex >= 0; ++row) {
            if (plainTextRowIndex(lines, row, indexOf) != s.plainIndex) s.plainIndex = -1;
        }
    } else {
        s.pixels.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(s.width) * s.height);
        s.cells.clear();
    }
    const std::size_t widest =
        static_cast<std::size_t>(std::max({s.width, shown_.width, canvasWidth_}));
    for (std::vector<std::uint8_t>* buffer : {&nowRow_, &beforeRow_, &nativeRow_, &canvasRow_}) {
        if (buffer->size() < widest) buffer->resize(widest);
    }
}

void GifDeltaCoder::compare() {
    const Screen& now = current_;
    const Screen& before = shown_;
    const int width = now.width;
    sameSize_ = anyShown_ && width == before.width && now.height == before.height;
    changedIndices_.fill(false);
    rectangleIndicesKnown_ = false;
    if (!sameSize_) {
        changed_ = {0, 0, width, now.height};
        rowChanged_.assign(static_cast<std::size_t>(now.height), true);
        anyUnchanged_ = false;
        return;
    }
    rowChanged_.assign(static_cast<std::size_t>(now.height), false);
    samePalette_ = now.palette == before.palette;
    if (!samePalette_) {
        // Each colour the shown screen has, as the current screen's index.
        std::array<std::uint32_t, 256> keys;
        for (int i = 0; i < 256; ++i) keys[i] = colourKey(now.palette[i]) << 8 | now.canonical[i];
        std::sort(keys.begin(), keys.end());
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t key = colourKey(before.palette[i]);
            const auto found = std::lower_bound(keys.begin(), keys.end(), key << 8);
            shownAsCurrent_[i] =
                found != keys.end() && *found >> 8 == key ? (*found & 0xFF) : std::uint16_t{256};
        }
    }
    Rectangle changed{width, now.height, 0, 0};
    long changedCount = 0;
    // The stretches of each row that may differ: where a text row's cells
    // differ, in both screens drawn alike, else all of it.
    const bool byCells =
        samePalette_ && now.isText && before.isText && now.textColumns == before.textColumns;
    spans_.assign(1, {0, width});
    for (int y = 0; y < now.height; ++y) {
        if (byCells && y % kTextCellHeight == 0) {
            const int textRow = y / kTextCellHeight;
            if (now.sameTextRow(before, textRow)) {
                y += kTextCellHeight - 1;
                continue;
            }
            differingCells(textRow);
        }
        const std::uint8_t* a = now.row(y, nowRow_.data());
        const std::uint8_t* b = before.row(y, beforeRow_.data());
        int left = width;
        int right = 0;
        long count = 0;
        if (samePalette_) {
            int lastMarked = -1;
            for (const auto& [from, to] : spans_) {
                // 64 at a time: most of a changed row is as before.
                for (int x = from; x < to; x += 64) {
                    std::uint64_t differing = differingBits(a + x, b + x, std::min(64, to - x));
                    if (differing == 0) continue;
                    count += std::popcount(differing);
                    left = std::min(left, x + std::countr_zero(differing));
                    right = x + 64 - std::countl_zero(differing);
                    for (; differing != 0; differing &= differing - 1) {
                        // A run of one index is marked once.
                        const std::uint8_t index = a[x + std::countr_zero(differing)];
                        if (index == lastMarked) continue;
                        changedIndices_[index] = true;
                        lastMarked = index;
                    }
                }
            }
        } else {
            for (int x = 0; x < width; ++x) {
                if (shownAsCurrent_[b[x]] != a[x]) {
                    changedIndices_[a[x]] = true;
                    ++count;
                    left = std::min(left, x);
                    right = x + 1;
                }
            }
        }
        if (count == 0) continue;
        rowChanged_[y] = true;
        changedCount += count;
        changed.left = std::min(changed.left, left);
        changed.right = std::max(changed.right, right);
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    changed_ = changed;
    anyUnchanged_ =
        !changed.empty() &&
        long{changed.right - changed.left} * (changed.bottom - changed.top) > changedCount;
}

void GifDeltaCoder::differingCells(int textRow) {
    const Screen& now = current_;
    const Screen& before = shown_;
    const std::size_t first = static_cast<std::size_t>(textRow) * now.textColumns;
    const TextLines nowLines = now.textLines(), beforeLines = before.textLines();
    spans_.clear();
    for (int column = 0; column < now.textColumns; ++column) {
        const TextCell a = now.cells[first + column];
        const TextCell b = before.cells[first + column];
        const bool alike = a == b && (now.lit == before.lit || !textBlinks(a.attribute)) &&
                           !nowLines.cursorAt(textRow, column) &&
                           !beforeLines.cursorAt(textRow, column);
        if (alike) continue;
        const int from = column * kTextCellWidth;
        if (!spans_.empty() && spans_.back().second == from) {
            spans_.back().second = from + kTextCellWidth;
        } else {
            spans_.emplace_back(from, from + kTextCellWidth);
        }
    }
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

const std::array<bool, 256>& GifDeltaCoder::rectangleIndices() {
    if (rectangleIndicesKnown_) return rectangleIndices_;
    rectangleIndicesKnown_ = true;
    rectangleIndices_.fill(false);
    const Screen& now = current_;
    if (now.isText && changed_.left == 0 && changed_.right == now.width &&
        changed_.top % kTextCellHeight == 0 && changed_.bottom % kTextCellHeight == 0) {
        // Whole text rows: what their cells draw.
        for (int row = changed_.top / kTextCellHeight; row < changed_.bottom / kTextCellHeight;
             ++row) {
            markTextRowIndices(now.textLines(), row, now.textIndexOf(), rectangleIndices_);
        }
        return rectangleIndices_;
    }
    const int left = changed_.left;
    const int width = changed_.right - left;
    for (int y = changed_.top; y < changed_.bottom; ++y) {
        const std::uint8_t* row = current_.row(y, nowRow_.data()) + left;
        // Eight of the last index seen go by in one step: most rows are runs.
        rectangleIndices_[row[0]] = true;
        int x = 1;
        for (; x + 8 <= width; x += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, row + x, sizeof eight);
            if (eight == 0x0101010101010101ull * row[x - 1]) continue;
            for (int k = 0; k < 8; ++k) rectangleIndices_[row[x + k]] = true;
        }
        for (; x < width; ++x) rectangleIndices_[row[x]] = true;
    }
    return rectangleIndices_;
}

const GifDeltaCoder::Stored& GifDeltaCoder::image(Way way) {
    const Screen& now = current_;
    Stored& stored = stored_;
    stored.transparent = way.transparent && sameSize_;
    stored.transparentIndex = -1;
    stored.possible = true;
    canvasRowMade_ = -1;

    // The indices whose colours the image stores, then an entry for each.
    const std::array<bool, 256>& needed = stored.transparent ? changedIndices_ : rectangleIndices();
    EntryTable table(now.palette, way.global ? &global_ : nullptr);
    std::array<bool, 256> used{};
    stored.entriesAreIndices = true;
    for (int index = 0; index < 256; ++index) {
        if (!needed[index]) continue;
        const int e = table.entry(static_cast<std::uint8_t>(index));
        if (e < 0) {
            stored.possible = false;
            return stored;
        }
        stored.entryOf[index] = static_cast<std::uint8_t>(e);
        stored.entriesAreIndices = stored.entriesAreIndices && e == index;
        used[e] = true;
    }
    if (stored.transparent) {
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

    GifImage& shape = stored.shape;
    shape.left = ceilDiv(long{changed_.left} * canvasWidth_, now.width);
    shape.top = ceilDiv(long{changed_.top} * canvasHeight_, now.height);
    shape.width = ceilDiv(long{changed_.right} * canvasWidth_, now.width) - shape.left;
    shape.height = ceilDiv(long{changed_.bottom} * canvasHeight_, now.height) - shape.top;
    shape.colours = table.padded(stored.transparent ? 1 : 0);
    return stored;
}

void GifDeltaCoder::makeNativeRow(int nativeY) {
    const Stored& stored = stored_;
    const int left = changed_.left;
    const int width = changed_.right - left;
    std::uint8_t* out = nativeRow_.data();
    const auto transparentEntry = static_cast<std::uint8_t>(std::max(stored.transparentIndex, 0));
    if (stored.transparent && !rowChanged_[nativeY]) {
        std::memset(out, transparentEntry, static_cast<std::size_t>(width));
        return;
    }
    const std::uint8_t* now = current_.row(nativeY, nowRow_.data()) + left;
    const std::array<std::uint8_t, 256>& entryOf = stored.entryOf;
    if (!stored.transparent) {
        if (stored.entriesAreIndices) {
            std::memcpy(out, now, static_cast<std::size_t>(width));
        } else {
            for (int x = 0; x < width; ++x) out[x] = entryOf[now[x]];
        }
        return;
    }
    // A pixel that looks as before goes on the run before it when that run
    // is of its colour, and is transparent otherwise: runs are what the
    // compression is good at.
    const std::uint8_t* before = shown_.row(nativeY, beforeRow_.data()) + left;
    bool previousColoured = false;
    const auto one = [&](int x) {
        const bool same = samePalette_ ? now[x] == before[x] : shownAsCurrent_[before[x]] == now[x];
        if (!same) {
            out[x] = entryOf[now[x]];
            previousColoured = true;
        } else if (previousColoured && now[x] == now[x - 1]) {
            out[x] = out[x - 1];
        } else {
            out[x] = transparentEntry;
            previousColoured = false;
        }
    };
    int x = 0;
    if (samePalette_ && width > 0) {
        one(x++);
        // 64 at a time, the first pixel's neighbour before it in the row.
        for (; x + 64 <= width; x += 64) {
            const std::uint64_t changed = differingBits(now + x, before + x, 64);
            if (changed == 0 && !previousColoured) {
                std::memset(out + x, transparentEntry, 64);
                continue;
            }
            const std::uint64_t continues = ~differingBits(now + x, now + x - 1, 64) & ~changed;
            const std::uint64_t coloured = colouredBits(changed, continues, previousColoured);
            previousColoured = (coloured >> 63) != 0;
            if (coloured == ~std::uint64_t{0} && stored.entriesAreIndices) {
                std::memcpy(out + x, now + x, 64);
                continue;
            }
            for (int k = 0; k < 64; k += 16) {
                storeSixteen(out + x + k, now + x + k,
                             static_cast<unsigned>(coloured >> k) & 0xFFFFu, entryOf,
                             stored.entriesAreIndices, transparentEntry);
            }
        }
    }
    for (; x < width; ++x) one(x);
}

const std::uint8_t* GifDeltaCoder::canvasRow(int y) {
    const GifImage& shape = stored_.shape;
    const int rectangleWidth = changed_.right - changed_.left;
    // Canvas rows of the same native row are the same.
    if (const int source = sourceRow_[y]; source != canvasRowMade_) {
        canvasRowMade_ = source;
        makeNativeRow(source);
        if (shape.width != rectangleWidth) {
            const int* column = sourceColumn_.data() + shape.left;
            for (int x = 0; x < shape.width; ++x)
                canvasRow_[x] = nativeRow_[column[x] - changed_.left];
        }
    }
    return shape.width == rectangleWidth ? nativeRow_.data() : canvasRow_.data();
}

Result<std::optional<GifDelta>> GifDeltaCoder::next(const Frame& frame, bool blinkLit,
                                                    GifWriter& writer) {
    const Key key{frame.version, frame.isText ? blinkLit : true};
    const std::optional<Key> before = shownKey_;
    if (key.version != 0 && before == key) return std::optional<GifDelta>();
    if (frame.isText && key.version != 0 && before) {
        for (const Turn& turn : turns_) {
            if (turn.from == *before && turn.to == key) {
                shown_ = turn.screen;
                shownKey_ = key;
                return std::optional<GifDelta>(turn.delta);
            }
        }
    }
    takeScreen(frame, blinkLit);
    Result<std::optional<GifDelta>> delta = compress(writer);
    if (!delta) return delta;
    shownKey_ = key.version != 0 ? std::optional<Key>(key) : std::nullopt;
    if (frame.isText && key.version != 0 && before && delta->has_value()) {
        if (turns_.size() == 2) turns_.erase(turns_.begin());
        // The turn's screen without its drawn row, which is only a cache.
        std::vector<std::uint8_t> drawn = std::move(shown_.drawnRow);
        turns_.push_back({*before, key, **delta, shown_});
        shown_.drawnRow = std::move(drawn);
        turns_.back().screen.drawnTextRow = -1;
    }
    return delta;
}

Result<std::optional<GifDelta>> GifDeltaCoder::compress(GifWriter& writer) {
    compare();
    if (changed_.empty()) return std::optional<GifDelta>();
    mapToCanvas(current_.width, current_.height);

    // Stored in the first way that can be, compressed once: the global
    // colours, transparent where any pixel looks as before (most images),
    // else a table of the image's own colours, which keeps the transparency
    // after a palette change; without it only when no index is free.
    std::optional<GifDelta> delta;
    for (const Way way : {Way{true, anyUnchanged_}, Way{false, anyUnchanged_}, Way{true, false},
                          Way{false, false}}) {
        const Stored& stored = image(way);
        if (!stored.possible) continue;
        const int top = stored.shape.top;
        // A screen of one colour stored whole is that colour throughout.
        const int plain = current_.plainIndex;
        Result<std::string> compressed =
            !stored.transparent && plain >= 0
                ? writer.compressPlain(stored.shape, stored.entryOf[plain])
                : writer.compress(stored.shape, [this, top](int y) { return canvasRow(top + y); });
        if (!compressed) return compressed.error();
        delta = GifDelta{std::make_shared<const std::string>(std::move(*compressed)),
                         stored.transparentIndex};
        break;
    }
    std::swap(shown_, current_);
    anyShown_ = true;
    return delta;
}

}  // namespace kaleidra
