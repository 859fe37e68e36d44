#pragma once
// Arrays taken zeroed from calloc: the system hands out fresh pages already
// zero, so a new array costs no fill and pages nothing touches stay
// untouched.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace kaleidra {

struct FreeZeroed {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeZeroed>;

// `count` zero values of T (a type for which all-zero bytes are zero).
template <class T>
ZeroedArray<T> zeroedArray(std::size_t count) {
    ZeroedArray<T> array(static_cast<T*>(std::calloc(count, sizeof(T))));
    if (!array && count > 0) throw std::bad_alloc();
    return array;
}

}  // namespace kaleidra
