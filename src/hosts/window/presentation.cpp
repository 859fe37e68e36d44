/*
 * Works out whole-number scale factors: how far to enlarge a frame before smoothing, and how large
 * a window to open.
 */
#include "hosts/window/presentation.h"

#include <algorithm>

namespace kaleidra {

namespace {

// Kept free above the window for its title bar and frame.
constexpr int kDecorationAllowance = 64;

int ceilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

Size sharpPrescale(Size source, Size picture) {
    // An empty source would divide by zero below.
    if (source.width <= 0 || source.height <= 0) return {1, 1};
    return {std::max(1, ceilDiv(picture.width, source.width)),
            std::max(1, ceilDiv(picture.height, source.height))};
}

Size defaultWindowSize(Size usable, int scale) {
    const Size base = kDisplayBaseSize;
    if (scale > 0) return {base.width * scale, base.height * scale};
    const Size room{usable.width, usable.height - kDecorationAllowance};
    // With 1920x1080 usable, room is 1920x1016: 3 fit across, 2 down, giving 1280x960.
    const int fits = std::min(room.width / base.width, room.height / base.height);
    if (fits >= 1) return {base.width * fits, base.height * fits};
    return kMinimumWindowSize;
}

}  // namespace kaleidra
