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

void SharpScaler::prepare(PixelSize source, PixelSize target) {
    if (source == source_ && target == target_) return;
    source_ = source;
    target_ = target;
    columns_ = tapsFor(source.width, target.width);
    rows_ = tapsFor(source.height, target.height);
}

void SharpScaler::scaleRow(const Image& source, int sourceRow, PixelArea part,
                           std::uint32_t* out) const {
    const std::uint32_t* from =
        source.pixels.data() + static_cast<std::size_t>(sourceRow) * source.width;
    const Tap* taps = columns_.data() + part.x;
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

void SharpScaler::scale(const Image& source, const PixelRows& target, PixelArea part) {
    assert(source.width == source_.width && source.height == source_.height);
    assert(target.width == target_.width && target.height == target_.height);
    assert(part.x >= 0 && part.y >= 0 && part.x + part.width <= target.width &&
           part.y + part.height <= target.height);
    if (part.empty() || source.width <= 0 || source.height <= 0) return;
    const auto width = static_cast<std::size_t>(part.width);
    upper_.resize(width);
    lower_.resize(width);
    int upperRow = -1, lowerRow = -1;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y)];
        if (upperRow != tap.first) {
            if (lowerRow == tap.first) {
                std::swap(upper_, lower_);
                std::swap(upperRow, lowerRow);
            } else {
                scaleRow(source, tap.first, part, upper_.data());
                upperRow = tap.first;
            }
        }
        std::uint32_t* to = target.row(y) + part.x;
        if (tap.weight == 0) {
            // Most rows repeat the one above them.
            const bool sameAsAbove = y > part.y &&
                                     rows_[static_cast<std::size_t>(y - 1)].first == tap.first &&
                                     rows_[static_cast<std::size_t>(y - 1)].weight == 0;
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

PixelArea SharpScaler::targetArea(PixelArea sourcePart) const {
    if (sourcePart.empty()) return {};
    // The taps run in order, so the pixels that reach into the part are one run.
    const auto span = [](const std::vector<Tap>& taps, int first, int end) {
        int from = 0;
        const int count = static_cast<int>(taps.size());
        while (from < count) {
            const Tap& tap = taps[static_cast<std::size_t>(from)];
            if (tap.first + (tap.weight != 0 ? 1 : 0) >= first) break;
            ++from;
        }
        int to = from;
        while (to < count && taps[static_cast<std::size_t>(to)].first < end) ++to;
        return std::pair{from, to};
    };
    const auto [left, right] = span(columns_, sourcePart.x, sourcePart.x + sourcePart.width);
    const auto [top, bottom] = span(rows_, sourcePart.y, sourcePart.y + sourcePart.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace kaleidra
