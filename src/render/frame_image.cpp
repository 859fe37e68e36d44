#include "render/frame_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/adapter/font.h"
#include "machine/adapter/modes.h"
#include "render/processor_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KALEIDRA_X86_PATHS 1
#include <immintrin.h>
#else
#define KALEIDRA_X86_PATHS 0
#endif

namespace kaleidra {

namespace {

constexpr int kCursorFirstRow = 14;  // the cursor underlines the last two scan lines

using PaletteWords = std::array<std::uint32_t, 256>;

PaletteWords paletteWords(const Frame& frame) {
    PaletteWords words;
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = pixelWord(frame.palette[i]);
    return words;
}

// The stretches of pixels to expand: one for the whole frame when the rows
// follow each other without a gap, else one per row.
struct Runs {
    int count;
    std::size_t length;
};
Runs runsOf(const Frame& frame, const PixelRows& out) {
    const std::size_t width = static_cast<std::size_t>(frame.width);
    if (out.pitch == frame.width) return {1, width * static_cast<std::size_t>(frame.height)};
    return {frame.height, width};
}

// A palette word per index, eight indices per load: the lookups, not the
// index reads, set the pace.
void expandThroughWords(const PaletteWords& words, const std::uint8_t* indices, std::size_t count,
                        std::uint32_t* out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, indices + i, sizeof eight);
        for (int k = 0; k < 8; ++k) {
            const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            out[i + k] = words[(eight >> shift) & 0xFF];
        }
    }
    for (; i < count; ++i) out[i] = words[indices[i]];
}

// The modes of up to 16 colours, two pixels per lookup: a table of the 256
// pairs of words, indexed by both indices' low nibbles. Sixteen indices at
// a time fold into eight pair indices; sixteen with an index of 16 or more go
// through the words instead.
using PairWords = std::array<std::uint64_t, 256>;

bool fitsSixteenColours(const Frame& frame) {
    const ModeInfo* mode = findMode(frame.mode);
    return mode != nullptr && mode->attributeCount <= 16;
}

// Sixteen pixels a step so that one test covers them and the loop's own
// work is spread thin; the pair indices are peeled off by shifting, which
// the compiler turns into byte moves.
void expandThroughPairs(const PaletteWords& words, const std::uint8_t* indices, std::size_t count,
                        std::uint32_t* out, const PairWords& pairs) {
    constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        std::uint64_t eight[2];
        std::memcpy(eight, indices + i, sizeof eight);
        if (((eight[0] | eight[1]) & ~kLowNibbles) != 0) {
            expandThroughWords(words, indices + i, 16, out + i);
            continue;
        }
        for (int half = 0; half < 2; ++half) {
            // Bytes 0, 2, 4 and 6 become first index | second index << 4.
            std::uint64_t folded = eight[half] | eight[half] >> 4;
            std::uint32_t* to = out + i + 8 * half;
            for (int k = 0; k < 4; ++k) {
                const std::uint64_t pair = pairs[folded & 0xFF];
                std::memcpy(to + 2 * k, &pair, sizeof pair);
                folded >>= 16;
            }
        }
    }
    expandThroughWords(words, indices + i, count - i, out + i);
}

PairWords pairWords(const PaletteWords& words) {
    PairWords pairs;
    for (std::size_t second = 0; second < 16; ++second) {
        for (std::size_t first = 0; first < 16; ++first)
            pairs[second << 4 | first] = std::uint64_t{words[second]} << 32 | words[first];
    }
    return pairs;
}

#if KALEIDRA_X86_PATHS
// The modes of more colours, where lookups of single words set the pace:
// each table entry holds its word twice, so that two 8-byte loads and one
// shuffle make four pixels, a 16-byte store, instead of a load and a store
// per pixel.
using DoubledWords = std::array<std::uint64_t, 256>;

DoubledWords doubledWords(const PaletteWords& words) {
    DoubledWords doubled;
    for (std::size_t i = 0; i < doubled.size(); ++i)
        doubled[i] = std::uint64_t{words[i]} * 0x0000000100000001ull;
    return doubled;
}

