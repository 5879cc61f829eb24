/*
 * Checks how the two colour classes pack into a window colour with red in the low byte, and that
 * the packed form of a ColorVCL leaves alpha out.
 */
#include "ColorVCL.h"

#include <gtest/gtest.h>

TEST(ColorVCLTest, ToTColorIsRedLowWithoutAlpha)
{
    const ColorVCL color(237, 242, 249, 0);
    EXPECT_EQ(ColorVCL::ToTColor(color), 237 | 242 << 8 | 249 << 16);
    // Alpha never reaches a TColor of a ColorVCL, but a plain GColor keeps it.
    EXPECT_EQ(ColorVCL::ToTColor(ColorVCL(1, 2, 3, 200)), 0x030201);
    EXPECT_EQ(static_cast<uint32_t>(ColorVCL::ToTColor(GColor(1, 2, 3, 200))), 0xC8030201u);
}

TEST(ColorVCLTest, FromAColourObjectTakesItsPackedValue)
{
    const GColor plain(10, 20, 30, 40);
    const ColorVCL fromPlain(&plain);
    EXPECT_EQ(fromPlain.alpha >> 8, 40);
    EXPECT_EQ(fromPlain.red >> 8, 10);
    const ColorVCL vcl(10, 20, 30, 40);
    const ColorVCL fromVcl(static_cast<const GColor*>(&vcl));
    // The 40 given above is gone, as the packed value carries no alpha.
    EXPECT_EQ(fromVcl.alpha, 0);
    EXPECT_EQ(fromVcl.blue >> 8, 30);
    EXPECT_EQ(ColorVCL().GetABGR(), 0u);
}
