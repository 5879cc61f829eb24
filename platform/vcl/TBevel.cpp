/*
 * Draws decoration out of one-pixel lines in two system colours. The setters store a changed value
 * and invalidate; Paint then works out both colours from the style and chooses the lines by the
 * shape. Swapping the two colours is the whole difference between lowered and raised.
 */
#include "TBevel.h"

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(GetControlStyle() | csReplicatable);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    if (value == m_shape)
        return;
    m_shape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas* canvas = GetCanvas();
    // Lowered: shadow above and left, light below and right; raised the other way round.
    const TColor first = m_style == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = m_style == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = GetWidth();
    const int h = GetHeight();
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
    auto line = [canvas](TColor color, int x1, int y1, int x2, int y2)
    {
        canvas->GetPen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    // The top-left lines in one colour, the bottom-right ones in the other.
    auto frame = [&](int l, int t, int r, int b, TColor topLeft, TColor bottomRight)
    {
        // LineTo stops short of its end point, so the left line leaves the corner (l, t) to the
        // top line. For a 50 by 50 box the top line covers x 0 to 49, and the right line, drawn
        // later, repaints x 49 in the other colour.
        line(topLeft, l, b - 1, l, t);
        line(topLeft, l, t, r, t);
        line(bottomRight, r - 1, t, r - 1, b);
        line(bottomRight, l, b - 1, r, b - 1);
    };
    switch (m_shape)
    {
    case bsBox:
        frame(0, 0, w, h, first, second);
        break;
    case bsFrame:
        // Two plain rectangles one pixel apart make the etched groove.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetPen()->SetColor(first);
        canvas->Rectangle(0, 0, w - 1, h - 1);
        canvas->GetPen()->SetColor(second);
        // Shifted one pixel right and down: at 50 by 50 the first outline spans 0 to 48 and this
        // one 1 to 49. Where they cross, this later colour wins.
        canvas->Rectangle(1, 1, w, h);
        break;
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}