// Words a, b, c and d in pixel order: a a b b and c c d d, then the even words.
inline __m128i fourWords(const DoubledWords& doubled, std::size_t a, std::size_t b, std::size_t c,
                         std::size_t d) {
    const auto load = [&](std::size_t low, std::size_t high) {
        const __m128 lowHalf =
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&doubled[low])));
        return _mm_loadh_pi(lowHalf, reinterpret_cast<const __m64*>(&doubled[high]));
    };
    return _mm_castps_si128(_mm_shuffle_ps(load(a, b), load(c, d), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Sixteen pixels a step. The step's indices are all read before its first
// store, which the compiler would otherwise have to assume may change them.
void expandThroughDoubledWords(const PaletteWords& words, const DoubledWords& doubled,
                               const std::uint8_t* indices, std::size_t count, std::uint32_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        std::uint64_t eights[2];
        std::memcpy(eights, indices + i, sizeof eights);
        for (int k = 0; k < 4; ++k) {
            std::uint32_t four = static_cast<std::uint32_t>(eights[k / 2] >> (k % 2 * 32));
            const std::size_t a = four & 0xFF, b = four >> 8 & 0xFF;
            four >>= 16;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4 * k),
                             fourWords(doubled, a, b, four & 0xFF, four >> 8));
        }
    }
    expandThroughWords(words, indices + i, count - i, out + i);
}
#endif

void expandGeneric(const Frame& frame, const PaletteWords& words, const PixelRows& out) {
    const Runs runs = runsOf(frame, out);
    if constexpr (std::endian::native == std::endian::little) {
        if (fitsSixteenColours(frame)) {
            const PairWords pairs = pairWords(words);
            for (int run = 0; run < runs.count; ++run) {
                expandThroughPairs(words, frame.pixels + run * runs.length, runs.length,
                                   out.row(run), pairs);
            }
            return;
        }
    }
#if KALEIDRA_X86_PATHS
    const DoubledWords doubled = doubledWords(words);
    for (int run = 0; run < runs.count; ++run) {
        expandThroughDoubledWords(words, doubled, frame.pixels + run * runs.length, runs.length,
                                  out.row(run));
    }
#else
    for (int run = 0; run < runs.count; ++run)
        expandThroughWords(words, frame.pixels + run * runs.length, runs.length, out.row(run));
#endif
}

#if KALEIDRA_X86_PATHS
// The modes of up to 16 colours: each channel is a 16-byte table that one
// shuffle looks up for 16 or 32 indices; unpacking interleaves the channels
// into words. Blocks with an index of 16 or more go through the words.
struct ChannelTables {
    alignas(16) std::uint8_t bytes[3][16];  // blue, green, red: the words' byte order
};
ChannelTables channelTables(const Frame& frame) {
    ChannelTables tables;
    for (int i = 0; i < 16; ++i) {
        tables.bytes[0][i] = frame.palette[i].b;
        tables.bytes[1][i] = frame.palette[i].g;
        tables.bytes[2][i] = frame.palette[i].r;
    }
    return tables;
}

// For processors with SSSE3's shuffle and no AVX2: 16 pixels a step.
[[gnu::target("ssse3")]] void expandWithSmallShuffles(const Frame& frame, const PaletteWords& words,
                                                      const PixelRows& out) {
    if (!fitsSixteenColours(frame)) {
        expandGeneric(frame, words, out);
        return;
    }
    const ChannelTables tables = channelTables(frame);
    __m128i table[3];
    for (int c = 0; c < 3; ++c)
        table[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.bytes[c]));
    const __m128i highNibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    const Runs runs = runsOf(frame, out);
    for (int run = 0; run < runs.count; ++run) {
        const std::uint8_t* source = frame.pixels + run * runs.length;
        std::uint32_t* to = out.row(run);
        std::size_t i = 0;
        for (; i + 16 <= runs.length; i += 16) {
            const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
            const __m128i strays = _mm_and_si128(indices, highNibbles);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(strays, _mm_setzero_si128())) != 0xFFFF) {
                expandThroughWords(words, source + i, 16, to + i);
                continue;
            }
            const __m128i blue = _mm_shuffle_epi8(table[0], indices);
            const __m128i green = _mm_shuffle_epi8(table[1], indices);
            const __m128i red = _mm_shuffle_epi8(table[2], indices);
            const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
            const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
            const __m128i redAlphaLow = _mm_unpacklo_epi8(red, opaque);
            const __m128i redAlphaHigh = _mm_unpackhi_epi8(red, opaque);
            auto* block = reinterpret_cast<__m128i*>(to + i);
            _mm_storeu_si128(block, _mm_unpacklo_epi16(blueGreenLow, redAlphaLow));
            _mm_storeu_si128(block + 1, _mm_unpackhi_epi16(blueGreenLow, redAlphaLow));
            _mm_storeu_si128(block + 2, _mm_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
            _mm_storeu_si128(block + 3, _mm_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
        }
        expandThroughWords(words, source + i, runs.length - i, to + i);
    }
}

