#include "capture/frame_image.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/font.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KALEIDRA_BYTE_PERMUTES 1
#include <immintrin.h>
#else
#define KALEIDRA_BYTE_PERMUTES 0
#endif

namespace kaleidra {

namespace {

constexpr int kCursorFirstRow = 14;  // the cursor underlines the last two scan lines

// The line-drawing codes reach into the ninth dot column so their lines join.
bool extendsIntoNinthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

Image renderGraphics(const Frame& frame) {
    Image image{frame.width, frame.height, {}};
    image.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x)
            image.pixels.push_back(frame.palette[frame.pixel(x, y)]);
    }
    return image;
}

void drawCell(Image& image, const Frame& frame, int row, int column, bool blinkVisible,
              bool withCursor) {
    const Font& font = font8x16();
    const TextCell& cell = frame.cell(row, column);
    const Rgb foreground = frame.palette[textForeground(cell.attribute)];
    const Rgb background = frame.palette[textBackground(cell.attribute)];
    const bool hidden = textBlinks(cell.attribute) && !blinkVisible;
    const int left = column * kTextCellWidth;
    const int top = row * kTextCellHeight;
    for (int line = 0; line < kTextCellHeight; ++line) {
        const bool underline = withCursor && line >= kCursorFirstRow;
        const std::uint8_t bits = hidden ? 0 : font.row(cell.code, line);
        const bool ninthDot = extendsIntoNinthColumn(cell.code) && (bits & 0x01) != 0;
        Rgb* out = &image.pixels[static_cast<std::size_t>((top + line) * image.width + left)];
        for (int dot = 0; dot < 8; ++dot) {
            const bool lit = underline || (bits & (0x80 >> dot)) != 0;
            out[dot] = lit ? foreground : background;
        }
        out[8] = underline || ninthDot ? foreground : background;
    }
}

Image renderText(const Frame& frame, bool blinkVisible, bool showCursor) {
    Image image{frame.textColumns * kTextCellWidth, frame.textRows * kTextCellHeight, {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const bool cursorShown = showCursor && frame.cursorVisible;
    for (int row = 0; row < frame.textRows; ++row) {
        for (int column = 0; column < frame.textColumns; ++column) {
            const bool withCursor =
                cursorShown && row == frame.cursorRow && column == frame.cursorColumn;
            drawCell(image, frame, row, column, blinkVisible, withCursor);
        }
    }
    return image;
}

// A palette word per index, eight indices per load: the lookups, not the
// index reads, set the pace.
void expandThroughWords(const Frame& frame, const std::uint8_t* indices, std::size_t count,
                        std::uint32_t* out) {
    std::array<std::uint32_t, 256> words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Rgb c = frame.palette[i];
        words[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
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

// Returns how many pixels it expanded: all whole blocks of 64.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] std::size_t expandBlocksOf64(const Frame& frame,
                                                                            std::size_t count,
                                                                            std::uint32_t* out) {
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
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // The zero-masking form: the plain one trips a false uninitialised
        // warning in GCC 12's header.
        const __m512i indices = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order,
                                                              _mm512_loadu_si512(frame.pixels + i));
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
        _mm512_storeu_si512(out + i, _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow));
        _mm512_storeu_si512(out + i + 16, _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow));
        _mm512_storeu_si512(out + i + 32, _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
        _mm512_storeu_si512(out + i + 48, _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
    }
    return i;
}
#endif

}  // namespace

Image renderFrame(const Frame& frame, bool blinkVisible, bool showCursor) {
    return frame.isText ? renderText(frame, blinkVisible, showCursor) : renderGraphics(frame);
}

void expandToArgb8888(const Frame& frame, std::uint32_t* out) {
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    std::size_t done = 0;
#if KALEIDRA_BYTE_PERMUTES
    if (hasBytePermutes()) done = expandBlocksOf64(frame, count, out);
#endif
    if (done < count) expandThroughWords(frame, frame.pixels + done, count - done, out + done);
}

}  // namespace kaleidra
