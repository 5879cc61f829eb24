/*
 * Converts between mouse positions and directions and draws the dial. PointAt turns a direction
 * into a client point for drawing, DirectionAt goes the other way for the mouse, and both take
 * half the width as the centre on both axes, so the control is meant to be square. A press or drag
 * goes from WndProc to PickAt, which swaps the pointer on the canvas without a full Paint, then to
 * OnChange and the standard handling.
 */
#include "TDirectionControl.h"

#include "TCanvas.h"

#include <cmath>

namespace
{
constexpr TColor kBackground = static_cast<TColor>(0xEEECEB);
constexpr double kPi = 3.14159265358979323846;

// The half of the ellipse in the box x1, y1 - x2, y2 from 45 to 225 degrees (counter-clockwise
// from the right), or the other half; the canvas has no arcs.
void HalfEllipse(TCanvas* canvas, int x1, int y1, int x2, int y2, bool upperLeft)
{
    // x2 and y2 lie just outside the box, hence the -1: a box from 0 to 39 has its centre at 19
    // and a radius of 19, and touches pixels 0 to 38.
    const double cx = (x1 + x2 - 1) / 2.0;
    const double cy = (y1 + y2 - 1) / 2.0;
    const double rx = (x2 - x1 - 1) / 2.0;
    const double ry = (y2 - y1 - 1) / 2.0;
    const double start = upperLeft ? kPi / 4 : kPi * 5 / 4;
    // The number of chords grows with the larger radius so that the arc stays smooth: a radius of
    // 19 gives 84 chords for a half circle about 60 pixels long.
    const int steps = 8 + static_cast<int>(4 * (rx > ry ? rx : ry));
    for (int i = 0; i <= steps; ++i)
    {
        const double a = start + kPi * i / steps;
        const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
        // The sine is subtracted because y grows downwards on the canvas.
        const int y = static_cast<int>(std::lround(cy - ry * std::sin(a)));
        if (i == 0)
            canvas->MoveTo(x, y);
        else
            canvas->LineTo(x, y);
    }
}
} // namespace

TDirectionControl::TDirectionControl(TComponent* owner, int mode) : TCustomControl(owner), m_mode(mode)
{
    // An odd width has a true middle pixel: 39 / 2 is 19, with 19 pixels on either side.
    SetBounds(GetLeft(), GetTop(), 39, 39);
    // Every press turns the pointer, however fast it follows the last one.
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
}

TDirectionControl::~TDirectionControl() = default;

void TDirectionControl::SetDirection(int value)
{
    // A negative remainder still draws correctly because sine and cosine repeat: -9000 points
    // left, as 27000 does.
    m_direction = value % 36000;
    if (HandleAllocated())
        Repaint();
}

POINT TDirectionControl::PointAt(int direction, int q) const
{
    // Sine for x and minus cosine for y put 0 at the top and turn clockwise. With a width of 39,
    // direction 9000 and q = 10 give (29, 19).
    const int r = GetWidth() / 2;
    const double d = direction * 2 * kPi / 36000;
    return POINT{r + static_cast<LONG>(std::trunc(std::sin(d) * q)),
                 r - static_cast<LONG>(std::trunc(std::cos(d) * q))};
}

int TDirectionControl::DirectionAt(int x, int y) const
{
    const int dx = x - GetWidth() / 2;
    const int dy = y - GetWidth() / 2;
    // The two axes are answered first, since dx = 0 would divide by zero below. The exact centre
    // falls in this branch too and gives 9000.
    if (dy == 0)
        return dx < 0 ? 27000 : 9000;
    if (dx == 0)
        return dy < 0 ? 0 : 18000;
    // The arctangent covers only the right half, so the quadrant is put back by adding a full turn
    // at the upper right and half a turn on the left. The result is clockwise from the right;
    // adding 9000 moves the zero to the top. For dx = -10, dy = 10 the angle is -45 + 180 = 135
    // degrees, about 22500, down to the left.
    double a = std::atan(static_cast<double>(dy) / dx);
    if (dy < 0 && dx > 0)
        a += 2 * kPi;
    if (dx < 0)
        a += kPi;
    return (static_cast<int>(std::trunc(a * 180 / kPi * 100)) + 9000) % 36000;
}

