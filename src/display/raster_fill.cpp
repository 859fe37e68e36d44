/*
 * Fills the area around a start pixel, up to a border colour, one horizontal run at a time. A
 * stack holds start points; each one popped is widened to a full run, painted, and used to seed
 * the rows above and below. Visited pixels carry the current call's stamp, so the stamp buffer is
 * kept between calls without being cleared.
 */
#include "display/raster.h"

namespace kaleidra {

long FloodFiller::fill(PixelSurface s, int x, int y, std::uint8_t paint, std::uint8_t border) {
    if (!s.contains(x, y) || s.pixels[y * s.width + x] == border) return 0;
    const std::size_t size = static_cast<std::size_t>(s.width) * s.height;
    if (visitStamp_.size() != size) {
        visitStamp_.assign(size, 0);
        generation_ = 0;
    }
    // A new number makes all earlier stamps stale at once.
    if (++generation_ == 0) {  // wrapped: old stamps would read as visited
        visitStamp_.assign(size, 0);
        generation_ = 1;
    }
    const std::uint32_t stamp = generation_;
    auto fillable = [&](int px, int py) {
        const std::size_t i = static_cast<std::size_t>(py) * s.width + px;
        // Paint alone does not mark a pixel as done: the area may already hold that colour, so the
        // stamp decides.
        return s.pixels[i] != border && visitStamp_[i] != stamp;
    };
    // Pushes one seed for every run of fillable pixels in row `row` between
    // `left` and `right`.
    auto seedRuns = [&](int row, int left, int right) {
        if (row < 0 || row >= s.height) return;
        bool inRun = false;
        for (int px = left; px <= right; ++px) {
            const bool open = fillable(px, row);
            if (open && !inRun) stack_.push_back({px, row});
            inRun = open;
        }
    };

    long written = 0;
    stack_.clear();
    stack_.push_back({x, y});
    while (!stack_.empty()) {
        const Seed seed = stack_.back();
        stack_.pop_back();
        // Another run may have covered this seed since it was pushed.
        if (!fillable(seed.x, seed.y)) continue;
        int left = seed.x;
        int right = seed.x;
        while (left > 0 && fillable(left - 1, seed.y)) --left;
        while (right < s.width - 1 && fillable(right + 1, seed.y)) ++right;
        std::uint8_t* row = s.pixels + static_cast<std::size_t>(seed.y) * s.width;
        std::uint32_t* stamps = visitStamp_.data() + static_cast<std::size_t>(seed.y) * s.width;
        for (int px = left; px <= right; ++px) {
            row[px] = paint;
            stamps[px] = stamp;
        }
        written += right - left + 1;
        seedRuns(seed.y - 1, left, right);
        seedRuns(seed.y + 1, left, right);
    }
    return written;
}

}  // namespace kaleidra
