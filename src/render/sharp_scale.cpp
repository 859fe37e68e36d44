#include "render/sharp_scale.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace kaleidra {

namespace {

constexpr std::uint32_t kWeightOne = 256;

// a and b mixed, b by weight/256, channel by channel; opaque.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    if (weight == 0) return a;
    const std::uint32_t keep = kWeightOne - weight;
    const std::uint32_t redBlue =
        (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
    const std::uint32_t green =
        (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8) & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

// Two rows mixed into a third; a plain loop, which the compiler turns into
// vector instructions.
void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
               std::uint32_t* out, std::size_t count) {
    const std::uint32_t keep = kWeightOne - weight;
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t redBlue =
            (((a[x] & 0xFF00FFu) * keep + (b[x] & 0xFF00FFu) * weight + 0x800080u) >> 8) &
            0xFF00FFu;
        const std::uint32_t green =
            (((a[x] & 0x00FF00u) * keep + (b[x] & 0x00FF00u) * weight + 0x008000u) >> 8) &
            0x00FF00u;
        out[x] = 0xFF000000u | redBlue | green;
    }
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::tapsFor(int source, int target) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0 || target <= 0) return taps;
    for (int t = 0; t < target; ++t) {
        Tap& tap = taps[static_cast<std::size_t>(t)];
        if (target >= source) {
            // Enlarged: the target pixel spans [t, t + 1) * source / target of
            // the source, so it meets one pixel or two, each by the share of
            // its width it covers. This is the limit of the whole-factor
            // enlargement and the shrink: every stroke gets the same weight.
            const std::int64_t begin = std::int64_t{t} * source;
            const std::int64_t end = begin + source;
            tap.first = static_cast<int>(begin / target);
            const std::int64_t boundary = std::int64_t{tap.first + 1} * target;
            if (end > boundary) {
                tap.weight = static_cast<std::uint32_t>(
                    ((end - boundary) * kWeightOne * 2 + source) / (2 * std::int64_t{source}));
            }
        } else {
            // Shrunk: linear filtering, sampling at the target pixel's centre.
            const double at = std::max(0.0, (t + 0.5) * source / static_cast<double>(target) - 0.5);
            tap.first = std::min(static_cast<int>(at), source - 1);
            if (tap.first + 1 < source)
                tap.weight = static_cast<std::uint32_t>(std::lround((at - tap.first) * kWeightOne));
        }
        if (tap.weight >= kWeightOne) {
            ++tap.first;
            tap.weight = 0;
        }
    }
    return taps;
}

// Empty where the taps are not that of an enlargement (a linear shrink
// that skips pixels, say): each pixel that blends two source pixels must be
// the last to show the first of them.
std::vector<SharpScaler::Reach> SharpScaler::reachesFor(const std::vector<Tap>& taps, int source) {
    if (source <= 0 || taps.empty()) return {};
    const int target = static_cast<int>(taps.size());
    std::vector<Reach> reaches(static_cast<std::size_t>(source) + 1);
    int t = 0;
    for (int s = 0; s <= source; ++s) {
        while (t < target && taps[static_cast<std::size_t>(t)].first < s) ++t;
        reaches[static_cast<std::size_t>(s)].start = t;
    }
    for (t = 0; t < target; ++t) {
        const Tap& tap = taps[static_cast<std::size_t>(t)];
        if (t > 0 && tap.first < taps[static_cast<std::size_t>(t - 1)].first) return {};
        if (tap.weight == 0) continue;
        Reach& next = reaches[static_cast<std::size_t>(tap.first) + 1];
        if (next.start != t + 1) return {};
        next.weight = tap.weight;
    }
    return reaches;
}

SharpScaler::Axis SharpScaler::axisFor(int source, int target, Shrink shrink) {
    Axis axis;
    axis.shrinks = target < source && target > 0 && shrink == Shrink::ByArea;
    if (!axis.shrinks) {
        axis.taps = tapsFor(source, target);
        axis.reaches = reachesFor(axis.taps, source);
        return axis;
    }
    // In units of 1/target of a source pixel, target pixel t spans
    // [t source, (t + 1) source) and source pixel s [s target, (s + 1) target).
    // The shares are differences of rounded running totals, so that each
    // target pixel's add up to exactly 256.
    const auto rounded = [&](std::int64_t covered) {
        return static_cast<std::uint32_t>((covered * kWeightOne * 2 + source) /
                                          (2 * std::int64_t{source}));
    };
    axis.spans.resize(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t) {
        const std::int64_t begin = std::int64_t{t} * source;
        const std::int64_t end = begin + source;
        Span& span = axis.spans[static_cast<std::size_t>(t)];
        span.first = static_cast<int>(begin / target);
        const int last = static_cast<int>((end - 1) / target);
        span.count = last - span.first + 1;
        span.share = axis.shares.size();
        for (int s = span.first; s <= last; ++s) {
            const std::int64_t from = std::max(std::int64_t{s} * target, begin);
            const std::int64_t to = std::min(std::int64_t{s + 1} * target, end);
            axis.shares.push_back(rounded(to - begin) - rounded(from - begin));
        }
    }
    return axis;
}

