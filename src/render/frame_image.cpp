#include "render/frame_image.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/adapter/font.h"
#include "machine/adapter/modes.h"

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
// pairs of words, indexed by both indices' low nibbles. Eight indices at
// a time fold into four pair indices; eight with an index of 16 or more go
// through the words instead.
using PairWords = std::array<std::uint64_t, 256>;

bool fitsSixteenColours(const Frame& frame) {
    const ModeInfo* mode = findMode(frame.mode);
    return mode != nullptr && mode->attributeCount <= 16;
}

void expandThroughPairs(const PaletteWords& words, const std::uint8_t* indices, std::size_t count,
                        std::uint32_t* out, const PairWords& pairs) {
    constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, indices + i, sizeof eight);
        if ((eight & ~kLowNibbles) != 0) {
            expandThroughWords(words, indices + i, 8, out + i);
            continue;
        }
        // Bytes 0, 2, 4 and 6 become first index | second index << 4.
        const std::uint64_t folded = eight | eight >> 4;
        for (int k = 0; k < 4; ++k) {
            const std::uint64_t pair = pairs[(folded >> (16 * k)) & 0xFF];
            std::memcpy(out + i + 2 * k, &pair, sizeof pair);
        }
    }
    for (; i < count; ++i) out[i] = words[indices[i]];
}

void expandGeneric(const Frame& frame, const PaletteWords& words, const PixelRows& out) {
    const Runs runs = runsOf(frame, out);
    if constexpr (std::endian::native == std::endian::little) {
        if (fitsSixteenColours(frame)) {
            PairWords pairs;
            for (std::size_t second = 0; second < 16; ++second) {
                for (std::size_t first = 0; first < 16; ++first)
                    pairs[second << 4 | first] = std::uint64_t{words[second]} << 32 | words[first];
            }
            for (int run = 0; run < runs.count; ++run) {
                expandThroughPairs(words, frame.pixels + run * runs.length, runs.length,
                                   out.row(run), pairs);
            }
            return;
        }
    }
    for (int run = 0; run < runs.count; ++run)
        expandThroughWords(words, frame.pixels + run * runs.length, runs.length, out.row(run));
}

#if KALEIDRA_X86_PATHS
// The modes of up to 16 colours: each channel is a 16-byte table that one
// shuffle looks up for 32 indices; unpacking interleaves the channels into
// words within each 128-bit lane, and lane swaps put the words in pixel
// order. 32 indices with one of 16 or more go through the words, as do the
// modes of more colours (a gather of eight words is slower than eight loads
// on the processors measured).
[[gnu::target("avx2")]] void expandWithShuffles(const Frame& frame, const PaletteWords& words,
                                                const PixelRows& out) {
    if (!fitsSixteenColours(frame)) {
        expandGeneric(frame, words, out);
        return;
    }
    alignas(16) std::uint8_t channels[3][16];  // blue, green, red: the words' byte order
    for (int i = 0; i < 16; ++i) {
        channels[0][i] = frame.palette[i].b;
        channels[1][i] = frame.palette[i].g;
        channels[2][i] = frame.palette[i].r;
    }
    __m256i table[3];
    for (int c = 0; c < 3; ++c) {
        table[c] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(channels[c])));
    }
    const __m256i highNibbles = _mm256_set1_epi8(static_cast<char>(0xF0));
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    const Runs runs = runsOf(frame, out);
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
        if (i < runs.length) expandThroughWords(words, source + i, runs.length - i, to + i);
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
        if (i < runs.length) expandThroughWords(words, source + i, runs.length - i, to + i);
    }
}
#endif

bool supported(FramePath path) {
#if KALEIDRA_X86_PATHS
    switch (path) {
        case FramePath::Generic:
            return true;
        case FramePath::Avx2:
            return __builtin_cpu_supports("avx2");
        case FramePath::Vbmi:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
    }
    return false;
#else
    return path == FramePath::Generic;
#endif
}

FramePath fastestPath() {
    for (FramePath path : {FramePath::Vbmi, FramePath::Avx2}) {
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

void renderText(const Frame& frame, const PixelRows& out, bool blinkVisible, bool showCursor) {
    const PaletteWords words = paletteWords(frame);
    const bool cursorShown = showCursor && frame.cursorVisible;
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            const bool withCursor =
                cursorShown && row == frame.cursorRow && column == frame.cursorColumn;
            drawCell(out, frame, words, row, column, blinkVisible, withCursor);
        }
    }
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

void renderFrame(const Frame& frame, Image& image, bool blinkVisible, bool showCursor) {
    const PixelSize size = renderedSize(frame);
    image.resize(size.width, size.height);
    renderFrame(frame, image.rows(), blinkVisible, showCursor);
}

const char* framePathName(FramePath path) {
    switch (path) {
        case FramePath::Generic:
            return "generic";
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
