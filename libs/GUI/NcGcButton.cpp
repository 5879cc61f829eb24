/*
 * Picks a skin image by the button's state and draws it at the button's position. Only the pointer
 * to the phases is kept, so they must outlive the button's use of them.
 */
#include "NcGcButton.h"

#include "GButtonPhases.h"
#include "TCanvas.h"

NcGcButton::NcGcButton(GButtonPhases* phases)
{
    SetPhases(phases);
}

void NcGcButton::SetPhases(GButtonPhases* phases)
{
    if (!phases)
        return;
    m_phases = phases;
    // Without a normal image the previous width and height stay, although the phases have changed.
    if (GBitmap* normal = phases->GetNormal())
    {
        width = normal->GetWidth();
        height = normal->GetHeight();
    }
}

void NcGcButton::Paint(TCanvas* canvas, bool, const GPoint& offset)
{
    if (!visible || !m_phases)
        return;
    GBitmap* image = m_phases->GetNormal();
    if (state == StatePressed)
        image = m_phases->GetPressed();
    else if (state == StateMouseOver)
        image = m_phases->GetHot();
    // A piece the skin lacks is not drawn.
    if (image)
        canvas->Draw(left + offset.x, top + offset.y, image);
}