// The doubled words with bit-field extracts: one instruction per index where
// a shift and a byte move take two, and the lookups' own instructions are
// what sets the pace. Sixteen pixels a step, their indices read first.
[[gnu::target("avx2,bmi")]] void expandThroughDoubledWordsBmi(const PaletteWords& words,
                                                              const DoubledWords& doubled,
                                                              const std::uint8_t* indices,
                                                              std::size_t count,
                                                              std::uint32_t* out) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        std::uint64_t eights[2];
        std::memcpy(eights, indices + i, sizeof eights);
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t low = eights[k], high = low >> 32;
            auto* to = reinterpret_cast<__m128i*>(out + i + 8 * k);
            _mm_storeu_si128(to, fourWords(doubled, low & 0xFF, _bextr_u64(low, 8, 8),
                                           _bextr_u64(low, 16, 8), _bextr_u64(low, 24, 8)));
            _mm_storeu_si128(to + 1, fourWords(doubled, high & 0xFF, _bextr_u64(high, 8, 8),
                                               _bextr_u64(high, 16, 8), high >> 24));
        }
    }
    expandThroughWords(words, indices + i, count - i, out + i);
}

// Unpacking works within each 128-bit lane; lane swaps put the words in
// pixel order. A gather of eight words is slower than the doubled words on
// the processors measured.
[[gnu::target("avx2,bmi")]] void expandWithShuffles(const Frame& frame, const PaletteWords& words,
                                                    const PixelRows& out) {
    const Runs runs = runsOf(frame, out);
    if (!fitsSixteenColours(frame)) {
        const DoubledWords doubled = doubledWords(words);
        for (int run = 0; run < runs.count; ++run) {
            expandThroughDoubledWordsBmi(words, doubled, frame.pixels + run * runs.length,
                                         runs.length, out.row(run));
        }
        return;
    }
    const ChannelTables tables = channelTables(frame);
    __m256i table[3];
    for (int c = 0; c < 3; ++c) {
        table[c] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(tables.bytes[c])));
    }
    const __m256i highNibbles = _mm256_set1_epi8(static_cast<char>(0xF0));
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    for (int run = 0; run < runs.count; ++run) {
        const std::uint8_t* source = frame.pixels + run * runs.length;
        std::uint32_t* to = out.row(run);
        std::size_t i = 0;
        for (; i + 32 <= runs.length; i += 32) {
            const __m256i indices =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
            if (!_mm256_testz_si256(indices, highNibbles)) {
                expandThroughWords(words, source + i, 32, to + i);
                continue;
            }
            const __m256i blue = _mm256_shuffle_epi8(table[0], indices);
            const __m256i green = _mm256_shuffle_epi8(table[1], indices);
            const __m256i red = _mm256_shuffle_epi8(table[2], indices);
            const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green);
            const __m256i blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
            const __m256i redAlphaLow = _mm256_unpacklo_epi8(red, opaque);
            const __m256i redAlphaHigh = _mm256_unpackhi_epi8(red, opaque);
            // Pixels 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
            const __m256i w0 = _mm256_unpacklo_epi16(blueGreenLow, redAlphaLow);
            const __m256i w1 = _mm256_unpackhi_epi16(blueGreenLow, redAlphaLow);
            const __m256i w2 = _mm256_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
            const __m256i w3 = _mm256_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
            auto* block = reinterpret_cast<__m256i*>(to + i);
            _mm256_storeu_si256(block, _mm256_permute2x128_si256(w0, w1, 0x20));
            _mm256_storeu_si256(block + 1, _mm256_permute2x128_si256(w2, w3, 0x20));
            _mm256_storeu_si256(block + 2, _mm256_permute2x128_si256(w0, w1, 0x31));
            _mm256_storeu_si256(block + 3, _mm256_permute2x128_si256(w2, w3, 0x31));
        }
        expandThroughWords(words, source + i, runs.length - i, to + i);
    }
}

// 64 pixels at a time with byte permutes: each colour channel is a 256-byte
// table in four registers, looked up for 64 indices by two two-register
// permutes and a blend on the index's top bit. The channels are then
// interleaved into words; the indices are reordered first so that the
// in-lane interleaving leaves the words in pixel order.
// Position 16 lane + 4 k + t of the channel registers ends up as word t of
// lane `lane` in output register k, which must hold pixel 16 k + 4 lane + t.
constexpr std::array<std::uint8_t, 64> kInterleaveOrder = [] {
    std::array<std::uint8_t, 64> order{};
    for (int lane = 0; lane < 4; ++lane) {
        for (int k = 0; k < 4; ++k) {
            for (int t = 0; t < 4; ++t)
                order[16 * lane + 4 * k + t] = static_cast<std::uint8_t>(16 * k + 4 * lane + t);
        }
    }
    return order;
}();

