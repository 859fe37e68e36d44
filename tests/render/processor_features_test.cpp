// The frame paths' own questions to the processor agree with the
// compiler's, which ask the same of it at every start.

#include "render/processor_features.h"

#include <gtest/gtest.h>

namespace kaleidra {
namespace {

TEST(ProcessorFeatures, AgreeWithTheCompilersOwnChecks) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    const ProcessorFeatures& f = processorFeatures();
    EXPECT_EQ(f.ssse3, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(f.avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(f.bmi1, __builtin_cpu_supports("bmi") != 0);
    EXPECT_EQ(f.avx512f, __builtin_cpu_supports("avx512f") != 0);
    EXPECT_EQ(f.avx512bw, __builtin_cpu_supports("avx512bw") != 0);
    EXPECT_EQ(f.avx512vbmi, __builtin_cpu_supports("avx512vbmi") != 0);
#else
    GTEST_SKIP() << "the frame paths ask only x86-64 processors";
#endif
}

}  // namespace
}  // namespace kaleidra
