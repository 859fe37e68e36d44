#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "machine/adapter/raster.h"

namespace kaleidra {

namespace {

__extension__ typedef __int128 Wide;  // radii up to 32767 overflow 64 bits when squared twice

// Below this radius every decision term stays under 2^58, so 64 bits suffice.
constexpr int kNarrowRadiusLimit = 8192;

// Plots the four mirror images of (x, y), each pixel once. `Clipped` drops
// what lies off the surface; unclipped plotting is for ellipses known to lie
// wholly on it.
template <bool Clipped>
struct QuadrantPlotter {
    PixelSurface s;
    long cx, cy;
    std::uint8_t colour;
    long written = 0;

    // Past these offsets from the centre both mirror images are off the surface.
    long lastVisibleColumn() const {
        return Clipped ? std::max(cx, s.width - 1 - cx) : std::numeric_limits<long>::max();
    }
    long lastVisibleRow() const {
        return Clipped ? std::max(cy, s.height - 1 - cy) : std::numeric_limits<long>::max();
    }

    // One row pair: rows cy + y and cy - y, each at columns cx + x and cx - x.
    void mirrored(long x, long y) {
        const bool twoColumns = x != 0;
        const bool twoRows = y != 0;
        if constexpr (!Clipped) {
            std::uint8_t* below = s.pixels + (cy + y) * s.width + cx;
            std::uint8_t* above = s.pixels + (cy - y) * s.width + cx;
            below[x] = colour;
            below[-x] = colour;
            above[x] = colour;
            above[-x] = colour;
            written += (1 + twoColumns) * (1 + twoRows);
        } else {
            const bool rightOn =
                static_cast<unsigned long>(cx + x) < static_cast<unsigned long>(s.width);
            const bool leftOn = twoColumns && static_cast<unsigned long>(cx - x) <
                                                  static_cast<unsigned long>(s.width);
            if (!rightOn && !leftOn) return;
            row(cy + y, x, rightOn, leftOn);
            if (twoRows) row(cy - y, x, rightOn, leftOn);
        }
    }

    void row(long py, long x, bool rightOn, bool leftOn) {
        if (static_cast<unsigned long>(py) >= static_cast<unsigned long>(s.height)) return;
        std::uint8_t* line = s.pixels + py * s.width + cx;
        if (rightOn) line[x] = colour;
        if (leftOn) line[-x] = colour;
        written += rightOn + leftOn;
    }
};

// Closed forms of the walk below, for skipping the steps that lie off the
// surface. F(u, v) = ry2 u^2 + rx2 v^2 - rx2 ry2 is negative inside the curve.
// The first part stands at column x on h(x), the smallest row k with
// F(x, k + 1/2) >= 0, as long as no column up to x drops the curve by a whole
// row; the second part stands on row y at g(y), the largest column x with
// F(x - 1/2, y) <= 0, once it has met g and no row from there on moves the
// curve by more than a column.
template <typename Int>
struct WalkClosedForms {
    Int rx2, ry2;

    static long estimate(double value) { return std::max(0L, static_cast<long>(value)); }

    long rowAt(long column) const {
        const Int target = 4 * ry2 * (rx2 - static_cast<Int>(column) * column);
        auto covers = [&](long k) {
            const Int odd = 2 * static_cast<Int>(k) + 1;
            return rx2 * odd * odd >= target;
        };
        long k =
            estimate((std::sqrt(static_cast<double>(target) / static_cast<double>(rx2)) - 1) / 2);
        while (k > 0 && covers(k - 1)) --k;
        while (!covers(k)) ++k;
        return k;
    }

    // The first column whose row is at most `row`.
    long firstColumnReaching(long row) const {
        const Int odd = 2 * static_cast<Int>(row) + 1;
        const Int target = 4 * rx2 * ry2 - rx2 * odd * odd;
        auto reaches = [&](long column) { return 4 * ry2 * column * column >= target; };
        long column =
            estimate(std::sqrt(static_cast<double>(target) / static_cast<double>(4 * ry2)));
        while (column > 0 && reaches(column - 1)) --column;
        while (!reaches(column)) ++column;
        return column;
    }

