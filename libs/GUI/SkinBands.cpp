/*
 * Stretches the edge pixels of skin bitmaps into bands by filling rectangles one pixel thick,
 * which leaves the canvas brush in the last colour used. Ranges are half-open: x0 or y0 is
 * painted, x1 or y1 is not.
 */
#include "SkinBands.h"

#include "GBitmap.h"
#include "GBorderPhases.h"
#include "TCanvas.h"

#include <cstddef>

namespace
{
// Pixels are four bytes each, blue first, in rows without padding; the bytes 0x10, 0x20, 0x30
// become the TColor 0x102030.
TColor PixelColor(const GBitmap* bitmap, int x, int y)
{
    const unsigned char* p = bitmap->GetPixels() + (static_cast<size_t>(y) * bitmap->GetWidth() + x) * 4;
    return static_cast<TColor>(p[2] | p[1] << 8 | p[0] << 16);
}
} // namespace

void SkinBands::Horizontal(TCanvas* canvas, const GBitmap* bitmap, int x0, int x1, int y)
{
    if (!bitmap || x1 <= x0)
        return;
    for (int i = 0; i < bitmap->GetHeight(); ++i)
    {
        canvas->GetBrush()->SetColor(PixelColor(bitmap, 0, i));
        canvas->FillRect(TRect(x0, y + i, x1, y + i + 1));
    }
}

void SkinBands::Vertical(TCanvas* canvas, const GBitmap* bitmap, int y0, int y1, int x)
{
    if (!bitmap || y1 <= y0)
        return;
    for (int i = 0; i < bitmap->GetWidth(); ++i)
    {
        canvas->GetBrush()->SetColor(PixelColor(bitmap, i, 0));
        canvas->FillRect(TRect(x + i, y0, x + i + 1, y1));
    }
}

// A null result can go straight to Horizontal or Vertical, which then draw nothing.
GBitmap* SkinBands::Phase(const GBorderPhases* phases, bool active)
{
    if (!phases)
        return nullptr;
    return active ? phases->GetActive() : phases->GetInactive();
}
