#pragma once
// The console's uniform random numbers: repeatable for a seed.

#include <cstdint>

namespace kaleidra {

class RandomGenerator {
public:
    RandomGenerator() { seed(0.0); }
    // Any seed value gives its own sequence; the bits of the number are used,
    // so nearby clock readings give unrelated sequences.
    void seed(double seed);
    // 0 <= r < 1, a multiple of 2^-24, so that r * n < n for every n.
    float next();

private:
    std::uint64_t nextBits();
    std::uint64_t state_[4];
};

}  // namespace kaleidra
