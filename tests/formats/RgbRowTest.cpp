// The 24-bit row conversion of the direct readers: every width, whichever way the processor takes.
#include "RgbRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
TEST(RgbRow, EveryWidthBecomesOpaqueBlueGreenRed)
{
    std::mt19937 random(5);
    for (uint32_t width = 1; width <= 67; ++width)
    {
        SCOPED_TRACE(width);
        // Exactly the row, on the heap: a read beyond it is an overrun the sanitised build reports.
        std::unique_ptr<unsigned char[]> rgb(new unsigned char[width * 3]);
        for (uint32_t i = 0; i < width * 3; ++i)
            rgb[i] = (unsigned char)random();
        std::vector<unsigned char> bgra(width * 4 + 4, 0x77);
        RgbRowToBgra(rgb.get(), bgra.data(), width);
        for (uint32_t x = 0; x < width; ++x)
        {
            ASSERT_EQ(bgra[x * 4], rgb[x * 3 + 2]) << x;
            ASSERT_EQ(bgra[x * 4 + 1], rgb[x * 3 + 1]) << x;
            ASSERT_EQ(bgra[x * 4 + 2], rgb[x * 3]) << x;
            ASSERT_EQ(bgra[x * 4 + 3], 255) << x;
        }
        // Nothing written past the row.
        for (uint32_t i = width * 4; i < bgra.size(); ++i)
            ASSERT_EQ(bgra[i], 0x77);
    }
    // No pixels, nothing touched.
    unsigned char untouched[4] = {1, 2, 3, 4};
    RgbRowToBgra(nullptr, untouched, 0);
    EXPECT_EQ(untouched[0], 1);
}
} // namespace
