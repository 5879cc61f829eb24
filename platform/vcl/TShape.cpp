/*
 * Draws a rectangle, rounded rectangle or ellipse, repainting when its pen, brush or shape
 * changes. Paint insets the area for the pen, squares it for the equal-sided shapes, then draws.
 */
#include "TShape.h"

#include <algorithm>

TShape::TShape(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(GetControlStyle() | csReplicatable);
    SetBounds(0, 0, 65, 65);
    m_brush.SetColor(clWhite);
    m_pen.OnChange = [this] { Invalidate(); };
    m_brush.OnChange = [this] { Invalidate(); };
}

TShape::~TShape()
{
    // The handlers call back into this object, which must not happen while it is being torn down.
    m_pen.OnChange = nullptr;
    m_brush.OnChange = nullptr;
}

void TShape::SetShape(TShapeType value)
{
    if (value == m_shape)
        return;
    m_shape = value;
    Invalidate();
}

void TShape::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->SetPen(&m_pen);
    canvas->SetBrush(&m_brush);
    // The pen is centred on the outline: keep all of it inside the control.
    const int penWidth = m_pen.GetWidth();
    // A pen of 3 in 65 pixels gives x = 1 and w = 63. GDI leaves out the right edge, so the
    // outline runs from 1 to 63 and the stroke covers 0 to 64.
    int x = penWidth / 2;
    int y = x;
    int w = GetWidth() - penWidth + 1;
    int h = GetHeight() - penWidth + 1;
    // A pen of width 0 still draws one pixel, so it gets the same area as width 1.
    if (penWidth == 0)
    {
        --w;
        --h;
    }
    if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle)
    {
        // The largest square, centred.
        if (w < h)
        {
            y += (h - w) / 2;
            h = w;
        }
        else
        {
            x += (w - h) / 2;
            w = h;
        }
    }
    switch (m_shape)
    {
    case stRectangle:
    case stSquare:
        canvas->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
    {
        const int corner = std::min(w, h) / 4;
        canvas->RoundRect(x, y, x + w, y + h, corner, corner);
        break;
    }
    case stEllipse:
    case stCircle:
        canvas->Ellipse(x, y, x + w, y + h);
        break;
    }
}
