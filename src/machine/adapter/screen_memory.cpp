#include "machine/adapter/screen_memory.h"

#include <cstring>
#include <new>

namespace kaleidra {

void ScreenMemory::blank(std::size_t size) {
    if (size > capacity_) {
        bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
        if (!bytes_) throw std::bad_alloc();
        capacity_ = size;
    } else if (!blank_) {
        // Drawing stays within the screen of its mode, so the rest is zero.
        std::memset(bytes_.get(), 0, size_);
    }
    size_ = size;
    blank_ = true;
}

}  // namespace kaleidra
