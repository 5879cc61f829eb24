// Where the skin fixtures are, and the check that a piece was cut from the test image at a place.
#pragma once
#include "GBitmap.h"
#include "SkinImageLoaderDouble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace skintest
{

inline std::string Fixture(const std::string& relative)
{
    return std::string(BROVISTA_TEST_DATA) + "/libs/GUI/skins/" + relative;
}

inline uint32_t PixelAt(const GBitmap& bitmap, int x, int y)
{
    uint32_t value;
    std::memcpy(&value, bitmap.GetPixels() + (static_cast<size_t>(y) * bitmap.GetWidth() + x) * 4, 4);
    return value;
}

// Every pixel of the bitmap is the test image's pixel at (left + x, top + y).
inline ::testing::AssertionResult CutAt(const GBitmap* bitmap, int left, int top, int width, int height)
{
    if (!bitmap)
        return ::testing::AssertionFailure() << "no bitmap";
    if (bitmap->GetWidth() != width || bitmap->GetHeight() != height)
        return ::testing::AssertionFailure() << "size " << bitmap->GetWidth() << "x" << bitmap->GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (PixelAt(*bitmap, x, y) != SkinImageLoaderDouble::PixelOf(left + x, top + y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

} // namespace skintest
