/*
 * Encodes a rectangle of a picture as one string of terminal escape sequences, either sixel or
 * kitty. sixelImage() first gives every pixel a register number through Registers, then writes the
 * palette, then the picture in bands of six rows, one pass over the band for each register in it.
 * kittyImage() needs no palette: it lays the pixels out as RGB bytes, encodes them in base64 and
 * sends them in chunks. Neither keeps state between calls.
 */
#include "hosts/terminal/pixel_image.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kaleidra {

namespace {

constexpr int kBand = 6;
constexpr std::size_t kRegisters = 256;
constexpr std::size_t kKittyChunk = 4096;  // base64 bytes in one escape sequence

// Adding 127, about half the divisor, rounds to the nearest percent: 2 gives 327 / 255 = 1, and
// 255 gives 100.
int percentOf(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// Squared distance over the three low bytes of the words; the top byte is ignored. Only
// comparisons are made with it, so no root is needed.
long distance(std::uint32_t a, std::uint32_t b) {
    long sum = 0;
    for (int shift : {0, 8, 16}) {
        const long d =
            static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Colour registers for the picture's words; past 256 colours (never the
// case for a frame), a word takes the nearest register.
class Registers {
public:
    // Registers are numbered in the order their colours first appear, so words()[i] is the colour
    // of register i. The answer stays below 256 and fits the byte that sixelImage() stores it in.
    int of(std::uint32_t word) {
        if (const auto found = index_.find(word); found != index_.end()) return found->second;
        int chosen = 0;
        if (words_.size() < kRegisters) {
            chosen = static_cast<int>(words_.size());
            words_.push_back(word);
        } else {
            for (std::size_t i = 1; i < words_.size(); ++i) {
                // The strict comparison leaves a tie with the lower register.
                if (distance(words_[i], word) < distance(words_[chosen], word))
                    chosen = static_cast<int>(i);
            }
        }
        // A colour that had to share a register is remembered as well, so the search runs once for
        // it.
        index_.emplace(word, chosen);
        return chosen;
    }
    const std::vector<std::uint32_t>& words() const { return words_; }

private:
    std::unordered_map<std::uint32_t, int> index_;
    std::vector<std::uint32_t> words_;
};

// One sixel character `count` times, run-length coded where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
    // Four is the first count that gains: !4~ takes three characters instead of four, while !3~
    // would be as long as the plain run.
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

std::string sixelImage(const Image& picture, PixelArea area) {
    assert(area.x >= 0 && area.y >= 0 && area.x + area.width <= picture.width);
    // An area 16 pixels high becomes 18, so up to five rows below it are read and painted too; the
    // picture must have them.
    const int height = (area.height + kBand - 1) / kBand * kBand;
    assert(area.y + height <= picture.height);
    // Each pixel's register, band by band.
    Registers registers;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(area.width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row =
            picture.pixels.data() + static_cast<std::size_t>(area.y + y) * picture.width + area.x;
        for (int x = 0; x < area.width; ++x) {
            indices[static_cast<std::size_t>(y) * area.width + x] =
                static_cast<std::uint8_t>(registers.of(row[x]));
        }
    }
    std::string out =
        "\x1bP0;1;0q\"1;1;" + std::to_string(area.width) + ';' + std::to_string(height);
    // The palette goes out before the bands, which name registers by number only.
    for (std::size_t i = 0; i < registers.words().size(); ++i) {
        const Rgb colour = rgbOf(registers.words()[i]);
        out += '#' + std::to_string(i) + ";2;" + std::to_string(percentOf(colour.r)) + ';' +
               std::to_string(percentOf(colour.g)) + ';' + std::to_string(percentOf(colour.b));
    }
    // One row of column bytes for each register, used again for every band and blanked only when a
    // register first turns up in one.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(area.width) * kRegisters);
    std::vector<int> used;
    std::array<bool, kRegisters> inBand{};
    for (int band = 0; band < height / kBand; ++band) {
        // The six bits of every column for each register the band uses.
        for (const int index : used) inBand[static_cast<std::size_t>(index)] = false;
        // Emptied only after the loop above has used it to reset the flags of the previous band.
        used.clear();
        for (int row = 0; row < kBand; ++row) {
            const std::uint8_t* line =
                indices.data() + static_cast<std::size_t>(band * kBand + row) * area.width;
            for (int x = 0; x < area.width; ++x) {
                std::uint8_t* column = bits.data() + static_cast<std::size_t>(line[x]) * area.width;
                if (!inBand[line[x]]) {
                    inBand[line[x]] = true;
                    used.push_back(line[x]);
                    std::fill(column, column + area.width, 0);
                }
                // The top row of the band is bit 0: a column with this colour in rows 0 and 2
                // holds 1 + 4 = 5 and is written as '?' + 5, which is D.
                column[x] |= static_cast<std::uint8_t>(1u << row);
            }
        }
        for (std::size_t u = 0; u < used.size(); ++u) {
            // Returns to the left edge of the same band, so the next register is laid over the
            // columns already written.
            if (u > 0) out += '$';
            out += '#' + std::to_string(used[u]);
            const std::uint8_t* column =
                bits.data() + static_cast<std::size_t>(used[u]) * area.width;
            int end = area.width;
            while (end > 0 && column[end - 1] == 0) --end;  // a blank tail paints nothing
            for (int x = 0; x < end;) {
                int run = x + 1;
                while (run < end && column[run] == column[x]) ++run;
                // Six bits reach 63 at most, so the characters run from ? to ~. A zero column
                // inside the line is written as ?, which only moves on.
                appendRun(out, static_cast<char>('?' + column[x]), run - x);
                x = run;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string kittyImage(const Image& picture, PixelArea area, int columns, int rows, int layer) {
    static constexpr char kBase64[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string rgb;
    rgb.reserve(static_cast<std::size_t>(area.width) * area.height * 3);
    for (int y = 0; y < area.height; ++y) {
        const std::uint32_t* row =
            picture.pixels.data() + static_cast<std::size_t>(area.y + y) * picture.width + area.x;
        for (int x = 0; x < area.width; ++x) {
            const Rgb colour = rgbOf(row[x]);
            rgb += static_cast<char>(colour.r);
            rgb += static_cast<char>(colour.g);
            rgb += static_cast<char>(colour.b);
        }
    }
    std::string encoded;
    encoded.reserve((rgb.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Three bytes a pixel make the length a multiple of three, so here this is 3 each time and
        // no padding comes out.
        const std::size_t left = std::min<std::size_t>(3, rgb.size() - i);
        std::uint32_t group = 0;
        // Where char is signed, a byte from 0x80 up would be negative and its sign bits would
        // overwrite the earlier bytes of the group; the cast prevents that.
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < left ? static_cast<std::uint8_t>(rgb[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            encoded += k <= left ? kBase64[(group >> (18 - 6 * k)) & 63] : '=';
    }
    std::string out;
    // The second condition sends one block even when the area is empty. A 50 x 50 area makes 10000
    // characters, sent as 4096, 4096 and 1808.
    for (std::size_t at = 0; at < encoded.size() || at == 0; at += kKittyChunk) {
        const bool last = at + kKittyChunk >= encoded.size();
        out += "\x1b_G";
        // Size, cells and layer go with the first chunk; later ones carry just the m flag and
        // continue the same image.
        if (at == 0) {
            out += "a=T,f=24,s=" + std::to_string(area.width) +
                   ",v=" + std::to_string(area.height) + ",c=" + std::to_string(columns) +
                   ",r=" + std::to_string(rows) + ",z=" + std::to_string(layer) + ",q=2,";
        }
        out += last ? "m=0;" : "m=1;";
        // append() stops at the end of encoded, so the last chunk may be shorter.
        out.append(encoded, at, kKittyChunk);
        out += "\x1b\\";
    }
    return out;
}

}  // namespace kaleidra
