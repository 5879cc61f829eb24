/*
 * Draws a grey map into a 24-bit bitmap by asking a small function for the grey of each pixel.
 * Both previews share that loop and differ only in how they turn a bitmap position into a texel:
 * the brush is stretched to fit, the paper repeats.
 */
#include "CharMapPreview.h"

#include "CharMap.h"
#include "TBitmap.h"

#include <cstdint>

namespace
{
template <typename TexelAt> void DrawGrey(TBitmap& bitmap, TexelAt texelAt)
{
    if (bitmap.GetPixelFormat() != pf24bit)
        bitmap.SetPixelFormat(pf24bit);
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    for (int r = 0; r < h; ++r)
    {
        auto* row = static_cast<unsigned char*>(bitmap.GetScanLine(r));
        for (int c = 0; c < w; ++c)
        {
            const unsigned char grey = texelAt(c, r);
            row[3 * c] = grey;
            row[3 * c + 1] = grey;
            row[3 * c + 2] = grey;
        }
    }
}
} // namespace

void DrawBrushPreview(const CharMap& brush, TBitmap& bitmap)
{
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // The steps below divide by w and h.
    if (w <= 0 || h <= 0)
        return;
    // 16.16 fixed-point steps through the map.
    const int64_t fx = int64_t(brush.GetWidth()) * 65536 / w;
    const int64_t fy = int64_t(brush.GetHeight()) * 65536 / h;
    DrawGrey(bitmap,
             [&](int c, int r) -> unsigned char
             {
                 // A brush 100 wide in a bitmap 30 wide has fx = 218453, so column 29 reads texel
                 // 96.
                 const int64_t x = fx * c >> 16;
                 const int64_t y = fy * r >> 16;
                 // Steps are rounded down, so only a map without width or height fails here.
                 if (x >= brush.GetWidth() || y >= brush.GetHeight())
                     return 0;
                 return brush.At(int(x), int(y));
             });
}

void DrawPaperPreview(const CharMap& paper, TBitmap& bitmap)
{
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return;
    DrawGrey(bitmap,
             [&](int c, int r) -> unsigned char
             {
                 // Without this test the remainder below would divide by zero.
                 if (paper.IsEmpty())
                     return 0;
                 return paper.At(c % paper.GetWidth(), r % paper.GetHeight());
             });
}
