/*
 * Draws a colour swatch on a button-face background and sets it as the button's glyph. A null
 * button is ignored.
 */
#include "ColorButtonGlyph.h"

#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <memory>

namespace
{
constexpr int kGlyphWidth = 25, kGlyphHeight = 17;
} // namespace

void SetColorButtonGlyph(TBitBtn* button, uint32_t shownColor)
{
    if (!button)
        return;
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, kGlyphWidth, kGlyphHeight));
    // The window colour has red in the low byte.
    const uint32_t rgb = shownColor & 0x00FFFFFFu;
    // Swaps the red and blue bytes and keeps green in place: 0x112233 becomes 0x332211.
    canvas->GetBrush()->SetColor(TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16));
    // Drawn after the background, which would otherwise cover it.
    canvas->FillRect(TRect(kColorSwatchLeft, kColorSwatchTop, kColorSwatchRight, kColorSwatchBottom));
    button->SetGlyph(glyph.get());
}
