/*
 * Plots four curves from one table of counts inside a sunken frame. For each column Paint asks
 * CurveHeight, which picks a level with LevelAt, reads it through CountAt and scales it by
 * FullScale. The setters only invalidate, so the drawing follows later.
 */
#include "THistogram.h"

#include "TCanvas.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr TColor kBackground = 0xDDDDDD;
// Grey, red, green and blue curves as TColor (blue in the high byte).
constexpr TColor kPenColors[4] = {0x000000, 0x0000FF, 0x008000, 0xFF0000};
} // namespace

THistogram::THistogram(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 258, 130);
}

void THistogram::SetShown(Curve curve, bool value)
{
    m_show[curve] = value;
    Invalidate();
}

void THistogram::SetSolid(Curve curve, bool value)
{
    if (m_solid[curve] == value)
        return;
    m_solid[curve] = value;
    Invalidate();
}

int THistogram::LevelAt(int column) const
{
    const int plotWidth = std::max(1, GetWidth() - 2);
    // At the default width of 258 the plot has 256 columns and column equals level. With 128
    // columns, column 0 shows level 1 and column 127 level 255, skipping every other level.
    return std::clamp((column + 1) * 256 / plotWidth - 1, 0, 255);
}

int THistogram::CountAt(Curve curve, int level) const
{
    // The sum is taken in 64 bits because three large counts can overflow an int.
    if (curve == CurveGray)
        return static_cast<int>(
            (static_cast<int64_t>(Counts[level]) + Counts[256 + level] + Counts[512 + level]) / 3);
    return Counts[(curve - CurveRed) * 256 + level];
}

int THistogram::FullScale() const
{
    // One scale serves all curves, so their heights compare; the grey mean can't exceed it. An
    // empty table gives 0, which CurveHeight must catch before dividing.
    return std::max(0, *std::max_element(Counts, Counts + 768));
}

int THistogram::CurveHeight(Curve curve, int column) const
{
    const int full = FullScale();
    if (full == 0)
        return 0;
    // Counts of large pictures times the plot height do not fit 32 bits.
    const int64_t value = std::max(0, CountAt(curve, LevelAt(column)));
    // A count of 50 with a full scale of 200 in a control 130 high gives 50 * 128 / 200 = 32
    // pixels.
    return static_cast<int>(value * (GetHeight() - 2) / full);
}

void THistogram::Paint()
{
    TCanvas* canvas = GetCanvas();
    const int w = GetWidth();
    const int h = GetHeight();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(kBackground);
    canvas->FillRect(TRect(0, 0, w, h));

    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetColor(clBtnShadow);
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(0, 0);
    canvas->LineTo(w - 1, 0);
    canvas->GetPen()->SetColor(clBtnHighlight);
    canvas->LineTo(w - 1, h - 1);
    canvas->LineTo(0, h - 1);

    // Done before OnPaint, so its handler reads maxima that match the curves just drawn.
    for (int channel = 0; channel < 3; ++channel)
        Maxima[channel] = *std::max_element(Counts + channel * 256, Counts + channel * 256 + 256);

    const int plotWidth = w - 2;
    for (Curve curve : {CurveGray, CurveRed, CurveGreen, CurveBlue})
    {
        if (!m_show[curve])
            continue;
        canvas->GetPen()->SetColor(kPenColors[curve]);
        // An outline is one connected line from the bottom left corner of the plot; solid bars
        // each set their own start.
        if (!m_solid[curve])
            canvas->MoveTo(1, h - 2);
        for (int x = 0; x < plotWidth; ++x)
        {
            const int top = h - 2 - CurveHeight(curve, x);
            if (m_solid[curve])
            {
                // Starts one row lower because LineTo leaves out the pixel at top.
                canvas->MoveTo(x + 1, h - 1);
                canvas->LineTo(x + 1, top);
            }
            else
                canvas->LineTo(x + 1, top);
        }
    }
    if (OnPaint)
        OnPaint(this);
}
