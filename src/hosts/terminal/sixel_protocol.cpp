#include "hosts/terminal/sixel_protocol.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hosts/terminal/escape_sequences.h"
#include "hosts/terminal/pixel_protocol.h"

namespace kaleidra {

namespace {

constexpr int kBand = 6;
constexpr std::size_t kRegisters = 256;

int percentOf(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

long distance(std::uint32_t a, std::uint32_t b) {
    long sum = 0;
    for (int shift : {0, 8, 16}) {
        const long d =
            static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Colour registers for an image's colours: each its own while there are
// at most 256 (a frame's colours, and most shades that scaling makes of
// them); past that 256 chosen to show all of them best, and every other
// colour takes the nearest of those.
class Registers {
public:
    void count(std::uint32_t word, long pixels) { counts_[word] += pixels; }

    void assign() {
        std::vector<std::pair<std::uint32_t, long>> colours(counts_.begin(), counts_.end());
        std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        // Each next register goes to the colour that the chosen ones show
        // worst, weighed by its pixels: the frame's own colours, which fill
        // areas, come first, then shades spread over the whole range.
        std::vector<long> nearest(colours.size(), -1);  // distance to the nearest chosen
        std::vector<int> chosenFor(colours.size(), 0);
        for (std::size_t pick = 0; pick < colours.size() && words_.size() < kRegisters;) {
            const std::uint32_t word = colours[pick].first;
            const int chosen = static_cast<int>(words_.size());
            words_.push_back(word);
            std::size_t next = pick;
            long worst = 0;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const long d = distance(colours[i].first, word);
                if (nearest[i] < 0 || d < nearest[i]) {
                    nearest[i] = d;
                    chosenFor[i] = chosen;
                }
                const long cost = nearest[i] * colours[i].second;
                if (cost > worst) {
                    worst = cost;
                    next = i;
                }
            }
            if (worst == 0) break;
            pick = next;
        }
        for (std::size_t i = 0; i < colours.size(); ++i)
            index_.emplace(colours[i].first, chosenFor[i]);
    }

    int of(std::uint32_t word) const { return index_.at(word); }
    const std::vector<std::uint32_t>& words() const { return words_; }

private:
    std::unordered_map<std::uint32_t, long> counts_;
    std::unordered_map<std::uint32_t, int> index_;
    std::vector<std::uint32_t> words_;
};

// A pixel word as the terminal takes it: each channel in whole percents.
std::uint32_t inPercents(std::uint32_t word) {
    const Rgb colour = rgbOf(word);
    return pixelWord(Rgb{static_cast<std::uint8_t>(percentOf(colour.r)),
                         static_cast<std::uint8_t>(percentOf(colour.g)),
                         static_cast<std::uint8_t>(percentOf(colour.b))});
}

// One sixel character `count` times, run-length coded where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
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
    const int height = (area.height + kBand - 1) / kBand * kBand;
    assert(area.y + height <= picture.height);
    // Each pixel's colour as the terminal takes it, then its register.
    // Neighbours mostly share a colour: each run is looked up once.
    Registers registers;
    std::vector<std::uint32_t> percents(static_cast<std::size_t>(area.width) * height);
    std::uint32_t lastWord = 0, lastPercents = inPercents(0);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row =
            picture.pixels.data() + static_cast<std::size_t>(area.y + y) * picture.width + area.x;
        for (int x = 0; x < area.width; ++x) {
            if (row[x] != lastWord) {
                lastWord = row[x];
                lastPercents = inPercents(row[x]);
            }
            percents[static_cast<std::size_t>(y) * area.width + x] = lastPercents;
        }
    }
    for (std::size_t start = 0; start < percents.size();) {
        std::size_t end = start + 1;
        while (end < percents.size() && percents[end] == percents[start]) ++end;
        registers.count(percents[start], static_cast<long>(end - start));
        start = end;
    }
    registers.assign();
    std::vector<std::uint8_t> indices(percents.size());
    int index = 0;
    for (std::size_t i = 0; i < percents.size(); ++i) {
        if (i == 0 || percents[i] != percents[i - 1]) index = registers.of(percents[i]);
        indices[i] = static_cast<std::uint8_t>(index);
    }
    std::string out = escape(Escape::SixelStart, {area.width, height});
    for (std::size_t i = 0; i < registers.words().size(); ++i) {
        const Rgb colour = rgbOf(registers.words()[i]);
        appendEscape(out, Escape::SixelColour, {static_cast<int>(i), colour.r, colour.g, colour.b});
    }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(area.width) * kRegisters);
    std::vector<int> used;
    std::array<bool, kRegisters> inBand{};
    for (int band = 0; band < height / kBand; ++band) {
        // The six bits of every column for each register the band uses.
        for (const int index : used) inBand[static_cast<std::size_t>(index)] = false;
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
                column[x] |= static_cast<std::uint8_t>(1u << row);
            }
        }
        for (std::size_t u = 0; u < used.size(); ++u) {
            if (u > 0) out += '$';
            out += '#' + std::to_string(used[u]);
            const std::uint8_t* column =
                bits.data() + static_cast<std::size_t>(used[u]) * area.width;
            int end = area.width;
            while (end > 0 && column[end - 1] == 0) --end;  // a blank tail paints nothing
            for (int x = 0; x < end;) {
                int run = x + 1;
                while (run < end && column[run] == column[x]) ++run;
                appendRun(out, static_cast<char>('?' + column[x]), run - x);
                x = run;
            }
        }
        out += '-';
    }
    appendEscape(out, Escape::SixelEnd);
    return out;
}

namespace {

class SixelProtocol : public PixelProtocol {
public:
    explicit SixelProtocol(CellPixels cell) : cell_(cell) {}

    // The terminal moves the cursor to the row below an image, and scrolls
    // the screen when that is past the last: no image may reach the last
    // row, the six-row band that may reach below the picture included.
    int pictureRows(int rows) const override {
        const int reach = cell_.height % kBand == 0 ? 0 : 1;
        return std::max(rows - 1 - reach, 1);
    }
    bool showsThroughText() const override { return false; }
    // The last band of six rows may reach into the row below.
    int rowsReachedBelow() const override { return 1; }
    bool clearsBeforeFirstPicture() const override { return false; }

    void appendImage(const CellPicture& picture, CellArea area, const std::vector<PlacedCell>&,
                     std::string& out) override {
        appendEscape(out, Escape::CursorTo,
                     {picture.place.row + area.row + 1, picture.place.column + area.column + 1});
        out += sixelImage(picture.pixels,
                          {area.column * picture.cell.width, area.row * picture.cell.height,
                           area.columns * picture.cell.width, area.rows * picture.cell.height});
    }
    // Sixel pixels are cells' contents: clearing the screen removes them.
    void appendRemoveAll(std::string&) override {}

private:
    CellPixels cell_;
};

}  // namespace

std::unique_ptr<PixelProtocol> makeSixelProtocol(CellPixels cell) {
    return std::make_unique<SixelProtocol>(cell);
}

}  // namespace kaleidra