int SharpScaler::Axis::first(int t) const {
    if (shrinks) return spans[static_cast<std::size_t>(t)].first;
    return taps[static_cast<std::size_t>(t)].first;
}

int SharpScaler::Axis::end(int t) const {
    if (shrinks) {
        const Span& span = spans[static_cast<std::size_t>(t)];
        return span.first + span.count;
    }
    const Tap& tap = taps[static_cast<std::size_t>(t)];
    return tap.first + (tap.weight != 0 ? 2 : 1);
}

int SharpScaler::Axis::size() const {
    return static_cast<int>(shrinks ? spans.size() : taps.size());
}

void SharpScaler::prepare(PixelSize source, PixelSize target, Shrink shrink) {
    if (source == source_ && target == target_ && shrink == shrink_) return;
    source_ = source;
    target_ = target;
    shrink_ = shrink;
    columns_ = axisFor(source.width, target.width, shrink);
    rows_ = axisFor(source.height, target.height, shrink);
}

void SharpScaler::scaleRow(const Image& source, int sourceRow, PixelArea part,
                           std::uint32_t* out) const {
    if (columns_.shrinks) {
        shrinkRow(source, sourceRow, part, out);
    } else if (source.width == target_.width) {
        std::memcpy(
            out, source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width + part.x,
            sizeof(std::uint32_t) * static_cast<std::size_t>(part.width));
    } else if (!columns_.reaches.empty()) {
        enlargeRunsOfRow(source, sourceRow, part, out);
    } else {
        enlargeRow(source, sourceRow, part, out);
    }
}

// What enlargeRow gives, by runs of source pixels of one colour: a blend of
// two pixels of one colour is that colour, so only the edges of runs blend.
// Text and the effects' flat areas are mostly long runs.
void SharpScaler::enlargeRunsOfRow(const Image& source, int sourceRow, PixelArea part,
                                   std::uint32_t* out) const {
    const std::uint32_t* from =
        source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width;
    const Reach* reaches = columns_.reaches.data();
    const int left = part.x, right = part.x + part.width;
    const int last = columns_.end(right - 1);
    for (int s = columns_.first(left); s < last;) {
        const std::uint32_t colour = from[s];
        int end = s + 1;
        while (end < last && from[end] == colour) ++end;
        // A run cut short at `last` blends with a pixel of its own colour or
        // one the part needs.
        int fillEnd = reaches[end].start;
        if (reaches[end].weight != 0) {
            --fillEnd;
            if (fillEnd >= left && fillEnd < right)
                out[fillEnd - left] = blend(colour, from[end], reaches[end].weight);
        }
        const int fillStart = std::max(reaches[s].start, left);
        fillEnd = std::min(fillEnd, right);
        for (int x = fillStart; x < fillEnd; ++x) out[x - left] = colour;
        s = end;
    }
}

bool SharpScaler::sameSourceRows(const Image& source, int row, int other, PixelArea part) const {
    const int first = columns_.first(part.x);
    const int end = columns_.end(part.x + part.width - 1);
    const std::uint32_t* pixels = source.pixels.data() + first;
    return std::memcmp(pixels + static_cast<std::size_t>(row) * source.width,
                       pixels + static_cast<std::size_t>(other) * source.width,
                       sizeof(std::uint32_t) * static_cast<std::size_t>(end - first)) == 0;
}

void SharpScaler::enlargeRow(const Image& source, int sourceRow, PixelArea part,
                             std::uint32_t* out) const {
    const std::uint32_t* from =
        source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width;
    const Tap* taps = columns_.taps.data() + part.x;
    for (int x = 0; x < part.width;) {
        const Tap& tap = taps[x];
        if (tap.weight != 0) {
            out[x++] = blend(from[tap.first], from[tap.first + 1], tap.weight);
            continue;
        }
        // A run of pixels that show one source pixel alone is a fill.
        int end = x + 1;
        while (end < part.width && taps[end].weight == 0 && taps[end].first == tap.first) ++end;
        std::fill(out + x, out + end, from[tap.first]);
        x = end;
    }
}

void SharpScaler::shrinkRow(const Image& source, int sourceRow, PixelArea part,
                            std::uint32_t* out) const {
    const std::uint32_t* from =
        source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width;
    for (int x = 0; x < part.width; ++x) {
        const Span& span = columns_.spans[static_cast<std::size_t>(part.x + x)];
        const std::uint32_t* shares = columns_.shares.data() + span.share;
        std::uint32_t redBlue = 0x800080u, green = 0x008000u;
        for (int i = 0; i < span.count; ++i) {
            // 256 shares of 255 stay within each channel's 16 bits.
            const std::uint32_t pixel = from[span.first + i];
            redBlue += (pixel & 0xFF00FFu) * shares[i];
            green += (pixel & 0x00FF00u) * shares[i];
        }
        out[x] = 0xFF000000u | ((redBlue >> 8) & 0xFF00FFu) | ((green >> 8) & 0x00FF00u);
    }
}

