// The glyph strip and caption placement the glyph buttons share: NumGlyphs pictures side by side
// (up, unavailable, pressed, down), see-through where they have the glyph's transparent colour (its
// bottom-left pixel's unless the glyph fixes one), placed with the caption by Layout, Margin and
// Spacing.
#pragma once
#include "AnsiString.h"
#include "Buttons.h"
#include "TBitmap.h"
#include "TColor.h"

class TCanvas;

class TButtonGlyph
{
  public:
    TBitmap* GetGlyph() { return &m_glyph; }
    void SetGlyph(TBitmap* glyph) { m_glyph.Assign(glyph); }
    int GetNumGlyphs() const { return m_numGlyphs; }
    // Kept within 1 to 4.
    void SetNumGlyphs(int value);
    TButtonLayout GetLayout() const { return m_layout; }
    void SetLayout(TButtonLayout value) { m_layout = value; }
    // Pixels from the edge to the glyph; -1 centres glyph and caption together.
    int GetMargin() const { return m_margin; }
    void SetMargin(int value);
    // Pixels between glyph and caption.
    int GetSpacing() const { return m_spacing; }
    void SetSpacing(int value) { m_spacing = value; }

    // The glyph's and the caption's places in a client of width w and height h, the caption
    // measured with the canvas's current font.
    void Arrange(TCanvas* canvas, const AnsiString& caption, int w, int h, TRect& glyph, TRect& text);
    // Draws the state's glyph part and the caption in their places, moved right and down by shift.
    void Draw(TCanvas* canvas, const AnsiString& caption, TColor textColor, TButtonState state,
              const TRect& glyph, const TRect& text, int shift);

  private:
    TBitmap m_glyph;
    int m_numGlyphs = 1;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
};
