#include "render/changed_region.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kaleidra {

namespace {

std::int64_t areaOf(PixelArea a) { return a.empty() ? 0 : std::int64_t{a.width} * a.height; }

bool inside(PixelArea inner, PixelArea outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// What joining two areas costs: the pixels their union holds that neither
// does (overlaps counted once). Joining is free for areas that touch along
// a whole side, and for one inside the other.
std::int64_t waste(PixelArea a, PixelArea b) {
    return areaOf(unite(a, b)) - areaOf(a) - areaOf(b) + areaOf(intersect(a, b));
}

// Areas that overlap or touch and waste little joined are one: the cost of
// sending a few extra pixels is less than that of another area. A few rows
// of an area's width is little.
bool worthJoining(PixelArea a, PixelArea b) {
    const PixelArea both = unite(a, b);
    const bool near = areaOf(intersect({a.x - 1, a.y - 1, a.width + 2, a.height + 2}, b)) > 0;
    return near && waste(a, b) <= std::max<std::int64_t>(areaOf(both) / 8, 0);
}

}  // namespace

PixelArea unite(PixelArea a, PixelArea b) {
    if (a.empty()) return b.empty() ? PixelArea{} : b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

PixelArea intersect(PixelArea a, PixelArea b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

void ChangedRegion::add(PixelArea area) {
    if (area.empty()) return;
    // A joined area may now reach others: join until nothing more is worth it.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < areas_.size(); ++i) {
            if (inside(area, areas_[i])) return;
            if (inside(areas_[i], area) || worthJoining(area, areas_[i])) {
                area = unite(area, areas_[i]);
                areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
    }
    areas_.push_back(area);
    while (areas_.size() > kMostAreas) {
        std::size_t first = 0, second = 1;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < areas_.size(); ++i) {
            for (std::size_t j = i + 1; j < areas_.size(); ++j) {
                const std::int64_t cost = waste(areas_[i], areas_[j]);
                if (cost < least) {
                    least = cost;
                    first = i;
                    second = j;
                }
            }
        }
        const PixelArea both = unite(areas_[first], areas_[second]);
        areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(second));
        areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(first));
        add(both);
    }
}

void ChangedRegion::add(const ChangedRegion& other) {
    for (const PixelArea& area : other.areas_) add(area);
}

PixelArea ChangedRegion::bounds() const {
    PixelArea all;
    for (const PixelArea& area : areas_) all = unite(all, area);
    return all;
}

bool ChangedRegion::contains(int x, int y) const {
    return std::any_of(areas_.begin(), areas_.end(), [&](const PixelArea& a) {
        return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
    });
}

}  // namespace kaleidra
