#include "render/frame_image.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/adapter/font.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KALEIDRA_BYTE_PERMUTES 1
#include <immintrin.h>
#else
#define KALEIDRA_BYTE_PERMUTES 0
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

#if KALEIDRA_BYTE_PERMUTES
// 64 pixels at a time with byte permutes: each colour channel is a 256-byte
// table in four registers, looked up for 64 indices by two two-register
// permutes and a blend on the index's top bit. The channels are then
// interleaved into words; the indices are reordered first so that the
// in-lane interleaving leaves the words in pixel order.
bool hasBytePermutes() {
    static const bool supported = __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return supported;
}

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

void renderGraphics(const Frame& frame, const PixelRows& out) {
    const PaletteWords words = paletteWords(frame);
#if KALEIDRA_BYTE_PERMUTES
    if (hasBytePermutes()) {
        expandWithPermutes(frame, words, out);
        return;
    }
#endif
    const Runs runs = runsOf(frame, out);
    for (int run = 0; run < runs.count; ++run)
        expandThroughWords(words, frame.pixels + run * runs.length, runs.length, out.row(run));
}

// The line-drawing codes reach into the ninth dot column so their lines join.
bool extendsIntoNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

void drawCell(const PixelRows& out, const Frame& frame, const PaletteWords& words, int row,
              int column, bool blinkVisible, bool withCursor) {
    const Font& font = font8x16();
    const TextCell& cell = frame.cell(row, column);
    const std::uint32_t foreground = words[textForeground(cell.attribute)];
    const std::uint32_t background = words[textBackground(cell.attribute)];
    const bool hidden = textBlinks(cell.attribute) && !blinkVisible;
    const int left = column * kTextCellWidth;
    const int top = row * kTextCellHeight;
    for (int line = 0; line < kTextCellHeight; ++line) {
        const bool underline = withCursor && line >= kCursorFirstRow;
        const std::uint8_t glyphBits = hidden ? 0 : font.row(cell.code, line);
        const bool ninthDot = extendsIntoNinthColumn(cell.code) && (glyphBits & 0x01) != 0;
        // Bit 8 - dot is lit for dot 0..8, the ninth dot below the eighth.
        const unsigned bits = underline ? 0x1FFu : unsigned{glyphBits} << 1 | (ninthDot ? 1u : 0u);
        std::uint32_t* to = out.row(top + line) + left;
        for (int dot = 0; dot < kTextCellWidth; ++dot)
            to[dot] = (bits >> (8 - dot)) & 1u ? foreground : background;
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

}  // namespace kaleidra
