// The device capabilities of a DC against the screen the window system reports.
#include "windows.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks a memory DC compatible with the screen: 96 dpi both ways, 32 bits in one plane, no
// palette, and a size in pixels that agrees with GetSystemMetrics. The width in millimetres
// follows from the pixels at 25.4 to the inch, so 1920 would give 508. A null DC yields 0.
TEST(GdiDeviceCaps, DescribeA32BitDisplayAt96Dpi)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    // Millimetres of the screen at 96 dpi.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), int(std::lround(GetSystemMetrics(SM_CXSCREEN) * 25.4 / 96)));
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
    DeleteDC(dc);
}
