/*
 * Draws through GCanvas into an off-screen device context and reads the result back with GetPixel
 * or GetCurrentObject; one more test clamps sizes with GcSizeConstraints. The drawing tests first
 * make a MemoryDC and then a GCanvas on its dc, so the canvas is destroyed first and can still put
 * back what it selected. Expected colours are exact RGB values.
 */
#include "GCanvas.h"
#include "GcSizeConstraints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// A memory DC with a bitmap of the size selected.
struct MemoryDC
{
    MemoryDC(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        // The bitmap is made for the screen's DC because a new memory DC holds a monochrome
        // bitmap, and one compatible with that would have no colours.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        // The old bitmap goes back first, since a bitmap should not be deleted while it is
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};
} // namespace

TEST(GCanvasTest, StretchDibDrawsRowZeroOnTopPixelForPixel)
{
    MemoryDC mem(4, 3);
    // B, G, R, A per pixel; row 0 red, row 1 green, row 2 blue, column 3 of row 0 white.
    std::vector<uint32_t> pixels(4 * 3);
    for (int x = 0; x < 4; ++x)
    {
        // In little-endian memory 0xFFFF0000 is the bytes 00 00 FF FF, so blue 0, green 0, red
        // 255, alpha 255.
        pixels[x] = 0xFFFF0000u;
        pixels[4 + x] = 0xFF00FF00u;
        pixels[8 + x] = 0xFF0000FFu;
    }
    pixels[3] = 0x00FFFFFFu; // alpha 0 must not matter
    GCanvas canvas(mem.dc);
    ASSERT_TRUE(canvas.StretchDib(GRect(0, 0, 4, 3), GRect(0, 0, 4, 3), pixels.data(), GPoint(4, 3)));
    EXPECT_EQ(GetPixel(mem.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem.dc, 3, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem.dc, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem.dc, 2, 2), RGB(0, 0, 255));
}

TEST(GCanvasTest, FillRectTakesTheHighByteOfEachChannel)
{
    MemoryDC mem(8, 8);
    GCanvas canvas(mem.dc);
    GColor color(200, 10, 90, 255);
    // Channels are wider than a byte: the 200 given to the constructor is found in the high byte.
    ASSERT_EQ(color.red >> 8, 200);
    // Low bytes that would change the result if they were used.
    color.red |= 0xFF;
    color.green &= 0xFF00;
    ASSERT_TRUE(canvas.FillRect(GRect(2, 2, 6, 6), color));
    EXPECT_EQ(GetPixel(mem.dc, 3, 3), RGB(200, 10, 90));
    EXPECT_NE(GetPixel(mem.dc, 1, 1), RGB(200, 10, 90));
    // Right and bottom are exclusive, so the fill covers 2 to 5 and pixel (6, 6) stays as it was.
    EXPECT_NE(GetPixel(mem.dc, 6, 6), RGB(200, 10, 90));
}

TEST(GCanvasTest, SelectFontTwiceThenDestroyRestoresTheOriginalFont)
{
    MemoryDC mem(8, 8);
    HGDIOBJ original = GetCurrentObject(mem.dc, OBJ_FONT);
    HGDIOBJ first = nullptr;
    HGDIOBJ second = nullptr;
    {
        // The inner block ends the canvas while the DC lives on, so the checks after it see what
        // the destructor left behind.
        GCanvas canvas(mem.dc);
        ASSERT_TRUE(canvas.SelectFont("Sans", -12, false));
        first = GetCurrentObject(mem.dc, OBJ_FONT);
        ASSERT_NE(first, original);
        ASSERT_TRUE(canvas.SelectFont("Sans", -20, true));
        second = GetCurrentObject(mem.dc, OBJ_FONT);
        ASSERT_NE(second, original);
        // The first font is gone as soon as the second replaces it.
        LOGFONTA lf;
        // GetObjectA returns 0 for a handle that no longer names an object, which is how a deleted
        // font shows.
        EXPECT_EQ(GetObjectA(first, sizeof(lf), &lf), 0);
        ASSERT_NE(GetObjectA(second, sizeof(lf), &lf), 0);
        EXPECT_EQ(lf.lfHeight, -20);
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_GT(canvas.GetTextWidth("WWW"), canvas.GetTextWidth("W"));
    }
    EXPECT_EQ(GetCurrentObject(mem.dc, OBJ_FONT), original);
    LOGFONTA lf;
    EXPECT_EQ(GetObjectA(second, sizeof(lf), &lf), 0);
}

// With minimum 10 and maximum 5 the value 7 is below the minimum and gives 10, which is not then
// cut to 5. A clamp that tested the maximum first would give 5.
TEST(GcSizeConstraintsTest, ClampTestsTheMinimumFirst)
{
    struct Case
    {
        GcSizeConstraints limits;
        int value;
        int width;
    };
    const Case cases[] = {
        {GcSizeConstraints(10, 0, 50, 0), 30, 30}, {GcSizeConstraints(10, 0, 50, 0), 5, 10},
        {GcSizeConstraints(10, 0, 50, 0), 60, 50}, {GcSizeConstraints(10, 0, 5, 0), 7, 10},
        {GcSizeConstraints(10, 0, 5, 0), 3, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.limits.ClampWidth(c.value), c.width) << c.value;
        // The same limits as heights.
        GcSizeConstraints heights(0, c.limits.minWidth, 0, c.limits.maxWidth);
        EXPECT_EQ(heights.ClampHeight(c.value), c.width) << c.value;
    }
    EXPECT_EQ(GcSizeConstraints::FromSizes(GPoint(1, 2), GPoint(3, 4)), GcSizeConstraints(1, 2, 3, 4));
    EXPECT_NE(GcSizeConstraints(1, 2, 3, 4), GcSizeConstraints(1, 2, 3, 5));
}

TEST(GCanvasTest, DrawTextIsTransparentInTheGivenColour)
{
    MemoryDC mem(40, 30);
    GCanvas canvas(mem.dc);
    ASSERT_TRUE(canvas.FillRect(GRect(0, 0, 40, 30), GColor(0, 0, 255, 255)));
    ASSERT_TRUE(canvas.SelectFont("Sans", -20, true));
    ASSERT_TRUE(canvas.DrawText("WW", GPoint(2, 2), GColor(255, 0, 0, 255)));
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const COLORREF c = GetPixel(mem.dc, x, y);
            // Blended pixels at the glyph edges match none of the three colours, so the counts
            // need not add up to 40 * 30 = 1200.
            red += c == RGB(255, 0, 0);
            blue += c == RGB(0, 0, 255);
            other += c == RGB(255, 255, 255);
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 300);
    // No opaque background box behind the glyphs.
    EXPECT_EQ(other, 0);
    EXPECT_EQ(canvas.GetClipRect(), GRect(0, 0, 40, 30));
}
