/*
 * Expands the bits of a seed into four state words and draws floats from them. Each draw advances
 * the state, so the same seed and number of calls give the same value.
 */
#include "machine/console/random.h"

#include <cstring>

namespace kaleidra {

namespace {

// Advances `x` in place, so repeated calls in seed fill each word differently.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void RandomGenerator::seed(double seed) {
    const double positiveZero = seed + 0.0;  // -0 seeds like 0
    std::uint64_t x = 0;
    std::memcpy(&x, &positiveZero, sizeof x);
    for (auto& word : state_) word = splitMix(x);
}

// xoshiro256**: fast, small state, and passes the usual statistical batteries.
std::uint64_t RandomGenerator::nextBits() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    // Saved before state_[1] changes below; the order of these updates determines the sequence.
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float RandomGenerator::next() {
    // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216,
    // so rounding never reaches 1.
    return static_cast<float>(nextBits() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace kaleidra