// The pixels past a run's last whole block go through the words.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void expandWithPermutes(const Frame& frame,
                                                                       const PaletteWords& words,
                                                                       const PixelRows& out) {
    alignas(64) std::uint8_t channels[3][256];  // blue, green, red: the words' byte order
    for (int i = 0; i < 256; ++i) {
        channels[0][i] = frame.palette[i].b;
        channels[1][i] = frame.palette[i].g;
        channels[2][i] = frame.palette[i].r;
    }
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c) {
        for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(channels[c] + 64 * q);
    }
    const __m512i order = _mm512_loadu_si512(kInterleaveOrder.data());
    const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
    const Runs runs = runsOf(frame, out);
    for (int run = 0; run < runs.count; ++run) {
        const std::uint8_t* source = frame.pixels + run * runs.length;
        std::uint32_t* to = out.row(run);
        std::size_t i = 0;
        for (; i + 64 <= runs.length; i += 64) {
            // The zero-masking form: the plain one trips a false uninitialised
            // warning in GCC 12's header.
            const __m512i indices =
                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(source + i));
            const __mmask64 upperHalf = _mm512_movepi8_mask(indices);
            __m512i channel[3];
            for (int c = 0; c < 3; ++c) {
                channel[c] = _mm512_mask_blend_epi8(
                    upperHalf, _mm512_permutex2var_epi8(table[c][0], indices, table[c][1]),
                    _mm512_permutex2var_epi8(table[c][2], indices, table[c][3]));
            }
            const __m512i blueGreenLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
            const __m512i blueGreenHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
            const __m512i redAlphaLow = _mm512_unpacklo_epi8(channel[2], opaque);
            const __m512i redAlphaHigh = _mm512_unpackhi_epi8(channel[2], opaque);
            _mm512_storeu_si512(to + i, _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow));
            _mm512_storeu_si512(to + i + 16, _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow));
            _mm512_storeu_si512(to + i + 32, _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
            _mm512_storeu_si512(to + i + 48, _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
        }
        expandThroughWords(words, source + i, runs.length - i, to + i);
    }
}
#endif

bool supported(FramePath path) {
#if KALEIDRA_X86_PATHS
    switch (path) {
        case FramePath::Generic:
            return true;
        case FramePath::Ssse3:
            return processorFeatures().ssse3;
        case FramePath::Avx2:
            return processorFeatures().avx2 && processorFeatures().bmi1;
        case FramePath::Vbmi:
            return processorFeatures().avx512f && processorFeatures().avx512bw &&
                   processorFeatures().avx512vbmi;
    }
    return false;
#else
    return path == FramePath::Generic;
#endif
}

FramePath fastestPath() {
    for (FramePath path : {FramePath::Vbmi, FramePath::Avx2, FramePath::Ssse3}) {
        if (supported(path)) return path;
    }
    return FramePath::Generic;
}

FramePath& chosenPath() {
    static FramePath path = fastestPath();
    return path;
}

void renderGraphics(const Frame& frame, const PixelRows& out) {
    const PaletteWords words = paletteWords(frame);
    switch (chosenPath()) {
#if KALEIDRA_X86_PATHS
        case FramePath::Vbmi:
            expandWithPermutes(frame, words, out);
            return;
        case FramePath::Avx2:
            expandWithShuffles(frame, words, out);
            return;
        case FramePath::Ssse3:
            expandWithSmallShuffles(frame, words, out);
            return;
#endif
        default:
            expandGeneric(frame, words, out);
            return;
    }
}

// The line-drawing codes reach into the ninth dot column so their lines join.
bool extendsIntoNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// For each glyph row, a word of ones under every lit dot of the eight, so
// that a scan line is eight selects the compiler does four at a time.
using DotMasks = std::array<std::array<std::uint32_t, 8>, 256>;
constexpr DotMasks kDotMasks = [] {
    DotMasks masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int dot = 0; dot < 8; ++dot) masks[bits][dot] = (bits >> (7 - dot)) & 1 ? ~0u : 0u;
    }
    return masks;
}();

