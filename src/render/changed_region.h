#pragma once
// A region of a picture that changed: a few rectangles that together hold
// every changed pixel. Rectangles that overlap, touch or lie close merge as
// they come, and past kMostAreas the two that waste least when joined do, so
// the region stays small and never loses a pixel: it may only grow.

#include <cstddef>
#include <vector>

#include "render/image.h"

namespace kaleidra {

class ChangedRegion {
public:
    // Enough for a blinking title, a cursor and a box drawn at once; a
    // front end sends each area on its own.
    static constexpr std::size_t kMostAreas = 8;

    ChangedRegion() = default;
    explicit ChangedRegion(PixelArea area) { add(area); }

    void add(PixelArea area);
    void add(const ChangedRegion& other);
    void clear() { areas_.clear(); }

    bool empty() const { return areas_.empty(); }
    // At most kMostAreas, none empty, none inside another.
    const std::vector<PixelArea>& areas() const { return areas_; }
    // The smallest area that holds the whole region.
    PixelArea bounds() const;
    // Whether pixel (x, y) is in the region.
    bool contains(int x, int y) const;

private:
    std::vector<PixelArea> areas_;
};

// The smallest area that holds both; an empty one adds nothing.
PixelArea unite(PixelArea a, PixelArea b);
// The pixels both hold; empty if none.
PixelArea intersect(PixelArea a, PixelArea b);

}  // namespace kaleidra
