#pragma once
// Scaling to any size on the CPU, sharp: each target pixel takes the source
// pixels it covers, by the share it covers of each, along each axis on its
// own. Enlarging, that is at most two pixels and only on an edge between
// them: whole factors are plain nearest pixels, and other sizes what the
// "sharp bilinear" method (a whole-factor enlargement with nearest pixels,
// then a smoothing pass that only shrinks) tends to, with every stroke of
// one source pixel equally strong wherever it stands. Shrinking, it is an
// average by area: every source row and column adds to the picture, so a
// line one pixel thin stays visible (640 columns in the 544 of a terminal).

#include <cstdint>
#include <vector>

#include "render/image.h"

namespace kaleidra {

class SharpScaler {
public:
    // How a shrunk axis is filtered: by area, or linearly between the two
    // source pixels nearest each target pixel's centre. The two differ only
    // in detail below half size, where the linear filter skips pixels; the
    // window keeps the linear one for its slight shrinks (text at 640x480),
    // whose pictures its tests know.
    enum class Shrink { ByArea, Linear };

    // Ready for pictures of `source`'s size drawn at `target`'s; cheap when
    // the sizes are those of the last call.
    void prepare(PixelSize source, PixelSize target, Shrink shrink = Shrink::ByArea);

    // Draws `part` of the target (of the prepared size) from `source`.
    void scale(const Image& source, const PixelRows& target, PixelArea part);

    // The target pixels that show anything of `sourcePart`.
    PixelArea targetArea(PixelArea sourcePart) const;

private:
    // A target pixel's source pixels along an enlarged (or linearly shrunk)
    // axis: `first`, blended with the one after it by weight/256 (0: `first`
    // alone).
    struct Tap {
        int first = 0;
        std::uint32_t weight = 0;
    };
    // ... along a shrunk axis: `count` pixels from `first`, each by its
    // share of 256 in `shares`, from `share` on.
    struct Span {
        int first = 0;
        int count = 0;
        std::size_t share = 0;
    };
    // Where an enlarged (or kept) axis's target pixels show source pixel s:
    // from `start` on alone, after the one at start - 1 that blends it with
    // s - 1 by `weight` (0: no such pixel). A run of source pixels of one
    // colour is then one fill, and only edges between colours blend.
    struct Reach {
        int start = 0;
        std::uint32_t weight = 0;
    };
    struct Axis {
        bool shrinks = false;
        std::vector<Tap> taps;    // enlarged, kept or linearly shrunk axes
        std::vector<Span> spans;  // axes shrunk by area
        std::vector<std::uint32_t> shares;
        std::vector<Reach> reaches;  // enlarged or kept axes: one a source pixel, and the end
        // The source pixels target pixel t takes: [first, end).
        int first(int t) const;
        int end(int t) const;
        int size() const;
    };
    static std::vector<Tap> tapsFor(int source, int target);
    static std::vector<Reach> reachesFor(const std::vector<Tap>& taps, int source);
    static Axis axisFor(int source, int target, Shrink shrink);
    // Source row `sourceRow` scaled across for the columns of `part`.
    void scaleRow(const Image& source, int sourceRow, PixelArea part, std::uint32_t* out) const;
    void enlargeRow(const Image& source, int sourceRow, PixelArea part, std::uint32_t* out) const;
    void enlargeRunsOfRow(const Image& source, int sourceRow, PixelArea part,
                          std::uint32_t* out) const;
    // Whether two source rows are alike where `part` of the target takes them.
    bool sameSourceRows(const Image& source, int row, int other, PixelArea part) const;
    void shrinkRow(const Image& source, int sourceRow, PixelArea part, std::uint32_t* out) const;
    void enlargeRows(const Image& source, const PixelRows& target, PixelArea part);
    void shrinkRows(const Image& source, const PixelRows& target, PixelArea part);

    PixelSize source_;
    PixelSize target_;
    Shrink shrink_ = Shrink::ByArea;
    Axis columns_;
    Axis rows_;
    // Source rows scaled across, kept for the target rows that share them.
    std::vector<std::uint32_t> upper_, lower_;
    std::vector<std::uint32_t> sums_;  // a shrunk row's channels as they add up
};

}  // namespace kaleidra
