#include "platform/runtime/vector_state.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

#if defined(__GNUC__) && defined(__x86_64__)

// The upper halves of ymm0 and ymm1, or-ed together.
std::uint64_t UpperHalves()
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    __asm__ volatile("vextractf128 $1, %%ymm0, %%xmm2\n\t"
                     "vextractf128 $1, %%ymm1, %%xmm3\n\t"
                     "vorps %%xmm3, %%xmm2, %%xmm2\n\t"
                     "vmovq %%xmm2, %0\n\t"
                     "vpextrq $1, %%xmm2, %1"
                     : "=r"(low), "=r"(high)
                     :
                     : "xmm2", "xmm3");
    return low | high;
}

// What shows of the clearing: the upper halves read zero after it. Where the
// processor has AVX the clearing must run, or every loop that counts on it
// runs slow without a sign.
TEST(VectorState, ClearingZeroesTheUpperHalves)
{
    if (!platform::gCanClearUpperVectorState)
        GTEST_SKIP() << "this processor has no AVX";
    __asm__ volatile("vcmpps $15, %%ymm0, %%ymm0, %%ymm0\n\t"
                     "vcmpps $15, %%ymm1, %%ymm1, %%ymm1" ::
                         : "xmm0", "xmm1");
    const std::uint64_t before = UpperHalves();
    platform::ClearUpperVectorState();
    const std::uint64_t after = UpperHalves();
    EXPECT_NE(before, 0u);
    EXPECT_EQ(after, 0u);
}

#endif

} // namespace
