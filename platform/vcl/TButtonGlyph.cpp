/*
 * Places a picture and a caption inside a button and paints them. Arrange works out both
 * rectangles from the layout, margin and spacing, and Draw then takes those rectangles, so one
 * picture's size is worked out only in Arrange. Draw picks the picture for the state out of the
 * strip and writes the caption over the canvas's DC.
 */
#include "TButtonGlyph.h"

#include "TCanvas.h"
#include "windows.h"

#include <algorithm>

void TButtonGlyph::SetNumGlyphs(int value)
{
    m_numGlyphs = std::clamp(value, 1, 4);
}

void TButtonGlyph::SetMargin(int value)
{
    m_margin = std::max(-1, value);
}

namespace
{
// The caption's size as drawn: an "&" marks the mnemonic and takes no room.
TSize CaptionExtent(TCanvas* canvas, const AnsiString& caption)
{
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures: it sets the rectangle to the text's size and draws nothing.
    DrawTextA(canvas->GetHandle(), caption.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    return TSize{r.right - r.left, r.bottom - r.top};
}
} // namespace

void TButtonGlyph::Arrange(TCanvas* canvas, const AnsiString& caption, int w, int h, TRect& glyph,
                           TRect& text)
{
    // The division rounds down, so a strip of 3 pixels with 4 pictures gives width 0, and Draw
    // then skips the glyph.
    const int gw = m_glyph.GetEmpty() ? 0 : m_glyph.GetWidth() / m_numGlyphs;
    const int gh = m_glyph.GetEmpty() ? 0 : m_glyph.GetHeight();
    const TSize ts = caption.IsEmpty() ? TSize{0, 0} : CaptionExtent(canvas, caption);
    // A glyph or caption on its own gets no spacing, which would push it off centre.
    const int spacing = gw > 0 && ts.cx > 0 ? m_spacing : 0;
    const bool across = m_layout == blGlyphLeft || m_layout == blGlyphRight;
    // Along the layout's axis: glyph, spacing, caption, centred or from the margin.
    const int total = across ? gw + spacing + ts.cx : gh + spacing + ts.cy;
    const int room = across ? w : h;
    int start = m_margin < 0 ? (room - total) / 2 : m_margin;
    int glyphAt = 0;
    int textAt = 0;
    const bool glyphFirst = m_layout == blGlyphLeft || m_layout == blGlyphTop;
    // With the glyph on the right or bottom, the margin counts from that far edge. With w 100,
    // glyph 16, spacing 4, caption 30 and margin 5, start is 100 - 5 - 50 = 45; the glyph goes to
    // 45 + 30 + 4 = 79 and ends at 95.
    if (m_margin >= 0 && !glyphFirst)
        start = room - m_margin - total;
    if (glyphFirst)
    {
        glyphAt = start;
        textAt = start + (across ? gw : gh) + spacing;
    }
    else
    {
        textAt = start;
        glyphAt = start + (across ? ts.cx : ts.cy) + spacing;
    }
    if (across)
    {
        glyph = Bounds(glyphAt, (h - gh) / 2, gw, gh);
        text = Bounds(textAt, (h - ts.cy) / 2, ts.cx, ts.cy);
    }
    else
    {
        glyph = Bounds((w - gw) / 2, glyphAt, gw, gh);
        text = Bounds((w - ts.cx) / 2, textAt, ts.cx, ts.cy);
    }
}

void TButtonGlyph::Draw(TCanvas* canvas, const AnsiString& caption, TColor textColor, TButtonState state,
                        const TRect& glyph, const TRect& text, int shift)
{
    if (!m_glyph.GetEmpty() && glyph.Width() > 0)
    {
        // A strip without a picture for the state falls back to the first one.
        int index = 0;
        if (state == bsDisabled && m_numGlyphs > 1)
            index = 1;
        else if (state == bsDown && m_numGlyphs > 2)
            index = 2;
        else if (state == bsExclusive && m_numGlyphs > 3)
            index = 3;
        TBitmap part;
        part.SetSize(glyph.Width(), glyph.Height());
        part.GetCanvas()->CopyRect(Bounds(0, 0, glyph.Width(), glyph.Height()), m_glyph.GetCanvas(),
                                   Bounds(index * glyph.Width(), 0, glyph.Width(), glyph.Height()));
        part.SetTransparent(true);
        // The glyph's own see-through colour, when it fixes one; else the part's bottom-left pixel.
        if (m_glyph.GetTransparentMode() == tmFixed)
            part.SetTransparentColor(m_glyph.GetTransparentColor());
        canvas->Draw(glyph.left + shift, glyph.top + shift, &part);
    }
    if (!caption.IsEmpty())
    {
        // GetHandle comes before the colour calls because it may select the font and brush, which
        // sets the text colour and background mode too.
        HDC dc = canvas->GetHandle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(state == bsDisabled ? clGrayText : textColor));
        RECT r{text.left + shift, text.top + shift, text.right + shift, text.bottom + shift};
        DrawTextA(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP);
    }
}