void drawCell(const PixelRows& out, const Frame& frame, const PaletteWords& words, int row,
              int column, bool blinkVisible, bool withCursor) {
    const Font& font = font8x16();
    const TextCell& cell = frame.cell(row, column);
    const std::uint32_t foreground = words[textForeground(cell.attribute)];
    const std::uint32_t background = words[textBackground(cell.attribute)];
    const std::uint32_t difference = foreground ^ background;
    const bool hidden = textBlinks(cell.attribute) && !blinkVisible;
    const bool reachesNinth = extendsIntoNinthColumn(cell.code);
    const int left = column * kTextCellWidth;
    const int top = row * kTextCellHeight;
    for (int line = 0; line < kTextCellHeight; ++line) {
        const bool underline = withCursor && line >= kCursorFirstRow;
        const std::uint8_t glyphBits = hidden ? 0 : font.row(cell.code, line);
        const std::uint8_t bits = underline ? 0xFF : glyphBits;
        // The ninth dot repeats the eighth for the line-drawing codes.
        const bool ninthDot = underline || (reachesNinth && (glyphBits & 0x01) != 0);
        const std::array<std::uint32_t, 8>& mask = kDotMasks[bits];
        std::uint32_t* to = out.row(top + line) + left;
        for (int dot = 0; dot < 8; ++dot) to[dot] = background ^ (difference & mask[dot]);
        to[8] = ninthDot ? foreground : background;
    }
}

// The cells of rows [firstRow, endRow) and columns [firstColumn, endColumn).
struct CellBlock {
    int firstRow, endRow, firstColumn, endColumn;
};

void renderCells(const Frame& frame, const PixelRows& out, const PaletteWords& words,
                 CellBlock cells, bool blinkVisible, bool showCursor) {
    const bool cursorShown = showCursor && frame.cursorVisible;
    for (int row = cells.firstRow; row < cells.endRow; ++row) {
        for (int column = cells.firstColumn; column < cells.endColumn; ++column) {
            const bool withCursor =
                cursorShown && row == frame.cursorRow && column == frame.cursorColumn;
            drawCell(out, frame, words, row, column, blinkVisible, withCursor);
        }
    }
}

void renderText(const Frame& frame, const PixelRows& out, bool blinkVisible, bool showCursor) {
    renderCells(frame, out, paletteWords(frame), {0, frame.textRows, 0, frame.textColumns},
                blinkVisible, showCursor);
}

// The cells an area of text pixels touches, within the grid.
CellBlock cellsUnder(const Frame& frame, PixelArea area) {
    const auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };
    return {std::clamp(area.y / kTextCellHeight, 0, frame.textRows),
            std::clamp(ceilDiv(area.y + area.height, kTextCellHeight), 0, frame.textRows),
            std::clamp(area.x / kTextCellWidth, 0, frame.textColumns),
            std::clamp(ceilDiv(area.x + area.width, kTextCellWidth), 0, frame.textColumns)};
}

}  // namespace

PixelSize renderedSize(const Frame& frame) {
    if (frame.isText) return {frame.textColumns * kTextCellWidth, frame.textRows * kTextCellHeight};
    return {frame.width, frame.height};
}

void renderFrame(const Frame& frame, const PixelRows& out, bool blinkVisible, bool showCursor) {
    assert((PixelSize{out.width, out.height} == renderedSize(frame)) && out.pitch >= out.width);
    if (frame.isText) {
        renderText(frame, out, blinkVisible, showCursor);
    } else {
        renderGraphics(frame, out);
    }
}

void renderFrameAreas(const Frame& frame, const PixelRows& out, const std::vector<PixelArea>& areas,
                      bool blinkVisible, bool showCursor) {
    if (!frame.isText) {
        renderFrame(frame, out, blinkVisible, showCursor);
        return;
    }
    assert((PixelSize{out.width, out.height} == renderedSize(frame)) && out.pitch >= out.width);
    const PaletteWords words = paletteWords(frame);
    for (const PixelArea& area : areas) {
        if (area.empty()) continue;
        renderCells(frame, out, words, cellsUnder(frame, area), blinkVisible, showCursor);
    }
}

void renderFrame(const Frame& frame, Image& image, bool blinkVisible, bool showCursor) {
    const PixelSize size = renderedSize(frame);
    image.resize(size.width, size.height);
    renderFrame(frame, image.rows(), blinkVisible, showCursor);
}

const char* framePathName(FramePath path) {
    switch (path) {
        case FramePath::Generic:
            return "generic";
        case FramePath::Ssse3:
            return "ssse3";
        case FramePath::Avx2:
            return "avx2";
        case FramePath::Vbmi:
            return "avx512vbmi";
    }
    return "?";
}

bool processorHas(FramePath path) { return supported(path); }

FramePath framePath() { return chosenPath(); }

bool forceFramePath(FramePath path) {
    if (!supported(path)) return false;
    chosenPath() = path;
    return true;
}

}  // namespace kaleidra
