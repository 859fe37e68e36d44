/*
 * Sends a part of a picture to the terminal as a kitty image. KittyProtocol::appendImage settles
 * which cells to send, copies their pixels into covered_, fills the cells under text there, moves
 * the cursor and hands the copy to kittyImage(), which turns it into RGB bytes, compresses them,
 * encodes them in base64 and cuts the result into chunks. layers_ links one call to the next: an
 * image goes one z-index above the one before it, until a whole picture or appendRemoveAll()
 * starts the count again.
 */
#include "hosts/terminal/kitty_protocol.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hosts/terminal/escape_sequences.h"
#include "hosts/terminal/pixel_protocol.h"

namespace kaleidra {

namespace {

// A multiple of four, so a cut between chunks falls between whole base64 groups.
constexpr std::size_t kChunk = 4096;  // base64 bytes in one escape sequence

std::string base64(const std::vector<unsigned char>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < left ? bytes[i + k] : 0u);
        // With n bytes left, n + 1 characters carry data and the rest is padding: a single 0x4D
        // makes the group 0x4D0000, whose first two sextets are 19 and 16, giving TQ==.
        for (std::size_t k = 0; k < 4; ++k)
            encoded += k <= left ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return encoded;
}

}  // namespace

std::string kittyImage(const Image& picture, PixelArea area, int columns, int rows, int layer) {
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(area.width) * area.height * 3);
    for (int y = 0; y < area.height; ++y) {
        // Rows lie picture.width words apart, however narrow the area is; the caller must keep the
        // area inside the picture.
        const std::uint32_t* row =
            picture.pixels.data() + static_cast<std::size_t>(area.y + y) * picture.width + area.x;
        for (int x = 0; x < area.width; ++x) {
            const Rgb colour = rgbOf(row[x]);
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
        }
    }
    // The frame's few colours in long runs: the fastest level already
    // shrinks them many times over.
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return {};  // only when out of memory: the part stays as it was
    }
    // compress2 took packedSize as the room it had and left in it the length it used; the bytes
    // past that are not part of the stream.
    packed.resize(packedSize);
    const std::string encoded = base64(packed);
    std::string out;
    for (std::size_t at = 0; at < encoded.size(); at += kChunk) {
        // 10000 characters go out in chunks starting at 0, 4096 and 8192, with more at 1, 1 and 0;
        // exactly 4096 characters make a single chunk with 0.
        const int more = at + kChunk < encoded.size() ? 1 : 0;
        const std::string control =
            at == 0 ? escape(Escape::KittyImageControl,
                             {area.width, area.height, columns, rows, layer, more})
                    : escape(Escape::KittyMoreControl, {more});
        appendEscape(out, Escape::KittyChunk,
                     {control, std::string_view(encoded).substr(at, kChunk)});
    }
    return out;
}

namespace {

class KittyProtocol : public PixelProtocol {
public:
    int pictureRows(int rows) const override { return rows; }
    // Kitty draws text over a picture without hiding it.
    bool showsThroughText() const override { return true; }
    int rowsReachedBelow() const override { return 0; }
    // Kitty (0.26) goes on showing the text of cells that change in the
    // update that brings its first image.
    bool clearsBeforeFirstPicture() const override { return true; }

    void appendImage(const CellPicture& picture, CellArea area,
                     const std::vector<PlacedCell>& covers, std::string& out) override {
        // Kitty keeps every image placed: each part goes over the last one,
        // and every so many the picture is replaced whole.
        const CellArea whole{0, 0, picture.place.rows, picture.place.columns};
        // The area is widened before anything is worked out from it. After a whole image there is
        // room for 63 parts; the next one finds layers_ at 64 and becomes whole.
        if (area == whole || layers_ >= kKittyLayers) {
            area = whole;
            appendRemoveAll(out);
        }
        // Taken after appendRemoveAll() may have reset layers_, so a whole image gets the lowest
        // layer.
        const int layer = kKittyLowestLayer + layers_++;
        const CellPixels cell = picture.cell;
        const PixelArea pixels{area.column * cell.width, area.row * cell.height,
                               area.columns * cell.width, area.rows * cell.height};
        // The picture is const and must keep its own pixels for the time when the text goes away,
        // so the fills are made in a copy.
        covered_.resize(pixels.width, pixels.height);
        for (int y = 0; y < pixels.height; ++y) {
            std::memcpy(covered_.pixels.data() + static_cast<std::size_t>(y) * pixels.width,
                        picture.pixels.pixels.data() +
                            static_cast<std::size_t>(pixels.y + y) * picture.pixels.width +
                            pixels.x,
                        sizeof(std::uint32_t) * static_cast<std::size_t>(pixels.width));
        }
        for (const PlacedCell& cover : covers) {
            // Covers count from the picture's corner, the copy from the part's: with cells of 8 x
            // 16 pixels, a cover at row 3, column 5 in a part starting at row 2, column 4 fills
            // pixel rows 16 to 31 and columns 8 to 15.
            const int row = cover.row - area.row, column = cover.column - area.column;
            if (row < 0 || row >= area.rows || column < 0 || column >= area.columns) continue;
            const std::uint32_t colour = pixelWord(cover.cell.background);
            for (int y = row * cell.height; y < (row + 1) * cell.height; ++y) {
                std::uint32_t* line =
                    covered_.pixels.data() + static_cast<std::size_t>(y) * covered_.width;
                std::fill(line + column * cell.width, line + (column + 1) * cell.width, colour);
            }
        }
        // Places count from 0, the terminal's cursor positions from 1.
        appendEscape(out, Escape::CursorTo,
                     {picture.place.row + area.row + 1, picture.place.column + area.column + 1});
        out += kittyImage(covered_, {0, 0, pixels.width, pixels.height}, area.columns, area.rows,
                          layer);
    }

    void appendRemoveAll(std::string& out) override {
        appendEscape(out, Escape::KittyDeleteImages);
        // Goes with the deletion: with no image left to lie above, the layers can start from the
        // lowest again.
        layers_ = 0;
    }

private:
    int layers_ = 0;  // images placed since the last whole one
    Image covered_;   // the part's pixels with the text's cells filled
};

}  // namespace

std::unique_ptr<PixelProtocol> makeKittyProtocol() { return std::make_unique<KittyProtocol>(); }

}  // namespace kaleidra
