#include "machine/adapter/screen_memory.h"

#include <cstring>

namespace kaleidra {

void ScreenMemory::blank(std::size_t size) {
    if (size > capacity_) {
        bytes_ = zeroedArray<std::uint8_t>(size);
        capacity_ = size;
    } else if (!blank_) {
        // Drawing stays within the screen of its mode, so the rest is zero.
        std::memset(bytes_.get(), 0, size_);
    }
    size_ = size;
    blank_ = true;
}

}  // namespace kaleidra
