// The glyph of a colour button: the button face with a rectangle of the colour on it.
#pragma once
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <cstdint>
#include <memory>

namespace swatch
{

// The glyph's size and the rectangle of colour on it.
constexpr int kGlyphWidth = 25, kGlyphHeight = 17;
inline const TRect kSwatch(3, 2, 22, 15);

// 0x00RRGGBB (already gamma corrected for the monitor) shown on the button.
inline void Draw(TBitBtn* button, uint32_t rgb)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, kGlyphWidth, kGlyphHeight));
    // The window order has red in the low byte.
    canvas->GetBrush()->SetColor(TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16));
    canvas->FillRect(kSwatch);
    button->SetGlyph(glyph.get());
}

} // namespace swatch
