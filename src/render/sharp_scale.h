#pragma once
// Sharp scaling on the CPU: each target pixel takes the source pixels it
// covers, by the share it covers of each. Enlarging, that is at most two
// pixels and only on an edge between them: what the "sharp bilinear" method
// (a whole-factor enlargement with nearest pixels, then a smoothing pass that
// only shrinks) tends to, with every stroke of one source pixel equally
// strong wherever it stands. Shrinking, it filters linearly.

#include <cstdint>
#include <vector>

#include "render/image.h"

namespace kaleidra {

class SharpScaler {
public:
    // Ready for pictures of `source`'s size drawn at `target`'s; cheap when
    // the sizes are those of the last call.
    void prepare(PixelSize source, PixelSize target);

    // Draws `part` of the target (of the prepared size) from `source`.
    void scale(const Image& source, const PixelRows& target, PixelArea part);

    // The target pixels that show anything of `sourcePart`.
    PixelArea targetArea(PixelArea sourcePart) const;

private:
    // A target pixel's source pixels along one axis: `first`, blended with
    // the one after it by weight/256 (0: `first` alone).
    struct Tap {
        int first = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> tapsFor(int source, int target);
    void scaleRow(const Image& source, int sourceRow, PixelArea part, std::uint32_t* out) const;

    PixelSize source_;
    PixelSize target_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    // Source rows scaled across, kept for the target rows that share them.
    std::vector<std::uint32_t> upper_, lower_;
};

}  // namespace kaleidra