    // The last column where the curve falls less than a row per column.
    long lastShallowColumn() const {
        auto shallow = [&](long c) { return static_cast<Int>(c) * c * (rx2 + ry2) < rx2 * rx2; };
        long column = estimate(static_cast<double>(rx2) /
                               std::sqrt(static_cast<double>(rx2) + static_cast<double>(ry2)));
        while (column > 0 && !shallow(column)) --column;
        while (shallow(column + 1)) ++column;
        return column;
    }

    // The column where the first part ends (x no longer moves faster than y).
    long firstPartEnd() const {
        auto ended = [&](long c) { return ry2 * c >= rx2 * rowAt(c); };
        long column = estimate(static_cast<double>(rx2) /
                               std::sqrt(static_cast<double>(rx2) + static_cast<double>(ry2)));
        while (column > 0 && ended(column - 1)) --column;
        while (!ended(column)) ++column;
        return column;
    }

    constexpr Int fourF(long twiceU, long v) const {  // 4 F(twiceU / 2, v)
        return ry2 * twiceU * twiceU + 4 * rx2 * v * v - 4 * rx2 * ry2;
    }

    // Whether the second part, at column x on row y, stays on g from here on.
    bool onColumnCurve(long x, long y) const {
        return x > 0 && fourF(2 * x - 1, y) <= 0 && fourF(2 * x + 1, y) > 0 &&
               static_cast<Int>(y) * y * (rx2 + ry2) <= ry2 * ry2;
    }

