/*
 * Draws a container whose frame is an outer bevel, a border and an inner bevel, with a caption
 * inside. FrameWidth adds up the same three parts that Paint steps through, and AdjustClientRect
 * keeps aligned children off them, so the two must change together. Setters that alter the bevels
 * realign the children before repainting, while the border style is a window style and takes a new
 * window.
 */
#include "TCustomPanel.h"

#include "windows.h"

#include <algorithm>

namespace
{

// One pixel of bevel: raised is light above and left, lowered the other way round.
UINT EdgeOf(TPanelBevel bevel)
{
    // Paint handles bvNone and bvSpace itself, so only raised and lowered bevels come here.
    return bevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel value)
{
    if (value == m_bevelInner)
        return;
    m_bevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value)
{
    if (value == m_bevelOuter)
        return;
    m_bevelOuter = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    value = std::max(1, value);
    if (value == m_bevelWidth)
        return;
    m_bevelWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    // Without a window the stored value is enough: CreateParams reads it when one is made.
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomPanel::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (m_borderStyle == bsSingle)
        params.Style |= WS_BORDER;
}

// With a bevel width of 2, a border of 3 and both bevels on, the result is 2 + 3 + 2 = 7. A
// bvSpace bevel counts as well, since it takes up room without being drawn.
int TCustomPanel::FrameWidth() const
{
    int width = GetBorderWidth();
    if (m_bevelOuter != bvNone)
        width += m_bevelWidth;
    if (m_bevelInner != bvNone)
        width += m_bevelWidth;
    return width;
}

void TCustomPanel::AdjustClientRect(TRect& rect)
{
    TCustomControl::AdjustClientRect(rect);
    const int inset = FrameWidth();
    rect.left += inset;
    rect.top += inset;
    // A panel smaller than its frame gives an empty rectangle, never one turned inside out.
    rect.right = std::max(rect.left, rect.right - inset);
    rect.bottom = std::max(rect.top, rect.bottom - inset);
}

void TCustomPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    RECT r = GetClientRect();
    // Each call shrinks the shared rectangle r by the bevel's width, so what is drawn next lands
    // inside it. BF_ADJUST does this for drawn edges and InflateRect for a bvSpace bevel.
    auto bevel = [&](TPanelBevel kind)
    {
        if (kind == bvNone)
            return;
        for (int i = 0; i < m_bevelWidth; ++i)
        {
            if (kind == bvSpace)
                InflateRect(&r, -1, -1);
            else
                DrawEdge(dc, &r, EdgeOf(kind), BF_RECT | BF_ADJUST);
        }
    };
    bevel(m_bevelOuter);
    // The border and the inside share the panel's colour; the inner bevel goes over it.
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(TRect(r));
    InflateRect(&r, -GetBorderWidth(), -GetBorderWidth());
    bevel(m_bevelInner);
    const AnsiString caption = GetCaption();
    if (!caption.IsEmpty())
    {
        canvas->SetFont(GetFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
        const UINT align = m_alignment == taLeftJustify    ? DT_LEFT
                           : m_alignment == taRightJustify ? DT_RIGHT
                                                           : DT_CENTER;
        // DT_NOPREFIX draws an ampersand as itself, and DT_VCENTER takes effect only together with
        // DT_SINGLELINE.
        DrawText(canvas->GetHandle(), caption.c_str(), -1, &r,
                 align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (OnPaint)
        OnPaint(this);
}

void TCustomPanel::WndProc(TMessage& message)
{
    if (message.Msg == WM_NCCALCSIZE)
    {
        // The border lies between the bevels and is painted with them: the whole window is client.
        DefaultHandler(message);
        return;
    }
    // The caption is painted by Paint, so new text shows only after a repaint.
    if (message.Msg == CM_TEXTCHANGED)
        Invalidate();
    TCustomControl::WndProc(message);
}
