/*
 * Draws a sunken frame around a colour ramp, one line per pixel of the bar's length. Painting
 * fills the background, sends the bar its own ramp message, which WndProc turns into DrawRamp, and
 * draws the frame last. RampLength and EntryAt map pixels to table entries.
 */
#include "TGradientBar.h"

#include "TCanvas.h"

namespace
{
// Swaps red and blue, since a TColor keeps blue in the high byte: 0x112233 becomes 0x332211.
TColor WindowColor(uint32_t rgb)
{
    return static_cast<TColor>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}
} // namespace

TGradientBar::TGradientBar(TComponent* owner) : TCustomControl(owner)
{
    for (uint32_t i = 0; i < 256; ++i)
        Colors[i] = i * 0x010101u;
}

TGradientBar::~TGradientBar() = default;

void TGradientBar::SetOrientation(TGradientBarOrientation value)
{
    if (m_orientation == value)
        return;
    m_orientation = value;
    if (HandleAllocated())
        Repaint();
}

int TGradientBar::RampLength() const
{
    const int length = m_orientation == gbVertical ? GetHeight() : GetWidth();
    // One pixel at each end belongs to the frame. The floor of 2 keeps the divisor n - 1 in
    // EntryAt above zero.
    return length < 4 ? 2 : length - 2;
}

int TGradientBar::EntryAt(int offset) const
{
    const int n = RampLength();
    const int k = offset - 1;
    if (k < 0 || k >= n)
        return -1;
    // The first pixel gets 0 and the last 255: with n = 128, k = 64 gives 64 * 255 / 127 = 128.
    const int a = k * 255 / (n - 1);
    return m_orientation == gbVertical ? 255 - a : a;
}

void TGradientBar::DrawRamp()
{
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    const bool vertical = m_orientation == gbVertical;
    const int across = vertical ? GetWidth() : GetHeight();
    const int n = RampLength();
    for (int k = 0; k < n; ++k)
    {
        pen->SetColor(WindowColor(Colors[EntryAt(k + 1)]));
        if (vertical)
        {
            // LineTo leaves out its end point, so the line covers 1 to across - 2 and spares the
            // frame.
            canvas->MoveTo(1, k + 1);
            canvas->LineTo(across - 1, k + 1);
        }
        else
        {
            canvas->MoveTo(k + 1, 1);
            canvas->LineTo(k + 1, across - 1);
        }
    }
}

void TGradientBar::Paint()
{
    const int w = GetWidth();
    const int h = GetHeight();
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clMenu);
    canvas->FillRect(TRect(0, 0, w, h));
    // Perform returns only after WndProc has drawn the ramp, so the frame below goes on top.
    Perform(kDrawRampMessage, 0, 0);
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    pen->SetColor(clBtnShadow);
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(0, 0);
    canvas->LineTo(w - 1, 0);
    pen->SetColor(clBtnHighlight);
    canvas->LineTo(w - 1, h - 1);
    canvas->LineTo(0, h - 1);
}

void TGradientBar::WndProc(TMessage& message)
{
    if (message.Msg == kDrawRampMessage)
    {
        DrawRamp();
        message.Result = 0;
        return;
    }
    TCustomControl::WndProc(message);
}
