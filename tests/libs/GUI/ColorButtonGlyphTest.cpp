// The colour button's picture: the button face with the colour in its rectangle, the colour
// turned into the window order; none for no button.
#include "ColorButtonGlyph.h"

#include "Headless.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <gtest/gtest.h>

namespace
{

TEST(ColorButtonGlyph, TheFaceWithTheColourInItsRectangle)
{
    display::UseHeadless();
    TBitBtn button(nullptr);
    for (uint32_t colour : {0x102030u, 0xFF0000u, 0xFF00FF00u})
    {
        SCOPED_TRACE(colour);
        SetColorButtonGlyph(&button, colour);
        TBitmap* glyph = button.GetGlyph();
        ASSERT_EQ(glyph->GetWidth(), 25);
        ASSERT_EQ(glyph->GetHeight(), 17);
        // Red in the low byte of a window colour; the top byte of the argument does not count.
        const TColor shown = TColor((colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16);
        const TColor face = TColor(ColorToRGB(clBtnFace));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 25; ++x)
            {
                const bool inside = x >= 3 && x < 22 && y >= 2 && y < 15;
                ASSERT_EQ(glyph->GetCanvas()->GetPixels(x, y), inside ? shown : face) << x << "," << y;
            }
    }
    SetColorButtonGlyph(nullptr, 0);
}

} // namespace
