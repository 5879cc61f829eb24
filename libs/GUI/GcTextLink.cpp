/*
 * Draws a one-line caption and runs a callback when it is clicked. SelectFont serves both
 * GetPreferredSize and Paint, so the measured extent matches the text that is drawn. The mouse and
 * enabled handlers keep no state here: they ask for a repaint, and Paint reads the hover and
 * enabled state afresh.
 */
#include "GcTextLink.h"

#include "TCanvas.h"

GcTextLink::GcTextLink(GcComponent* owner) : GcComponent(owner, 0), m_fontName("Arial")
{
    m_fontStyle << fsBold;
    SetDoubleBuffered(true);
    SetCursor(-4);
}

GcTextLink::~GcTextLink() = default;

void GcTextLink::SelectFont(TCanvas* canvas)
{
    TFont* font = canvas->GetFont();
    // A link whose command is not there is drawn grey and takes no clicks.
    font->SetColor(IsEnabled() ? m_textColor : kDisabledTextColor);
    font->SetName(m_fontName.GetData());
    font->SetStyle(m_fontStyle);
    font->SetSize(m_fontSize);
}

GPoint GcTextLink::GetPreferredSize()
{
    TCanvas* canvas = GetVclCanvas();
    // Without a canvas there is nothing to measure with, so the size is zero.
    if (!canvas)
        return GPoint(0, 0);
    SelectFont(canvas);
    const TSize extent = canvas->TextExtent(GetCaption().GetData());
    return GPoint(extent.cx, extent.cy);
}

void GcTextLink::Paint(GCanvas* /*canvas*/)
{
    TCanvas* canvas = GetVclCanvas();
    if (!canvas)
        return;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(IsMouseInside() ? m_hotBackground : m_background);
    canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    // The background is already filled; a clear brush keeps TextOut from painting a box behind the
    // letters.
    canvas->GetBrush()->SetStyle(bsClear);
    SelectFont(canvas);
    canvas->TextOut(0, 0, GetCaption().GetData());
}

void GcTextLink::Click(TShiftState /*shift*/, const GPoint& /*point*/)
{
    if (m_onClick)
        m_onClick->Invoke(this);
}

void GcTextLink::EnabledChanged()
{
    Invalidate();
}

void GcTextLink::MouseEnter()
{
    Invalidate();
}

void GcTextLink::MouseLeave()
{
    GcComponent::MouseLeave();
    Invalidate();
}
