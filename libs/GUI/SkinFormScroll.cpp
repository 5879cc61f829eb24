// The skinned form's bounds setters that keep the scroll state: the size is clamped first, then
// the scroll bars decide which of them show for it.
#include "SkinForm.h"

// The ranges are stored and the size is clamped before UpdateState, which weighs one against the
// other; with the raw size it could show a bar for a size the form never takes.
void SkinForm::SetBoundsAndScrollState(const GPoint& position, int width, int height, const GPoint& ranges,
                                       const GPoint& positions)
{
    m_scrollBars->SetRanges(ranges);
    const GcSizeConstraints limits = GetMinimumSize();
    width = limits.ClampWidth(width);
    height = limits.ClampHeight(height);
    const bool frameChanged = m_scrollBars->UpdateState(width, height, positions);
    const bool canFrame = m_formSkin && HandleAllocated();
    if (width != GetWidth() || height != GetHeight())
        TForm::SetBounds(position.x, position.y, width, height);
    else if (position.x != GetLeft() || position.y != GetTop())
    {
        TForm::SetBounds(position.x, position.y, width, height);
        // A move alone does not make Windows work out the frame again, so a changed frame has to
        // be announced. The branch for a new size needs no such call.
        if (frameChanged && canFrame)
            FrameChanged();
    }
    else if (frameChanged && canFrame)
        FrameChanged();
    else if (canFrame)
    {
        // Bounds and frame are as before, but a thumb may have a new position or length, so both
        // bars are redrawn.
        m_scrollBars->RepaintBar(m_scrollBars->GetHorz());
        m_scrollBars->RepaintBar(m_scrollBars->GetVert());
    }
}

void SkinForm::SetSizeAndScrollState(const GPoint& size, const GPoint& ranges, const GPoint& positions)
{
    SetBoundsAndScrollState(GetPosition(), size.x, size.y, ranges, positions);
}

void SkinForm::SetScrollState(const GPoint& ranges, const GPoint& positions)
{
    SetBoundsAndScrollState(GetPosition(), GetWidth(), GetHeight(), ranges, positions);
}
