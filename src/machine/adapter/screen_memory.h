#pragma once
// The graphics screen's pixels. A new mode's screen is all zero, and pages
// that nothing draws on are never touched: the memory is a ZeroedArray, and
// a screen still blank is not cleared again. The start tries two modes it
// never draws in.

#include <cstddef>
#include <cstdint>

#include "base/zeroed_array.h"

namespace kaleidra {

class ScreenMemory {
public:
    // Makes the screen `size` pixels, every one 0.
    void blank(std::size_t size);

    // For drawing: the screen counts as drawn on from here.
    std::uint8_t* data() {
        blank_ = false;
        return bytes_.get();
    }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    ZeroedArray<std::uint8_t> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // past size_, always zero
    bool blank_ = true;         // nothing drawn since the last blank()
};

}  // namespace kaleidra
