#include "TSpeedButton.h"

#include "TWinControl.h"
#include "windows.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    // The button makes its own clicks (a grouped one only on the way down).
    SetControlStyle(csCaptureMouse | csDoubleClicks | csSetCaption);
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    m_glyph.Assign(glyph);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    value = std::clamp(value, 1, 4);
    if (value == m_numGlyphs)
        return;
    m_numGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    m_layout = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
    m_margin = std::max(-1, value);
    Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
    m_spacing = value;
    Invalidate();
}

void TSpeedButton::SetFlat(bool value)
{
    m_flat = value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value)
{
    m_groupIndex = value;
    if (value == 0)
        SetDown(false);
}

void TSpeedButton::SetDown(bool value)
{
    // Only a grouped button stays down; the last one down in a group stays unless all may be up.
    if (m_groupIndex == 0)
        value = false;
    if (value == m_down)
        return;
    if (!value && !m_allowAllUp)
        return;
    m_down = value;
    if (m_down)
        ReleaseGroup();
    Invalidate();
}

void TSpeedButton::ReleaseGroup()
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        auto* other = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        if (other && other != this && other->m_groupIndex == m_groupIndex && other->m_down)
        {
            other->m_down = false;
            other->Invalidate();
        }
    }
}

TButtonState TSpeedButton::State() const
{
    if (!GetEnabled())
        return bsDisabled;
    if (m_pressing && m_pressedInside)
        return bsDown;
    return m_down ? bsExclusive : bsUp;
}

void TSpeedButton::Arrange(TRect& glyph, TRect& text)
{
    const int gw = m_glyph.GetEmpty() ? 0 : m_glyph.GetWidth() / m_numGlyphs;
    const int gh = m_glyph.GetEmpty() ? 0 : m_glyph.GetHeight();
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    const AnsiString caption = GetCaption();
    const TSize ts = caption.IsEmpty() ? TSize{0, 0} : canvas->TextExtent(caption);
    const int spacing = gw > 0 && ts.cx > 0 ? m_spacing : 0;
    const int w = GetWidth();
    const int h = GetHeight();
    const bool across = m_layout == blGlyphLeft || m_layout == blGlyphRight;
    // Along the layout's axis: glyph, spacing, caption, centred or from the margin.
    const int total = across ? gw + spacing + ts.cx : gh + spacing + ts.cy;
    const int room = across ? w : h;
    int start = m_margin < 0 ? (room - total) / 2 : m_margin;
    int glyphAt = 0;
    int textAt = 0;
    const bool glyphFirst = m_layout == blGlyphLeft || m_layout == blGlyphTop;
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

void TSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const TButtonState state = State();
    RECT frame = Bounds(0, 0, GetWidth(), GetHeight());
    if (!m_flat)
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (state == bsDown || state == bsExclusive ? DFCS_PUSHED : 0));
    else if (state == bsDown || state == bsExclusive)
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    else if (m_mouseInControl && state != bsDisabled)
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    TRect glyph;
    TRect text;
    Arrange(glyph, text);
    // Pressed, the contents move down and right a pixel.
    const int shift = state == bsDown || state == bsExclusive ? 1 : 0;
    if (!m_glyph.GetEmpty() && glyph.Width() > 0)
    {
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
        canvas->Draw(glyph.left + shift, glyph.top + shift, &part);
    }
    const AnsiString caption = GetCaption();
    if (!caption.IsEmpty())
    {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(state == bsDisabled ? clGrayText : GetFont()->GetColor()));
        canvas->TextOut(text.left + shift, text.top + shift, caption);
    }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    m_pressing = true;
    m_pressedInside = true;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (m_pressing && Inside(x, y) != m_pressedInside)
    {
        m_pressedInside = Inside(x, y);
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !m_pressing)
        return;
    m_pressing = false;
    Invalidate();
    if (!Inside(x, y))
        return;
    if (m_groupIndex != 0)
    {
        const bool wasDown = m_down;
        SetDown(!m_down);
        if (m_down == wasDown)
            return; // the last one down of a group that must keep one
    }
    Click();
}

void TSpeedButton::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        m_mouseInControl = message.Msg == CM_MOUSEENTER;
        if (m_flat)
            Invalidate();
        break;
    case CM_TEXTCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(message);
}