    // g(row), known to be at least `from`.
    long columnAt(long row, long from) const {
        auto fits = [&](long x) { return fourF(2 * x - 1, row) <= 0; };
        const Int room = 4 * rx2 * (ry2 - static_cast<Int>(row) * row);
        long x = std::max(
            from,
            estimate((std::sqrt(static_cast<double>(room) / static_cast<double>(ry2)) + 1) / 2));
        while (x > from && !fits(x)) --x;
        while (fits(x + 1)) ++x;
        return x;
    }
};

// The midpoint walk over one quadrant, decisions scaled by 4 to stay in whole
// numbers: first the part where x moves faster than y, then the part where y
// does. Every term is updated by addition; the values are those of the closed
// forms, step for step.
template <typename Int, typename Plotter>
constexpr void walkQuadrant(Plotter& plot, long radiusX, long radiusY) {
    const Int rx2 = static_cast<Int>(radiusX) * radiusX;
    const Int ry2 = static_cast<Int>(radiusY) * radiusY;
    long x = 0;
    long y = radiusY;

    Int d = 4 * ry2 - 4 * rx2 * radiusY + rx2;
    Int xGrowth = 12 * ry2;               // 4 ry2 (2x + 3)
    Int yGrowth = 4 * rx2 * (2 - 2 * y);  // 4 rx2 (2 - 2y)
    Int xProgress = 0;                    // ry2 x
    Int yProgress = rx2 * y;              // rx2 y
    const long lastColumn = plot.lastVisibleColumn();
    const long lastRow = plot.lastVisibleRow();
    const WalkClosedForms<Int> closed{rx2, ry2};
    // Rows above and below the surface: jump to the first column on them, or
    // as far as the closed form of the first part holds.
    if (y > lastRow) {
        const long column = std::min({closed.firstColumnReaching(lastRow),
                                      closed.lastShallowColumn(), closed.firstPartEnd()});
        if (column > 0) {
            x = column;
            y = closed.rowAt(column);
            const Int odd = 2 * static_cast<Int>(y) - 1;
            d = 4 * ry2 * (x + 1) * (x + 1) + rx2 * odd * odd - 4 * rx2 * ry2;
            xGrowth = 4 * ry2 * (2 * x + 3);
            yGrowth = 4 * rx2 * (2 - 2 * y);
            xProgress = ry2 * x;
            yProgress = rx2 * y;
        }
    }
    while (xProgress < yProgress) {
        if (x > lastColumn) return;  // x only grows: the rest is off the surface
        plot.mirrored(x, y);
        if (d < 0) {
            d += xGrowth;
        } else {
            d += xGrowth + yGrowth;
            yGrowth += 8 * rx2;
            yProgress -= rx2;
            --y;
        }
        xGrowth += 8 * ry2;
        xProgress += ry2;
        ++x;
    }
    d = closed.fourF(2 * x + 1, y - 1);
    Int rowGrowth = 4 * rx2 * (3 - 2 * y);   // 4 rx2 (3 - 2y)
    Int stepGrowth = 4 * ry2 * (2 * x + 2);  // 4 ry2 (2x + 2)
    // One row down the second part: the midpoint decides whether x moves too.
    auto nextRow = [&] {
        if (d > 0) {
            d += rowGrowth;
        } else {
            d += stepGrowth + rowGrowth;
            stepGrowth += 8 * ry2;
            ++x;
        }
        rowGrowth += 8 * rx2;
        --y;
    };
    // Rows of the second part still off the surface: once the walk is on g,
    // jump to the first row on it.
    while (y > lastRow) {
        if (x > lastColumn) return;
        if (closed.onColumnCurve(x, y)) {
            x = closed.columnAt(lastRow, x);
            y = lastRow;
            d = closed.fourF(2 * x + 1, y - 1);
            rowGrowth = 4 * rx2 * (3 - 2 * y);
            stepGrowth = 4 * ry2 * (2 * x + 2);
            break;
        }
        nextRow();
    }
    while (y >= 0) {
        if (x > lastColumn) return;
        plot.mirrored(x, y);
        // A flat ellipse can leave the first part short of its end: finish
        // the row through the horizontal radius.
        if (y == 0) {
            const long end = std::min(radiusX, lastColumn);
            for (long tail = x + 1; tail <= end; ++tail) plot.mirrored(tail, 0);
        }
        nextRow();
    }
}

// Small ellipses, the effects' sparks and dots, are drawn from offset lists
// made at compile time by the same walk: no decisions left at run time.
constexpr unsigned kSmallRadiusLimit = 8;  // radii 1 .. 8 on both axes
// Four pixels per plot, at most x + y + 2 plots.
constexpr int kSmallOutlineCapacity = 4 * (2 * kSmallRadiusLimit + 2);

struct PixelOffset {
    std::int8_t dx, dy;
};

struct SmallOutline {
    int count = 0;
    PixelOffset at[kSmallOutlineCapacity]{};
};

// Records what QuadrantPlotter<false> writes, in the same order and with any
// repeats, so the counts agree with the walk's.
struct OffsetRecorder {
    SmallOutline& outline;
    static constexpr long lastVisibleColumn() { return std::numeric_limits<long>::max(); }
    static constexpr long lastVisibleRow() { return std::numeric_limits<long>::max(); }
    constexpr void put(long x, long y) {
        outline.at[outline.count++] = {static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
    }
    constexpr void mirrored(long x, long y) {
        put(x, y);
        if (x != 0) put(-x, y);
        if (y != 0) put(x, -y);
        if (x != 0 && y != 0) put(-x, -y);
    }
};

using SmallOutlineTable =
    std::array<std::array<SmallOutline, kSmallRadiusLimit>, kSmallRadiusLimit>;

constexpr SmallOutlineTable makeSmallOutlines() {
    SmallOutlineTable table{};
    for (int rx = 1; rx <= static_cast<int>(kSmallRadiusLimit); ++rx) {
        for (int ry = 1; ry <= static_cast<int>(kSmallRadiusLimit); ++ry) {
            OffsetRecorder recorder{table[rx - 1][ry - 1]};
            walkQuadrant<std::int64_t>(recorder, rx, ry);
        }
    }
    return table;
}

constexpr SmallOutlineTable kSmallOutlines = makeSmallOutlines();

// Wholly on the surface: one store per pixel, offsets and count known at
// compile time.
template <int RadiusX, int RadiusY>
long drawSmallOutline(std::uint8_t* centre, long width, std::uint8_t colour) {
    constexpr const SmallOutline& outline = kSmallOutlines[RadiusX - 1][RadiusY - 1];
    constexpr int count = outline.count;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((centre[kSmallOutlines[RadiusX - 1][RadiusY - 1].at[I].dy * width +
                 kSmallOutlines[RadiusX - 1][RadiusY - 1].at[I].dx] = colour),
         ...);
    }
    (std::make_index_sequence<count>{});
    return count;
}

using SmallOutlineDrawer = long (*)(std::uint8_t* centre, long width, std::uint8_t colour);

constexpr auto kSmallOutlineDrawers = []<std::size_t... Pair>(std::index_sequence<Pair...>) {
    constexpr int n = kSmallRadiusLimit;
    return std::array<SmallOutlineDrawer, sizeof...(Pair)>{
        &drawSmallOutline<Pair / n + 1, Pair % n + 1>...};
}
(std::make_index_sequence<kSmallRadiusLimit * kSmallRadiusLimit>{});

[[gnu::noinline]] long drawSmallOutlineClipped(PixelSurface s, int cx, int cy,
                                               const SmallOutline& outline, std::uint8_t colour) {
    long written = 0;
    for (int i = 0; i < outline.count; ++i) {
        const long x = static_cast<long>(cx) + outline.at[i].dx;
        const long y = static_cast<long>(cy) + outline.at[i].dy;
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
        s.pixels[y * s.width + x] = colour;
        ++written;
    }
    return written;
}

template <bool Clipped>
long walkEllipse(PixelSurface surface, int cx, int cy, int radiusX, int radiusY,
                 std::uint8_t colour) {
    QuadrantPlotter<Clipped> plot{surface, cx, cy, colour};
    if (std::max(radiusX, radiusY) < kNarrowRadiusLimit) {
        walkQuadrant<std::int64_t>(plot, radiusX, radiusY);
    } else {
        walkQuadrant<Wide>(plot, radiusX, radiusY);
    }
    return plot.written;
}

[[gnu::noinline]] long drawLargeEllipse(PixelSurface surface, int cx, int cy, int radiusX,
                                        int radiusY, std::uint8_t colour) {
    if (radiusX == 0 || radiusY == 0) {
        return rasterSegment(surface, cx - radiusX, cy - radiusY, cx + radiusX, cy + radiusY,
                             colour);
    }
    const long left = static_cast<long>(cx) - radiusX, right = static_cast<long>(cx) + radiusX;
    const long top = static_cast<long>(cy) - radiusY, bottom = static_cast<long>(cy) + radiusY;
    if (left >= 0 && top >= 0 && right < surface.width && bottom < surface.height) {
        return walkEllipse<false>(surface, cx, cy, radiusX, radiusY, colour);
    }
    if (right < 0 || bottom < 0 || left >= surface.width || top >= surface.height) return 0;
    return walkEllipse<true>(surface, cx, cy, radiusX, radiusY, colour);
}

}  // namespace

long rasterEllipse(PixelSurface surface, int cx, int cy, int radiusX, int radiusY,
                   std::uint8_t colour) {
    if (static_cast<unsigned>(radiusX) - 1u < kSmallRadiusLimit &&
        static_cast<unsigned>(radiusY) - 1u < kSmallRadiusLimit) {
        if (cx >= radiusX && cy >= radiusY && cx < surface.width - radiusX &&
            cy < surface.height - radiusY) {
            std::uint8_t* centre = surface.pixels + static_cast<long>(cy) * surface.width + cx;
            return kSmallOutlineDrawers[(radiusX - 1) * kSmallRadiusLimit + radiusY - 1](
                centre, surface.width, colour);
        }
        return drawSmallOutlineClipped(surface, cx, cy, kSmallOutlines[radiusX - 1][radiusY - 1],
                                       colour);
    }
    return drawLargeEllipse(surface, cx, cy, radiusX, radiusY, colour);
}

}  // namespace kaleidra
