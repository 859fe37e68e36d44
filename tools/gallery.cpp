// Tool for scripts/gallery.sh: the gallery's pictures from the program's own
// screenshots.
//
//   kaleidra_gallery wide SCREEN.png OUT.png
//       the screenshot at the 4:3 size recordings have, by nearest pixels
//   kaleidra_gallery sheet OUT.png COLUMNS SCREEN.png LABEL [SCREEN.png LABEL]...
//       a contact sheet: every screenshot shown at 4:3 in a cell of its own,
//       in order, row by row, its label below it in the program's 8x16 font

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "capture/gif_recorder.h"
#include "machine/adapter/font.h"
#include "machine/console/cp437.h"
#include "png_picture.h"

namespace {

using kaleidra::tools::Picture;
using kaleidra::tools::readPng;
using kaleidra::tools::Rgba;
using kaleidra::tools::ToolError;
using kaleidra::tools::writePng;

// The thumbnail is 4:3 like the screens it shows, and the label row is as high as the 8x16 font.
// At 8 dots a character, 320 dots hold 40 characters of label.
constexpr int kThumbWidth = 320;
constexpr int kThumbHeight = 240;
constexpr int kGap = 16;
constexpr int kLabelHeight = 16;
constexpr int kLabelGap = 6;
constexpr Rgba kSheetColour{0x30, 0x30, 0x30, 0xFF};
constexpr Rgba kLabelColour{0xAA, 0xAA, 0xAA, 0xFF};

Picture blank(int width, int height, Rgba colour) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return picture;
}

// Every mode fills a 4:3 screen; the recording's 4:3 size keeps every pixel
// sharp by repeating whole pixels.
Picture wide(const Picture& screen) {
    const kaleidra::CanvasSize size = kaleidra::gifCanvasSize(screen.width, screen.height, {});
    Picture out = blank(size.width, size.height, {});
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Multiplying before dividing keeps the mapping in whole numbers and inside the
            // screen, since x is at most size.width - 1. On a canvas twice as wide as the screen,
            // x = 6 and x = 7 both read column 3.
            out.at(x, y) =
                screen.at(x * screen.width / size.width, y * screen.height / size.height);
        }
    }
    return out;
}

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// A screen as wide as a thumbnail keeps its pixels, rows repeated; a wider
// one is shrunk by area, each thumbnail pixel the average of the screen
// pixels it covers, so that text and fine lines stay legible.
Picture thumbnail(const Picture& screen) {
    Picture out = blank(kThumbWidth, kThumbHeight, {});
    if (screen.width == kThumbWidth) {
        for (int y = 0; y < kThumbHeight; ++y) {
            for (int x = 0; x < kThumbWidth; ++x) {
                // With 200 rows stretched to 240, every sixth row is doubled: y = 0 and 1 both
                // read row 0, y = 6 and 7 both read row 5.
                out.at(x, y) = screen.at(x, y * screen.height / kThumbHeight);
            }
        }
        return out;
    }
    // Screen pixels per thumbnail pixel, usually fractional. A 720-wide screen gives 2.25, so i =
    // 1 covers 2.25..4.5: column 2 by 0.75, column 3 whole and column 4 by 0.5.
    const double stepX = static_cast<double>(screen.width) / kThumbWidth;
    const double stepY = static_cast<double>(screen.height) / kThumbHeight;
    for (int j = 0; j < kThumbHeight; ++j) {
        const double y0 = j * stepY, y1 = (j + 1) * stepY;
        for (int i = 0; i < kThumbWidth; ++i) {
            const double x0 = i * stepX, x1 = (i + 1) * stepX;
            double r = 0, g = 0, b = 0, area = 0;
            // The last pixel touched is ceil(end) - 1, so a span ending exactly at 4 stops at
            // pixel 3. The min keeps a rounding error at the far edge from reaching past the
            // screen.
            const int lastY = std::min(screen.height - 1, static_cast<int>(std::ceil(y1)) - 1);
            const int lastX = std::min(screen.width - 1, static_cast<int>(std::ceil(x1)) - 1);
            for (int y = static_cast<int>(y0); y <= lastY; ++y) {
                const double h = overlap(y0, y1, y, y + 1);
                for (int x = static_cast<int>(x0); x <= lastX; ++x) {
                    const double w = h * overlap(x0, x1, x, x + 1);
                    const Rgba& p = screen.at(x, y);
                    r += w * p.r;
                    g += w * p.g;
                    b += w * p.b;
                    area += w;
                }
            }
            // Dividing by the weight actually gathered gives a true average even where the span
            // was cut at the edge. The clamp holds the rounded value in range before it is
            // narrowed to a byte.
            const auto channel = [&](double v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v / area), 0L, 255L));
            };
            out.at(i, j) = {channel(r), channel(g), channel(b), 0xFF};
        }
    }
    return out;
}

