/*
 * Decodes a sixel stream into pixel words. A single pass over the bytes tracks the current colour,
 * column and six-row band and notes each painted point. Once the terminator is reached, the points
 * give the picture its size and are then written into it. Malformed input ends the pass early with
 * a reason in the error field.
 */
#include "support/sixel_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kaleidra::testing {

namespace {

// A 0-100 colour component as 8 bits.
std::uint32_t fromPercent(int percent) {
    // Out-of-range values are clamped first, and halves round up: 50 gives 127.5 and so 128.
    return static_cast<std::uint32_t>(std::lround(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

struct Reader {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return text[at]; }
    // Without a digit at the current position this gives 0 and moves nothing, so numbers() reads
    // "1;;3" as 1, 0, 3.
    int number() {
        int value = 0;
        while (!done() && peek() >= '0' && peek() <= '9') value = value * 10 + (text[at++] - '0');
        return value;
    }
    // Numbers separated by ';' after the current position.
    std::vector<int> numbers() {
        std::vector<int> values{number()};
        while (!done() && peek() == ';') {
            ++at;
            values.push_back(number());
        }
        return values;
    }
};

}  // namespace

SixelPicture decodeSixel(std::string_view stream) {
    SixelPicture picture;
    const std::size_t start = stream.find("\x1bP");
    if (start == std::string_view::npos) {
        picture.error = "no DCS";
        return picture;
    }
    const std::size_t q = stream.find('q', start);
    if (q == std::string_view::npos) {
        picture.error = "no sixel introducer";
        return picture;
    }
    Reader in{stream, q + 1};
    std::array<std::uint32_t, 256> registers{};
    std::uint32_t colour = 0;
    struct Point {
        int x, y;
        std::uint32_t colour;
    };
    // The size comes from the painted points, so they are collected until the whole stream has
    // been read.
    std::vector<Point> painted;
    int x = 0, band = 0;
    const auto paint = [&](char code, int count) {
        // The code's distance from '?' holds six bits, the lowest for the top row. 'B' is 3 above
        // '?', so it paints the upper two rows of the band. The column advances even where no bit
        // is set.
        const int bits = code - '?';
        for (int i = 0; i < count; ++i, ++x) {
            for (int bit = 0; bit < 6; ++bit) {
                if (bits & (1 << bit)) painted.push_back({x, band * 6 + bit, colour});
            }
        }
    };
    for (;;) {
        if (in.done()) {
            picture.error = "no string terminator";
            return picture;
        }
        const char c = in.text[in.at++];
        if (c == '\x1b') {
            if (in.done() || in.peek() != '\\') {
                picture.error = "stray escape";
                return picture;
            }
            break;
        }
        if (c == '"') {
            in.numbers();  // raster attributes: aspect and size, not needed
        } else if (c == '#') {
            const std::vector<int> values = in.numbers();
            const auto index = static_cast<std::size_t>(values[0] & 255);
            // "#5" only selects a register, while "#5;2;100;0;0" first defines it as full red and
            // then selects it. The 2 marks the components as RGB.
            if (values.size() >= 5) {
                if (values[1] != 2) {
                    picture.error = "a colour not in RGB";
                    return picture;
                }
                registers[index] = 0xFF000000u | fromPercent(values[2]) << 16 |
                                   fromPercent(values[3]) << 8 | fromPercent(values[4]);
            }
            colour = registers[index];
        } else if (c == '!') {
            // A repeat count comes before the character it applies to: "!10~" paints ten full
            // columns.
            const int count = in.number();
            if (in.done()) break;
            paint(in.text[in.at++], count);
        } else if (c == '$') {
            // Goes back to the left edge within the same band, so that another colour can be laid
            // over it; '-' also moves down six rows.
            x = 0;
        } else if (c == '-') {
            x = 0;
            ++band;
        } else if (c >= '?' && c <= '~') {
            paint(c, 1);
        } else if (c != '\r' && c != '\n') {
            picture.error = std::string("unexpected byte ") + std::to_string(c);
            return picture;
        }
    }
    for (const Point& point : painted) {
        picture.width = std::max(picture.width, point.x + 1);
        picture.height = std::max(picture.height, point.y + 1);
    }
    // Pixels that were not painted stay 0, which differs from painted black in a defined register,
    // 0xFF000000.
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    // The points are in stream order, so where two fall on the same pixel the later one wins.
    for (const Point& point : painted) {
        picture.pixels[static_cast<std::size_t>(point.y) * picture.width + point.x] = point.colour;
    }
    return picture;
}

}  // namespace kaleidra::testing
