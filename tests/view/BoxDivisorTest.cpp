// The box filter's division by multiply and shift against the hardware division.
#include "BoxDivisor.h"

#include <gtest/gtest.h>

namespace
{

// Both quotients step up by one at a time as the sum grows, so they agree for every sum in [0, 256 * total)
// exactly when they agree on each side of every step: at q * total - 1 and q * total for q in 1 … 255, and
// at the range's ends. That checks every total the filter can make, whole, in a few seconds.
TEST(BoxDivisorTest, EqualsDivisionForEveryTotalAndEveryByteAverage)
{
    uint32_t failures = 0;
    for (uint32_t total = 1; total <= BoxDivisor::kMaxTotal && failures < 10; ++total)
    {
        const BoxDivisor divisor(total);
        bool ok = divisor.Divide(0) == 0 && divisor.Divide(256 * total - 1) == 255;
        for (uint32_t q = 1; q < 256 && ok; ++q)
            ok = divisor.Divide(q * total - 1) == q - 1 && divisor.Divide(q * total) == q;
        if (!ok)
        {
            ++failures;
            ADD_FAILURE() << "total " << total;
        }
    }
    EXPECT_EQ(failures, 0u);
}

TEST(BoxDivisorTest, SampledSumsMatchInBetweenTheSteps)
{
    // Spot checks away from the steps, where a wrong monotonic argument would show.
    for (const uint32_t total : {1u, 2u, 3u, 255u, 256u, 947u * 948u, 1536u * 1535u, BoxDivisor::kMaxTotal})
    {
        const BoxDivisor divisor(total);
        for (uint32_t sum = 0; sum < 256 * total; sum += 1 + total / 7 + sum / 3)
            ASSERT_EQ(divisor.Divide(sum), sum / total) << sum << " / " << total;
    }
}

} // namespace
