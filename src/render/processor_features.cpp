/*
 * Asks the processor once which vector instructions it has and keeps the answer. The AVX
 * extensions count only if the system also saves their registers; where the query isn't compiled
 * in, the features keep their defaults.
 */
#include "render/processor_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <cstdint>
#endif

namespace kaleidra {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The register state the system saves on a switch (XCR0).
std::uint64_t savedState() {
    std::uint32_t low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

ProcessorFeatures asked() {
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.ssse3 = (c & bit_SSSE3) != 0;
    const bool osSaves = (c & bit_OSXSAVE) != 0;
    // xgetbv is an invalid instruction unless OSXSAVE is set, so that bit is tested first; zero
    // then rules out every wide feature.
    const std::uint64_t state = osSaves ? savedState() : 0;
    const bool wide = (state & 0x6) == 0x6;              // SSE and AVX halves
    const bool widest = wide && (state & 0xE0) == 0xE0;  // masks and both 512-bit parts
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
    f.avx2 = wide && (b & bit_AVX2) != 0;
    // BMI1 works on general registers, so it doesn't depend on the saved vector state.
    f.bmi1 = (b & bit_BMI) != 0;
    f.avx512f = widest && (b & bit_AVX512F) != 0;
    f.avx512bw = widest && (b & bit_AVX512BW) != 0;
    f.avx512vbmi = widest && (c & bit_AVX512VBMI) != 0;
    return f;
}
#else
ProcessorFeatures asked() { return {}; }
#endif

}  // namespace

const ProcessorFeatures& processorFeatures() {
    static const ProcessorFeatures features = asked();
    return features;
}

}  // namespace kaleidra
