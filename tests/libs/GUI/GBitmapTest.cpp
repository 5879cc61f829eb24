/*
 * Fills a small GBitmap with known pixel values, derives a turned, cut or cloned one from it, and
 * compares the two. PixelAt and SetPixel reach into the raw buffer as rows of width times four
 * bytes without padding, row 0 first, so the expected positions hold only while GBitmap keeps that
 * layout.
 */
#include "GBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
uint32_t PixelAt(const GBitmap& bitmap, int x, int y)
{
    uint32_t value;
    // Pixel (2, 1) of a 3 wide bitmap starts at byte (1 * 3 + 2) * 4 = 20. The cast makes the
    // product a size_t before it can overflow an int.
    std::memcpy(&value, bitmap.GetPixels() + (static_cast<size_t>(y) * bitmap.GetWidth() + x) * 4, 4);
    return value;
}

void SetPixel(GBitmap& bitmap, int x, int y, uint32_t value)
{
    std::memcpy(bitmap.GetPixels() + (static_cast<size_t>(y) * bitmap.GetWidth() + x) * 4, &value, 4);
}
} // namespace

TEST(GBitmapTest, RotatedTurnsAQuarterClockwise)
{
    GBitmap source(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetPixel(source, x, y, static_cast<uint32_t>(10 * y + x));
    std::unique_ptr<GBitmap> turned(GBitmap::CreateRotated(source));
    ASSERT_EQ(turned->GetWidth(), 2);
    ASSERT_EQ(turned->GetHeight(), 3);
    // Source row r, column c lands in row c, column (1 - r).
    EXPECT_EQ(PixelAt(*turned, 1, 0), 0u); // top-right is the source's top-left
    EXPECT_EQ(PixelAt(*turned, 0, 0), 10u);
    EXPECT_EQ(PixelAt(*turned, 1, 2), 2u);
    EXPECT_EQ(PixelAt(*turned, 0, 2), 12u);
    // A negative biHeight marks a top-down DIB, whose first row in memory is the top one.
    EXPECT_EQ(turned->GetInfoHeader().biHeight, -3);
}

TEST(GBitmapTest, CutFromASheetCopiesTheRectangle)
{
    GBitmap whole(5, 4);
    for (int i = 0; i < 5 * 4; ++i)
        SetPixel(whole, i % 5, i / 5, 0xff000000u | static_cast<uint32_t>(i));
    GBitmap piece(whole, GRect(1, 2, 4, 4));
    // Right and bottom are exclusive: 4 - 1 = 3 wide, 4 - 2 = 2 high.
    ASSERT_EQ(piece.GetSize().x, 3);
    ASSERT_EQ(piece.GetSize().y, 2);
    // Piece (0, 0) is sheet (1, 2), number 2 * 5 + 1 = 11; piece (2, 1) is sheet (3, 3), number
    // 18.
    EXPECT_EQ(PixelAt(piece, 0, 0), 0xff000000u | 11u);
    EXPECT_EQ(PixelAt(piece, 2, 1), 0xff000000u | 18u);
    // A cut of the whole sheet is a copy.
    GBitmap all(whole, GRect(0, 0, 5, 4));
    EXPECT_EQ(std::memcmp(all.GetPixels(), whole.GetPixels(), 5 * 4 * 4), 0);
    EXPECT_EQ(all.GetInfoHeader().biHeight, -4);

    std::unique_ptr<GBitmap> copy(GBitmap::Clone(whole));
    EXPECT_EQ(std::memcmp(copy->GetPixels(), whole.GetPixels(), 5 * 4 * 4), 0);
    // Sizes change only by making the bitmap anew.
    copy->SetWidth(1);
    EXPECT_EQ(copy->GetWidth(), 5);
    EXPECT_FALSE(copy->GetEmpty());
}
