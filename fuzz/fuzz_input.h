#pragma once
// The fuzzer's bytes read as a stream of decisions and arguments. Once the
// bytes are used up every read gives zeros, so any input is a whole program.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace kaleidra::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }

    std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }

    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }

    // Up to `count` raw bytes.
    std::string_view bytes(std::size_t count) {
        const std::size_t taken = count < size_ - position_ ? count : size_ - position_;
        const std::string_view text(reinterpret_cast<const char*>(data_ + position_), taken);
        position_ += taken;
        return text;
    }

    // An argument as a program may pass one: small and 16-bit whole
    // numbers, rounding ties, the edges of the 16-bit range and of the
    // floating-point types, and raw float and double bit patterns.
    double number() {
        static constexpr double kEdges[] = {
            0.0,
            -0.0,
            0.5,
            -0.5,
            1.5,
            2.5,
            -1,
            15,
            16,
            31,
            32,
            63,
            255,
            256,
            319,
            320,
            639,
            640,
            32767,
            32767.5,
            32768,
            -32768,
            -32768.5,
            -32769,
            65535,
            65536,
            16777215,
            16777216,
            1e-40,
            1e30,
            -1e30,
            3.4e38,
            1e300,
            std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
        };
        switch (byte() % 8) {
            case 0:
                return static_cast<std::int8_t>(byte());
            case 1:
                return static_cast<std::int16_t>(u16());
            case 2:
                return static_cast<std::int16_t>(u16()) + byte() / 256.0;
            case 3: {
                const std::uint32_t bits = u16() | (static_cast<std::uint32_t>(u16()) << 16);
                float value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            case 4: {
                std::uint64_t bits = 0;
                for (int i = 0; i < 4; ++i) bits = (bits << 16) | u16();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            case 5:
                return kEdges[byte() % (sizeof kEdges / sizeof kEdges[0])];
            case 6:
                return (byte() - 128) / 16.0;
            default:
                return static_cast<std::int16_t>(u16()) * 4.0;
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Stops the run as a finding, with a line that says what broke.
[[noreturn]] inline void fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "fuzz finding: %s %s\n", what, detail);
    std::abort();
}

}  // namespace kaleidra::fuzz