void SharpScaler::scale(const Image& source, const PixelRows& target, PixelArea part) {
    assert(source.width == source_.width && source.height == source_.height);
    assert(target.width == target_.width && target.height == target_.height);
    assert(part.x >= 0 && part.y >= 0 && part.x + part.width <= target.width &&
           part.y + part.height <= target.height);
    if (part.empty() || source.width <= 0 || source.height <= 0) return;
    if (rows_.shrinks) {
        shrinkRows(source, target, part);
    } else {
        enlargeRows(source, target, part);
    }
}

void SharpScaler::enlargeRows(const Image& source, const PixelRows& target, PixelArea part) {
    const auto width = static_cast<std::size_t>(part.width);
    upper_.resize(width);
    lower_.resize(width);
    const std::vector<Tap>& rows = rows_.taps;
    int upperRow = -1, lowerRow = -1;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const Tap& tap = rows[static_cast<std::size_t>(y)];
        if (upperRow != tap.first) {
            if (lowerRow == tap.first) {
                std::swap(upper_, lower_);
                std::swap(upperRow, lowerRow);
            } else if (upperRow < 0 || !sameSourceRows(source, upperRow, tap.first, part)) {
                // Rows alike (blank lines, the inside of boxes) are scaled once.
                scaleRow(source, tap.first, part, upper_.data());
            }
            upperRow = tap.first;
        }
        std::uint32_t* to = target.row(y) + part.x;
        // A blend of two rows alike is either of them.
        if (tap.weight != 0 && lowerRow != tap.first + 1 &&
            sameSourceRows(source, tap.first, tap.first + 1, part)) {
            std::copy(upper_.begin(), upper_.end(), to);
            continue;
        }
        if (tap.weight == 0) {
            // Most rows repeat the one above them.
            const bool sameAsAbove = y > part.y &&
                                     rows[static_cast<std::size_t>(y - 1)].first == tap.first &&
                                     rows[static_cast<std::size_t>(y - 1)].weight == 0;
            if (sameAsAbove) {
                std::memcpy(to, target.row(y - 1) + part.x, sizeof(std::uint32_t) * width);
            } else {
                std::copy(upper_.begin(), upper_.end(), to);
            }
            continue;
        }
        if (lowerRow != tap.first + 1) {
            scaleRow(source, tap.first + 1, part, lower_.data());
            lowerRow = tap.first + 1;
        }
        blendRows(upper_.data(), lower_.data(), tap.weight, to, width);
    }
}

// Each target row adds up the source rows it covers, each scaled across
// once: the last row of one target row's span is often the first of the
// next one's.
void SharpScaler::shrinkRows(const Image& source, const PixelRows& target, PixelArea part) {
    const auto width = static_cast<std::size_t>(part.width);
    upper_.resize(width);
    sums_.resize(2 * width);
    int upperRow = -1;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const Span& span = rows_.spans[static_cast<std::size_t>(y)];
        const std::uint32_t* shares = rows_.shares.data() + span.share;
        for (std::size_t x = 0; x < width; ++x) {
            sums_[2 * x] = 0x800080u;
            sums_[2 * x + 1] = 0x008000u;
        }
        for (int i = 0; i < span.count; ++i) {
            if (shares[i] == 0) continue;
            const int row = span.first + i;
            if (row != upperRow) {
                scaleRow(source, row, part, upper_.data());
                upperRow = row;
            }
            for (std::size_t x = 0; x < width; ++x) {
                sums_[2 * x] += (upper_[x] & 0xFF00FFu) * shares[i];
                sums_[2 * x + 1] += (upper_[x] & 0x00FF00u) * shares[i];
            }
        }
        std::uint32_t* to = target.row(y) + part.x;
        for (std::size_t x = 0; x < width; ++x) {
            to[x] = 0xFF000000u | ((sums_[2 * x] >> 8) & 0xFF00FFu) |
                    ((sums_[2 * x + 1] >> 8) & 0x00FF00u);
        }
    }
}

PixelArea SharpScaler::targetArea(PixelArea sourcePart) const {
    if (sourcePart.empty()) return {};
    // Both ends of the source pixels a target pixel takes grow with it, so
    // the target pixels that reach into the part are one run.
    const auto span = [](const Axis& axis, int first, int end) {
        const int count = axis.size();
        int from = 0;
        while (from < count && axis.end(from) <= first) ++from;
        int to = from;
        while (to < count && axis.first(to) < end) ++to;
        return std::pair{from, to};
    };
    const auto [left, right] = span(columns_, sourcePart.x, sourcePart.x + sourcePart.width);
    const auto [top, bottom] = span(rows_, sourcePart.y, sourcePart.y + sourcePart.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace kaleidra
