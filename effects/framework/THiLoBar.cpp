#include "THiLoBar.h"

#include "TCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// 0xEEDED7 as the window system orders it: red 215, green 222, blue 238.
constexpr TColor kBackground = static_cast<TColor>(0xEEDED7);
// A press this close to a marker's level grabs it.
constexpr int kGrabDistance = 5;
} // namespace

THiLoBar::THiLoBar(TComponent* owner) : TCustomControl(owner)
{
    // Every press is a press, however fast it follows the last one.
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
}

THiLoBar::~THiLoBar() = default;

void THiLoBar::SetPositionLo(int value)
{
    m_lo = std::clamp(value, 0, 255);
    if (HandleAllocated())
        Repaint();
}

void THiLoBar::SetPositionHi(int value)
{
    m_hi = std::clamp(value, 0, 255);
    if (HandleAllocated())
        Repaint();
}

void THiLoBar::SetDown(bool value)
{
    if (m_down == value)
        return;
    m_down = value;
    if (HandleAllocated())
        Repaint();
}

int THiLoBar::ColumnOf(int level) const
{
    // A bar narrower than both margins would divide by zero or below it.
    const int span = std::max(1, GetWidth() - 2 * kMargin - 1);
    return kMargin + level * span / 255;
}

int THiLoBar::LevelAt(int column) const
{
    const int span = std::max(1, GetWidth() - 2 * kMargin - 1);
    return std::clamp((column - kMargin) * 255 / span, 0, 255);
}

int THiLoBar::Row(int y) const
{
    const int h = GetHeight();
    // Mirrors the rows H - 10 .. H - 1 onto themselves.
    return m_down ? (h - 10) + (h - 1) - y : y;
}

void THiLoBar::DrawMarker(int level, bool filled)
{
    TCanvas* canvas = GetCanvas();
    const int h = GetHeight();
    const int x = ColumnOf(level);
    // The outline, apex first; LineTo leaves out its end point, and the last one is the start.
    canvas->MoveTo(x, Row(h - 10));
    canvas->LineTo(x - 5, Row(h - 1));
    canvas->LineTo(x + 5, Row(h - 1));
    canvas->LineTo(x, Row(h - 10));
    if (!filled)
        return;
    for (int half = 4; half >= 2; --half)
    {
        const int apex = h - 10 + (5 - half);
        const int base = h - 1 - (5 - half);
        canvas->MoveTo(x, Row(apex));
        canvas->LineTo(x - half, Row(base));
        canvas->LineTo(x + half, Row(base));
        canvas->LineTo(x, Row(apex));
    }
    canvas->MoveTo(x, Row(h - 10));
    canvas->LineTo(x, Row(h - 1) + (m_down ? -1 : 1));
}

void THiLoBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(kBackground);
    canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    pen->SetColor(clBlack);
    DrawMarker(m_hi, false);
    DrawMarker(m_lo, true);
}

void THiLoBar::Press(int x)
{
    const int level = LevelAt(x);
    if (std::abs(level - m_lo) <= kGrabDistance)
    {
        m_dragged = Marker::Low;
        m_lo = level;
    }
    else if (std::abs(level - m_hi) <= kGrabDistance)
    {
        m_dragged = Marker::High;
        m_hi = level;
    }
    else
        m_dragged = Marker::None;
    if (m_dragged != Marker::None)
        Repaint();
}

void THiLoBar::Drag(int x)
{
    if (m_dragged == Marker::Low)
        m_lo = LevelAt(x);
    else
        m_hi = LevelAt(x);
    Repaint();
}

void THiLoBar::WndProc(TMessage& message)
{
    const int x = static_cast<short>(LOWORD(message.LParam));
    // A second press in quick succession is a press as well.
    const bool press = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK;
    const bool drag =
        message.Msg == WM_MOUSEMOVE && (message.WParam & MK_LBUTTON) && m_dragged != Marker::None;
    if (message.Msg == WM_LBUTTONUP)
        m_dragged = Marker::None;
    if (press || drag)
    {
        // The change handler may destroy the bar (a panel closing).
        const std::shared_ptr<bool> alive = m_alive;
        if (press)
        {
            SetFocus();
            if (!*alive)
                return;
            Press(x);
        }
        else
            Drag(x);
        if (OnChange)
            OnChange(this);
        if (!*alive)
            return;
    }
    TCustomControl::WndProc(message);
}