void TDirectionControl::DrawDial()
{
    const int w = GetWidth();
    const int r = w / 2;
    const int s = w / 16;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    pen->SetColor(clBtnShadow);
    for (int tick = 0; tick < 8; ++tick)
    {
        // At a width of 39 the ticks run from radius 14 to 18, while the needle ends at 13.
        const POINT inner = PointAt(tick * 4500, r - 2 * s - 1);
        const POINT outer = PointAt(tick * 4500, r - 1);
        canvas->MoveTo(inner.x, inner.y);
        canvas->LineTo(outer.x, outer.y);
    }
}

void TDirectionControl::DrawPointer(TColor color)
{
    const int w = GetWidth();
    const int r = w / 2;
    const int s = w / 16;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    TBrush* brush = canvas->GetBrush();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetColor(color);
    pen->SetWidth(2);
    const POINT tip = PointAt(m_direction, r - 2 * s - 2);
    // The axis starts at the point opposite the tip, half a turn further on.
    const POINT from = m_mode == 0 ? POINT{r, r} : PointAt(m_direction + 18000, r - 2 * s - 2);
    canvas->MoveTo(from.x, from.y);
    canvas->LineTo(tip.x, tip.y);
    pen->SetWidth(1);

    // The hub, drawn again so that an erased needle leaves it whole.
    brush->SetStyle(bsSolid);
    brush->SetColor(clBtnShadow);
    pen->SetColor(clBtnShadow);
    canvas->Ellipse(r - s - 1, r - s - 1, r + s + 1, r + s + 1);
    pen->SetColor(clBtnHighlight);
    HalfEllipse(canvas, r - s - 1, r - s - 1, r + s + 1, r + s + 1, true);
    pen->SetColor(clBlack);
    HalfEllipse(canvas, r - s - 1, r - s - 1, r + s + 1, r + s + 1, false);

    // The dot reaches beyond the needle's tip into the ring of ticks, which is why PickAt draws
    // the ticks again after erasing.
    if (m_mode == 0)
    {
        brush->SetColor(color);
        pen->SetColor(color);
        canvas->Ellipse(tip.x - s, tip.y - s, tip.x + s, tip.y + s);
    }
}

void TDirectionControl::Paint()
{
    const int w = GetWidth();
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(kBackground);
    canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    // A light upper left and a dark lower right make the disc look raised.
    pen->SetColor(clBtnHighlight);
    HalfEllipse(canvas, 0, 0, w, w, true);
    pen->SetColor(clBtnShadow);
    HalfEllipse(canvas, 0, 0, w, w, false);
    DrawDial();
    DrawPointer(clBlack);
}

void TDirectionControl::PickAt(int x, int y)
{
    // Erases by drawing the old pointer in the background colour, so it must come before
    // m_direction changes. The ticks are then restored where the old dot covered them, and the new
    // pointer goes on top.
    DrawPointer(kBackground);
    m_direction = DirectionAt(x, y);
    DrawDial();
    DrawPointer(clBlack);
}

void TDirectionControl::WndProc(TMessage& message)
{
    // The cast to short keeps positions left of or above the control negative.
    const int x = static_cast<short>(LOWORD(message.LParam));
    const int y = static_cast<short>(HIWORD(message.LParam));
    const bool press = message.Msg == WM_LBUTTONDOWN;
    const bool drag = message.Msg == WM_MOUSEMOVE && (message.WParam & MK_LBUTTON);
    if (press || drag)
    {
        // Taken before SetFocus, because focus handlers as well as OnChange may destroy the
        // control. After either, the flag is checked before a member is used again.
        const std::shared_ptr<bool> alive = m_alive;
        if (press)
        {
            SetFocus();
            if (!*alive)
                return;
        }
        PickAt(x, y);
        if (OnChange)
            OnChange(this);
        // OnMouseDown and OnMouseMove follow through the standard handling.
        if (!*alive)
            return;
    }
    TCustomControl::WndProc(message);
}