// Nothing is clipped or blended: the caller must leave room for the whole picture, and alpha is
// copied along with the colour.
void paste(Picture& sheet, const Picture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) sheet.at(left + x, top + y) = picture.at(x, y);
    }
}

// The label in the program's own font, cut short at `width` pixels.
void write(Picture& sheet, std::string_view text, int left, int top, int width) {
    const kaleidra::Font& font = kaleidra::font8x16();
    int x = left;
    // A character is drawn only if all 8 of its dots fit, so a label never runs into the next
    // cell.
    while (!text.empty() && x + 8 <= left + width) {
        const kaleidra::Utf8Sequence sequence = kaleidra::decodeUtf8(text);
        // At least one byte is dropped each time round, so the loop ends even if the decoder
        // reports a length of 0.
        text.remove_prefix(std::max<std::size_t>(sequence.length, 1));
        const std::optional<std::uint8_t> code =
            sequence.status == kaleidra::Utf8Sequence::Status::Complete
                ? kaleidra::unicodeToCp437(sequence.codePoint)
                : std::nullopt;
        // Malformed UTF-8 and characters outside CP437 still take one cell, shown as a question
        // mark.
        const std::uint8_t glyph = code.value_or('?');
        for (int row = 0; row < font.height; ++row) {
            const std::uint8_t bits = font.row(glyph, row);
            for (int dot = 0; dot < 8; ++dot) {
                // Bit 7 is the leftmost dot. Clear bits leave the sheet's colour in place.
                if (bits & (0x80 >> dot)) sheet.at(x + dot, top + row) = kLabelColour;
            }
        }
        x += 8;
    }
}

// `columns` must be at least 1, as it is a divisor here; main checks this. An unreadable
// screenshot throws out of the loop, before anything is written.
Picture contactSheet(const std::vector<std::pair<std::string, std::string>>& entries, int columns) {
    // Rounds up, so a partly filled last row counts: 5 entries in 2 columns need 3 rows.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    const int cellWidth = kThumbWidth + kGap;
    const int cellHeight = kThumbHeight + kLabelGap + kLabelHeight + kGap;
    // Each cell carries the gap on its right and below it; the extra kGap is the left and top
    // margin. Two columns and three rows give 16 + 2 * 336 = 688 by 16 + 3 * 278 = 850.
    Picture sheet = blank(kGap + columns * cellWidth, kGap + rows * cellHeight, kSheetColour);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int left = kGap + static_cast<int>(i) % columns * cellWidth;
        const int top = kGap + static_cast<int>(i) / columns * cellHeight;
        paste(sheet, thumbnail(readPng(entries[i].first)), left, top);
        write(sheet, entries[i].second, left, top + kThumbHeight + kLabelGap, kThumbWidth);
    }
    return sheet;
}

// Exit status 2 marks a wrong command line, as against 1 for a picture that could not be read or
// written.
int usage() {
    std::cerr << "usage: kaleidra_gallery wide SCREEN.png OUT.png\n"
                 "       kaleidra_gallery sheet OUT.png COLUMNS SCREEN.png LABEL "
                 "[SCREEN.png LABEL]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 3 && arguments[0] == "wide") {
            writePng(wide(readPng(arguments[1])), arguments[2]);
            return 0;
        }
        // Three leading arguments plus screenshot and label pairs always make an odd count, so an
        // even one means a label is missing.
        if (arguments.size() >= 5 && arguments.size() % 2 == 1 && arguments[0] == "sheet") {
            char* end = nullptr;
            const long columns = std::strtol(arguments[2].c_str(), &end, 10);
            // Trailing characters such as "4x" are refused here, and the upper bound makes the
            // later cast to int lossless.
            if (*end != '\0' || columns < 1 || columns > 64) return usage();
            std::vector<std::pair<std::string, std::string>> entries;
            for (std::size_t i = 3; i + 1 < arguments.size(); i += 2) {
                entries.emplace_back(arguments[i], arguments[i + 1]);
            }
            writePng(contactSheet(entries, static_cast<int>(columns)), arguments[1]);
            return 0;
        }
    } catch (const ToolError& error) {
        std::cerr << "kaleidra_gallery: " << error.what() << "\n";
        return 1;
    }
    return usage();
}
