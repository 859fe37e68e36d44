#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/adapter/raster.h"
#include "machine/invariant.h"

namespace kaleidra {

namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;

std::uint64_t loadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The top bit of every byte of `word` that is zero, and no other bit.
std::uint64_t zeroBytes(std::uint64_t word) {
    return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
}

// Runs of border and non-border pixels in one row, eight pixels at a time.
struct RowScanner {
    const std::uint8_t* row;
    std::uint64_t borderWord;
    std::uint8_t border;

    // The first index in [from, to] whose pixel is (or, with `isBorder`
    // false, is not) the border colour; to + 1 when there is none.
    int next(int from, int to, bool isBorder) const {
        int i = from;
        for (; i + 8 <= to + 1; i += 8) {
            const std::uint64_t borders = zeroBytes(loadWord(row + i) ^ borderWord);
            const std::uint64_t hits = isBorder ? borders : ~borders & (kEveryByte << 7);
            if (hits != 0) return i + std::countr_zero(hits) / 8;
        }
        for (; i <= to; ++i) {
            if ((row[i] == border) == isBorder) return i;
        }
        return to + 1;
    }

    // The last index in [0, from] holding the border colour; -1 when none does.
    int previousBorder(int from) const {
        int i = from;
        for (; i >= 7; i -= 8) {
            const std::uint64_t borders = zeroBytes(loadWord(row + i - 7) ^ borderWord);
            if (borders != 0) return i - 7 + (63 - std::countl_zero(borders)) / 8;
        }
        for (; i >= 0; --i) {
            if (row[i] == border) return i;
        }
        return -1;
    }
};

}  // namespace

// The region is first painted in the border colour, which marks it as done
// without a buffer of visits, and its runs are kept; then, unless the paint
// is the border colour itself, the runs are painted over.
long FloodFiller::fill(PixelSurface s, int x, int y, std::uint8_t paint, std::uint8_t border) {
    if (!s.contains(x, y) || s.pixels[y * s.width + x] == border) return 0;
    const std::uint64_t borderWord = kEveryByte * border;
    auto scanner = [&](int row) {
        return RowScanner{s.pixels + static_cast<std::size_t>(row) * s.width, borderWord, border};
    };
    // Pushes one seed for every run of fillable pixels in row `row` between
    // `left` and `right`.
    auto seedRuns = [&](int row, int left, int right) {
        const RowScanner scan = scanner(row);
        for (int px = scan.next(left, right, false); px <= right;
             px = scan.next(px, right, false)) {
            stack_.push_back({px, row});
            px = scan.next(px + 1, right, true);
        }
    };

    long written = 0;
    runs_.clear();
    stack_.clear();
    stack_.push_back({x, y});
    while (!stack_.empty()) {
        const Seed seed = stack_.back();
        stack_.pop_back();
        std::uint8_t* row = s.pixels + static_cast<std::size_t>(seed.y) * s.width;
        if (row[seed.x] == border) continue;
        const RowScanner scan = scanner(seed.y);
        const int left = scan.previousBorder(seed.x) + 1;
        const int right = scan.next(seed.x, s.width - 1, true) - 1;
        std::memset(row + left, border, static_cast<std::size_t>(right - left + 1));
        written += right - left + 1;
        if (paint != border) runs_.push_back({left, right, seed.y});
        if (seed.y > 0) seedRuns(seed.y - 1, left, right);
        if (seed.y + 1 < s.height) seedRuns(seed.y + 1, left, right);
    }
    for (const Run& run : runs_) {
        KALEIDRA_INVARIANT(
            s.contains(run.left, run.y) && s.contains(run.right, run.y) && run.left <= run.right,
            "a flood-fill run lies off the surface");
        std::memset(s.pixels + static_cast<std::size_t>(run.y) * s.width + run.left, paint,
                    static_cast<std::size_t>(run.right - run.left + 1));
    }
    return written;
}

}  // namespace kaleidra
